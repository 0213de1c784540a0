#pragma once
// The calendar panel from its real layout, in an engine of its own with a fixed clock, an
// in-memory save store and a player manager of its own; no root, so no scene changes.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "challenges/ChallengesRegistry.h"
#include "challenges/DailyChallengeManager.h"
#include "challenges/DailyChallengePanel.h"
#include "challenges/GameTargetManager.h"
#include "challenges/ScreenSupport.h"
#include "engine/Engine.h"
#include "engine/Layout.h"
#include "engine/Log.h"
#include "engine/SaveStore.h"
#include "frame/FrameRegistry.h"
#include "frame/GameContext.h"
#include "frame/LogManager.h"
#include "player/PlayerManager.h"
#include "tests/challenges/CalendarPicture.h"
#include "tests/common/Dates.h"

namespace challengestest {

class CalendarScreenTest : public ::testing::Test {
 protected:
  using Date = NexmoorFramework::TimeTool::Date;
  std::unique_ptr<engine::Engine> eng;
  std::unique_ptr<engine::SaveStore> store;
  player::PlayerManager pm;
  challenges::DailyChallengePanel* panel = nullptr;

  void SetUp() override {
    frame::RegisterFrameComponents();
    challenges::RegisterChallengeComponents();
    engine::Log::SetStderr(false);
    frame::LogManager::Reset();
    eng = std::make_unique<engine::Engine>();
    eng->resources.SetRoot(QUORBIT_ASSET_DIR);
    std::string err;
    store = engine::SaveStore::Open(":memory:", &err);
    ASSERT_TRUE(store) << err;
    eng->SetSaveStore(store.get());
    pm.SetStore(store.get());
    frame::GameContext::SetPlayers(&pm);
    challenges::DailyChallengeManager::Instance()->ResetForNewRun();
    challenges::GameTargetManager::Instance()->Init();
  }
  void TearDown() override {
    frame::GameContext::SetPlayers(nullptr);
    challenges::DailyChallengeManager::Instance()->ResetForNewRun();
    eng.reset();
    engine::Log::SetStderr(true);
  }

  void SetNow(int y, int m, int d) {
    engine::LocalDateTime t;
    ASSERT_TRUE(engine::Clock::Parse(Stamp(y, m, d), t));
    eng->clock.SetFixed(t);
  }
  // The clock at an exact moment ("2021-03-31T23:59:59"); it runs on with the frames.
  void SetNowAt(const std::string& stamp) {
    engine::LocalDateTime t;
    ASSERT_TRUE(engine::Clock::Parse(stamp, t));
    eng->clock.SetFixed(t);
  }
  static std::string Stamp(int y, int m, int d) { return testkit::IsoDay(y, m, d) + "T10:00:00"; }
  void Win(const Date& date, int index) {
    challenges::GameTarget t;
    t.dateKey = challenges::DailyChallengeManager::GetDataKey(date);
    t.index = index;
    challenges::DailyChallengeManager::Instance()->HandleChallengeWin(t);
  }
  // Builds the calendar as the scene state does: created (and so initialised) on the clock's day.
  void Open() {
    auto prefab = eng->resources.LoadPrefab("Prefab/UIPanel/DailyChallenge");
    ASSERT_TRUE(prefab);
    engine::GameObject* go = eng->Instantiate(*prefab);
    ASSERT_TRUE(go);
    panel = go->GetComponent<challenges::DailyChallengePanel>();
    ASSERT_TRUE(panel);
    Frames(1);
  }
  // Another calendar, made now: what a freshly created screen shows.
  challenges::DailyChallengePanel* Fresh() {
    auto prefab = eng->resources.LoadPrefab("Prefab/UIPanel/DailyChallenge");
    engine::GameObject* go = prefab ? eng->Instantiate(*prefab) : nullptr;
    return go ? go->GetComponent<challenges::DailyChallengePanel>() : nullptr;
  }
  static std::vector<std::string> Picture(challenges::DailyChallengePanel* p) {
    return calendarpicture::FromTree(calendarpicture::TreeOf(*p->gameObject()));
  }
  // The picture of a calendar made now, which is then taken away again (it would lie over the
  // one under test and take its touches).
  std::vector<std::string> FreshPicture() {
    challenges::DailyChallengePanel* p = Fresh();
    if (!p) return {"<no calendar>"};
    std::vector<std::string> lines = Picture(p);
    eng->Destroy(p->gameObject());
    Frames(1);
    return lines;
  }
  // A state change as the facade makes it: the pooled panel is handed out again, hidden, and
  // initialised; the state shows it later.
  void EnterNewState() {
    panel->gameObject()->SetActive(false);
    panel->InitPanel();
    Frames(1);
    panel->gameObject()->SetActive(true);
    Frames(1);
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) eng->Tick(1.0f / 60.0f);
  }
  void Run(float seconds) { Frames(static_cast<int>(seconds * 60.0f) + 1); }

  engine::GameObject* Cell(int i) const { return panel->mDateItemList[i]->gameObject(); }
  std::string Text(const challenges::screen::GameObjectRef& r) const {
    auto* t = r.get() ? r->GetComponent<engine::Text>() : nullptr;
    return t ? t->text : "<none>";
  }
  std::string CellText(int i) const {
    auto* t = Cell(i)->FindDeep("TextCurDayNum")->GetComponent<engine::Text>();
    return t->text;
  }
  std::string CellSprite(int i) const {
    return Cell(i)->FindDeep("ButtonDate")->GetComponent<engine::Image>()->sprite;
  }
  bool CellCrown(int i) const { return Cell(i)->FindDeep("ImageCrown")->activeSelf(); }
  bool CellNumberShown(int i) const { return Cell(i)->FindDeep("TextCurDayNum")->activeSelf(); }
  bool CellSelected(int i) const { return Cell(i)->FindDeep("ImageSelected")->activeSelf(); }
  // Presses a cell's button the way a player does.
  void Click(engine::GameObject* go) {
    engine::Vec3 p = go->WorldPosition();
    eng->PushPointer({engine::PointerEvent::Type::Down, p.x, p.y});
    Frames(1);
    eng->PushPointer({engine::PointerEvent::Type::Up, p.x, p.y});
    Frames(1);
  }
  int Held(const std::string& name) const {
    int n = 0;
    for (auto& e : frame::LogManager::HeldEvents())
      if (e.name == name) ++n;
    return n;
  }
};

}  // namespace challengestest
