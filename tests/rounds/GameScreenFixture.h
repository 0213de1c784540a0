#pragma once
// The real game screen (scene 2) with its panels, title bars and board controller, without the
// rest of the game: recording stand-ins for the services and a player manager of its own. Buttons
// are pressed through the engine's pointer routing, so a button hidden under another object does
// not count as pressed.
#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "board/BoardRegistry.h"
#include "board/MergeGameLogic.h"
#include "board/RoundServices.h"
#include "challenges/GameTarget.h"
#include "engine/Drawables.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "frame/FactoryManager.h"
#include "frame/GameContext.h"
#include "player/PlayerData.h"
#include "player/PlayerManager.h"
#include "rounds/PanelServices.h"
#include "rounds/RoundsRegistry.h"
#include "services/AdNotification.h"
#include "tests/common/RoundRecorder.h"

namespace roundstest {

using board::MergeGameLogic;

using testkit::Event;
using testkit::RecordingRoundServices;

// The panels' own services. The vibration switch is shared with the board's recorder, as the
// audio manager's one switch is in the game.
class FakePanelServices : public rounds::PanelServices {
 public:
  explicit FakePanelServices(RecordingRoundServices& board) : mBoard(board) {}
  player::PlayerManager* pm = nullptr;
  bool effectOn = true;
  int facadeSounds = 0, bgStops = 0, mails = 0, rates = 0, homes = 0;
  std::vector<std::pair<rounds::Leaderboard, int64_t>> scores;
  std::vector<std::string> logs;
  services::AdNotification showFailed, completed, closed;

  void PlayButtonAudioClip() override { ++facadeSounds; }
  void CloseOrOpenEffectMusic() override { effectOn = !effectOn; }
  bool IsEffectOpen() override { return effectOn; }
  void OpenOrCloseVibrate() override { mBoard.vibrateOn = !mBoard.vibrateOn; }
  bool IsVibrateOpen() override { return mBoard.vibrateOn; }
  void CloseBGMusic() override { ++bgStops; }
  void SendEmail() override { ++mails; }
  void RateUs() override { ++rates; }
  void ReportScoreToLeaderboard(rounds::Leaderboard b, int64_t s) override { scores.push_back({b, s}); }
  void Log(const std::string& text) override { logs.push_back(text); }
  void ChangeToStartScene() override { ++homes; }
  services::AdNotification& OnRewardedAdShowFailed() override { return showFailed; }
  services::AdNotification& OnRewardedAdCompleted() override { return completed; }
  services::AdNotification& OnRewardedAdClosed() override { return closed; }

 private:
  RecordingRoundServices& mBoard;
};

class GameScreenTest : public ::testing::Test {
 protected:
  static constexpr float kDt = 1.0f / 60.0f;

  std::unique_ptr<engine::Engine> eng;
  RecordingRoundServices rec;
  FakePanelServices fake{rec};
  std::unique_ptr<player::PlayerManager> pm;
  MergeGameLogic* logic = nullptr;

  player::PlayerData& pd() { return *pm->GetPlayerData(); }

  void SetUp() override {
    eng = std::make_unique<engine::Engine>();
    eng->resources.SetRoot(QUORBIT_ASSET_DIR);
    eng->random.Seed(4242);
    engine::LocalDateTime start;
    start.year = 2026, start.month = 2, start.day = 3, start.hour = 9;
    eng->clock.SetFixed(start);
    board::RegisterBoardComponents();
    rounds::RegisterRoundsComponents();
    engine::GameObject* poolRoot = eng->CreateObject("GameManager");
    poolRoot->MarkDontDestroyOnLoad();
    frame::FactoryManager::Instance()->SetItemCollectTrans(poolRoot);
    pm = std::make_unique<player::PlayerManager>();
    pd().isNewUser = false;
    pd().has1DLogin = true;
    pd().time1DLogin = start;
    pd().dailyChallengeShowTimes = 3;  // no guide panel on top of the tests' panels
    fake.pm = pm.get();
    frame::GameContext::SetBoardServices(&rec);
    frame::GameContext::SetPlayers(pm.get());
    frame::GameContext::SetPanelServices(&fake);
  }

  void TearDown() override {
    // The panels leave the fake's notifications as the world goes.
    eng.reset();
    frame::GameContext::SetPanelServices(nullptr);
    frame::GameContext::SetBoardServices(nullptr);
    frame::GameContext::SetPlayers(nullptr);
  }

  // Loads the game screen and runs its first frame (which starts or resumes a round).
  void Open() {
    ASSERT_TRUE(eng->LoadSceneNow(2));
    Frames(1);
    logic = MergeGameLogic::instance;
    ASSERT_NE(logic, nullptr);
  }

  void Frames(int n) {
    for (int i = 0; i < n; ++i) eng->Tick(kDt);
  }
  void Seconds(float s) { Frames(static_cast<int>(s / kDt + 0.5f)); }

  engine::GameObject* Scene() const {
    for (auto& r : eng->Roots())
      if (r->name == "GameScene") return r.get();
    return nullptr;
  }
  // The object of that name; "A/B" is a B somewhere below an A.
  engine::GameObject* Obj(const std::string& path) const {
    engine::GameObject* at = Scene();
    size_t start = 0;
    while (at) {
      size_t slash = path.find('/', start);
      std::string part = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
      if (at != Scene() || at->name != part) at = at->FindDeep(part);
      if (slash == std::string::npos) break;
      start = slash + 1;
    }
    return at;
  }
  bool Active(const std::string& path) const {
    engine::GameObject* g = Obj(path);
    return g && g->activeInHierarchy();
  }
  std::string TextOf(const std::string& path) const {
    engine::GameObject* g = Obj(path);
    auto* t = g ? g->GetComponent<engine::Text>() : nullptr;
    return t ? t->text : "<no text at " + path + ">";
  }
  std::string SpriteOf(const std::string& path) const {
    engine::GameObject* g = Obj(path);
    auto* i = g ? g->GetComponent<engine::Image>() : nullptr;
    return i ? i->sprite : "<no image at " + path + ">";
  }
  float FillOf(const std::string& path) const {
    engine::GameObject* g = Obj(path);
    auto* i = g ? g->GetComponent<engine::Image>() : nullptr;
    return i ? i->fillAmount : -1;
  }
  template <class T>
  T* Comp(const std::string& path) const {
    engine::GameObject* g = Obj(path);
    return g ? g->GetComponent<T>() : nullptr;
  }

  // A finger press and release at the centre of the object, one frame each.
  void Tap(const std::string& path) {
    engine::GameObject* g = Obj(path);
    ASSERT_NE(g, nullptr) << path;
    ASSERT_TRUE(g->activeInHierarchy()) << path << " is not shown";
    engine::Rect r = g->WorldRect();
    ASSERT_EQ(eng->HitTest(r.cx, r.cy), g) << path << " is covered by another object";
    eng->PushPointer({engine::PointerEvent::Type::Down, r.cx, r.cy});
    Frames(1);
    eng->PushPointer({engine::PointerEvent::Type::Up, r.cx, r.cy});
    Frames(1);
  }

  board::Block* At(int cell) const { return logic->blockRef[cell]; }
  static engine::Vec3 Pos(int cell) { return MergeGameLogic::CalBlockPos(cell); }
  // A board of just these blocks, nothing rising.
  void Lay(std::initializer_list<std::pair<int, int>> cellsAndNumbers) {
    std::string err;
    ASSERT_TRUE(logic->BoardClear(&err)) << err;
    for (auto [cell, n] : cellsAndNumbers) ASSERT_TRUE(logic->BoardPut(cell, n, &err)) << err;
  }

  // The continue offer, as the end of a round opens it.
  void OpenContinueOffer() {
    logic->ShowGameRewardAdPanel();
    Frames(1);
  }
};

}  // namespace roundstest
