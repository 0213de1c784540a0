#pragma once
// A game screen with a live MergeGameLogic, without the rest of the game: a recording stand-in for
// the services, a player manager of its own, and boards laid out from text pictures.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "board/Block.h"
#include "board/BoardRegistry.h"
#include "board/MergeGameLogic.h"
#include "board/RoundPanels.h"
#include "board/RoundServices.h"
#include "challenges/GameTarget.h"
#include "engine/Drawables.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "frame/FactoryManager.h"
#include "frame/GameContext.h"
#include "player/PlayerData.h"
#include "player/PlayerManager.h"
#include "tests/common/RoundRecorder.h"

// Readable failures for positions and statuses (here, so that every board test prints them alike).
namespace engine {
inline void PrintTo(const Vec3& v, std::ostream* os) {
  *os << "(" << v.x << ", " << v.y << ", " << v.z << ")";
}
}  // namespace engine
namespace board {
inline void PrintTo(BlockStatus s, std::ostream* os) {
  *os << BlockStatusName(s);
}
}  // namespace board

namespace boardtest {

using board::Block;
using board::BlockStatus;
using board::BlockType;
using board::MergeGameLogic;
using engine::Vec3;

using testkit::Event;
using testkit::RecordingRoundServices;

// Stand-ins for the title bars, counting what the board asks of them.
class FakeNormalTitle : public engine::Component, public board::INormalGameTitlePanel {
  QB_COMPONENT(FakeNormalTitle)
 public:
  int titleData = 0, score = 0, twenty = 0;
  void UpdateTitleData() override { ++titleData; }
  void UpdateScoreNumber() override { ++score; }
  void UpdateTwentyNumber() override { ++twenty; }
};

class FakeChallengeTitle : public engine::Component, public board::IDailyChallengeTitlePanel {
  QB_COMPONENT(FakeChallengeTitle)
 public:
  int titleData = 0, target = 0;
  float lastTime = -1;
  void UpdateTitleData() override { ++titleData; }
  void UpdateCurTargetNumber() override { ++target; }
  void UpdateCurTimeLeft(float t) override { lastTime = t; }
};

class FakeFailPanel : public engine::Component, public board::IDailyChallengeFailPanel {
  QB_COMPONENT(FakeFailPanel)
 public:
  int shownNumber = -1;
  void InitNumberImage(int n) override { shownNumber = n; }
};

class FakeGuidePanel : public engine::Component, public board::IGameGuidePanel {
  QB_COMPONENT(FakeGuidePanel)
 public:
  std::string text;
  int firstTips = 0, lastTips = 0;
  void ShowFirstGuideTip() override { ++firstTips; }
  void ShowLastGuideTip() override { ++lastTips; }
  void SetGuideText(const std::string& t) override { text = t; }
};

class BoardTest : public ::testing::Test {
 protected:
  static constexpr float kDt = 1.0f / 60.0f;

  std::unique_ptr<engine::Engine> eng;
  RecordingRoundServices rec;
  std::unique_ptr<player::PlayerManager> pm;
  MergeGameLogic* logic = nullptr;
  engine::GameObject* screen = nullptr;
  FakeNormalTitle* normalTitle = nullptr;
  FakeChallengeTitle* challengeTitle = nullptr;
  FakeFailPanel* failPanel = nullptr;
  FakeGuidePanel* guidePanel = nullptr;

  player::PlayerData& pd() { return *pm->GetPlayerData(); }

  void SetUp() override {
    eng = std::make_unique<engine::Engine>();
    eng->resources.SetRoot(QUORBIT_ASSET_DIR);
    eng->random.Seed(20240601);
    engine::LocalDateTime start;
    start.year = 2026, start.month = 1, start.day = 10, start.hour = 12;
    eng->clock.SetFixed(start);
    board::RegisterBoardComponents();
    engine::GameObject* poolRoot = eng->CreateObject("GameManager");
    poolRoot->MarkDontDestroyOnLoad();
    frame::FactoryManager::Instance()->SetItemCollectTrans(poolRoot);
    pm = std::make_unique<player::PlayerManager>();
    pd().isNewUser = false;
    pd().has1DLogin = true;
    pd().time1DLogin = start;
    frame::GameContext::SetBoardServices(&rec);
    frame::GameContext::SetPlayers(pm.get());
  }

  void TearDown() override {
    eng.reset();
    frame::GameContext::SetBoardServices(nullptr);
    frame::GameContext::SetPlayers(nullptr);
  }

  engine::GameObject* Child(const char* name, bool active = true, Vec3 pos = Vec3()) {
    engine::GameObject* g = eng->CreateObject(name, screen);
    g->localPosition = pos;
    g->SetActive(active);
    return g;
  }

  // Builds the game screen and runs its first frame (which starts a round).
  void OpenScreen() {
    screen = eng->CreateObject("GameScreen");
    screen->SetActive(false);
    Child("emp_BlockBgs");
    Child("emp_Blocks");
    Child("emp_Particles");
    Child("obj_ForDelay", true, Vec3(0, 0, 0));
    engine::GameObject* bar = Child("img_TimeProgress");
    bar->AddComponent<engine::Image>()->fillMethod = engine::FillMethod::Horizontal;
    engine::GameObject* fly = Child("sprite_Merge20Anim", false);
    fly->size = engine::Vec2{160, 160};
    fly->AddComponent<engine::SpriteRenderer>();
    Child("pnl_PopupMask", false);
    // Every popup of the controller, hidden; two of them carry a stand-in panel.
    for (const auto& r : MergeGameLogic::kSceneRefs)
      if (r.role == frame::SceneRefRole::Popup) Child(r.name, false);
    guidePanel = screen->Find("pnl_GameGuide")->AddComponent<FakeGuidePanel>();
    failPanel = screen->Find("dailyChallengeFailPanel")->AddComponent<FakeFailPanel>();
    normalTitle = Child("normalGameTitlePanel")->AddComponent<FakeNormalTitle>();
    challengeTitle = Child("dailyChallengeTitlePanel", false)->AddComponent<FakeChallengeTitle>();
    Child("img_NormalTwenty", true, Vec3(300, 830, 0));
    Child("img_CurTargetNumber", true, Vec3(-300, 830, 0));
    Child("img_NewUserGuide", false);
    logic = screen->AddComponent<MergeGameLogic>();
    screen->SetActive(true);
    eng->Tick(kDt);
  }

  // Opens the screen, then lays out a board from a picture (top line = highest row given,
  // last line = row 0). Cells are 3 characters wide: a number right-aligned in two, or " .",
  // then a separator that is '-' for a link to the right neighbour. Lines holding only '|' and
  // spaces link the cell above to the one below; '|' sits under the number's second character.
  // The row timer is parked far away so nothing rises unless a test asks.
  void Open(const std::vector<std::string>& picture) {
    OpenScreen();
    Layout(picture);
  }

  void Layout(const std::vector<std::string>& picture) {
    std::string err;
    ASSERT_TRUE(logic->BoardClear(&err)) << err;
    std::vector<std::string> rows, linkLines;  // linkLines[i] sits below rows[i]
    for (const auto& line : picture) {
      bool isLinkLine = line.find('|') != std::string::npos;
      if (isLinkLine) {
        ASSERT_FALSE(rows.empty()) << "link line before any row";
        linkLines.back() = line;
      } else {
        rows.push_back(line);
        linkLines.push_back("");
      }
    }
    const int n = static_cast<int>(rows.size());
    ASSERT_LE(n, 8);
    auto cellOf = [&](int lineIndex, int col) { return col + (n - 1 - lineIndex) * 6; };
    for (int li = 0; li < n; ++li) {
      std::string r = rows[li];
      r.resize(18, ' ');
      for (int col = 0; col < 6; ++col) {
        std::string tok = r.substr(col * 3, 2);
        if (tok.find('.') != std::string::npos || tok == "  ") continue;
        int num = std::stoi(tok);
        ASSERT_TRUE(logic->BoardPut(cellOf(li, col), num, &err)) << err;
      }
    }
    for (int li = 0; li < n; ++li) {
      std::string r = rows[li];
      r.resize(18, ' ');
      for (int col = 0; col < 5; ++col) {
        if (r[col * 3 + 2] == '-') {
          ASSERT_TRUE(logic->BoardLink(cellOf(li, col), cellOf(li, col) + 1, &err)) << err;
        }
      }
      std::string l = linkLines[li];
      l.resize(18, ' ');
      for (int col = 0; col < 6; ++col) {
        if (l[col * 3 + 1] == '|') {
          ASSERT_TRUE(logic->BoardLink(cellOf(li + 1, col), cellOf(li + 1, col) + 6, &err)) << err;
        }
      }
    }
    ParkTimer();
  }

  void ParkTimer() {
    logic->curLevelTimer = 0;
    logic->newLevelTimer = 100000;
  }

  void Frames(int n, float dt = kDt) {
    for (int i = 0; i < n; ++i) eng->Tick(dt);
  }
  void Seconds(float s) { Frames(static_cast<int>(s / kDt + 0.5f)); }

  Block* At(int cell) const { return logic->blockRef[cell]; }
  int Num(int cell) const {
    Block* b = At(cell);
    return b ? b->blockNumber : 0;
  }
  bool IsPlaceholder(int cell) const { return At(cell) && At(cell)->IsTakePlaceBlock(); }
  static Vec3 Pos(int cell) { return MergeGameLogic::CalBlockPos(cell); }

  // The numbers of the board as a picture, top row first, for readable failures.
  std::string Picture() const {
    std::ostringstream os;
    for (int row = 7; row >= 0; --row) {
      for (int col = 0; col < 6; ++col) {
        Block* b = At(col + row * 6);
        if (!b) {
          os << " .";
        } else if (b->IsTakePlaceBlock()) {
          os << " _";
        } else {
          os.width(2);
          os << b->blockNumber;
        }
        os << ((b && b->HasConnect(col + row * 6 + 1) && col < 5) ? '-' : ' ');
      }
      os << "\n";
    }
    return os.str();
  }

  // A drag through the engine's pointer routing: down, moves, up, one frame each.
  void Drag(Vec3 from, Vec3 to, int steps = 10) {
    eng->PushPointer({engine::PointerEvent::Type::Down, from.x, from.y});
    Frames(1);
    for (int i = 1; i <= steps; ++i) {
      float t = static_cast<float>(i) / static_cast<float>(steps);
      eng->PushPointer(
          {engine::PointerEvent::Type::Move, from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t});
      Frames(1);
    }
    eng->PushPointer({engine::PointerEvent::Type::Up, to.x, to.y});
    Frames(1);
  }

  // Runs frames until nothing on the board moves (or the limit).
  void Settle(int maxFrames = 600) {
    for (int i = 0; i < maxFrames; ++i) {
      bool busy = false;
      for (Block* b : logic->blockRef)
        if (b && b->blockStatus != BlockStatus::IDLE) busy = true;
      for (Block* b : logic->newLevelBlockRef)
        if (b) busy = true;
      if (!busy) return;
      Frames(1);
    }
  }
};

}  // namespace boardtest
