/*
 * Drives scene changes through the UI facade in a simulated game world and samples the result at
 * chosen times. A request makes the new state current at once, the mask darkens for two seconds,
 * panels and engine scene are swapped while it is black, and the mask clears for two more. Tests
 * call StartAtHome first, then request a change and advance the clock with Run, whose durations
 * add up. Others check the panel dictionaries, the reuse of pooled panels and the order of the
 * canvas children. The sibling index cases need only a bare engine.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "frame/BaseSceneState.h"
#include "frame/FactoryManager.h"
#include "frame/MergeGameSceneState.h"
#include "frame/StartSceneState.h"
#include "tests/common/LogText.h"
#include "tests/frame/GameWorld.h"

using frametest::GameWorld;
using frametest::ProbePanel;
using frametest::Record;

namespace {

// The default ease of the fades.
float OutQuad(float t) {
  // Fast at first, then slowing: t = 0.25 gives 1 - 0.75 * 0.75 = 0.4375, and t = 0.5 already
  // gives 0.75.
  return 1 - (1 - t) * (1 - t);
}

// Keeps the dictionary's iteration order, so comparing the result checks the order of the panels
// as well as their names.
std::vector<std::string> DictNames(const frame::UIManger& ui) {
  std::vector<std::string> out;
  for (auto& e : ui.currentScenePanelDict) out.push_back(e.name);
  return out;
}

class SceneTransitionTest : public ::testing::Test {
 protected:
  GameWorld world;
  TempAssets probe;
  // Only writes the assets and leaves the start to each test, so a test can delete prefabs before
  // the world loads them.
  void SetUp() override { frametest::WriteProbeAssets(probe); }
  // Starts on the start screen directly, as `--scene 1` does.
  void StartAtHome() {
    world.Start(probe.Path(), Record(false, false), 1);
    // A failed ASSERT returns from this helper only, not from the test that called it.
    ASSERT_TRUE(world.eng->LoadSceneImmediate(1));
  }
};

TEST_F(SceneTransitionTest, MaskFadesInSwitchesWhileBlackAndFadesOut) {
  StartAtHome();
  frame::UIFacade* facade = world.Facade();
  engine::GameObject* startPanel = world.Panel("StartPanel");
  ASSERT_NE(startPanel, nullptr);

  facade->ChangeSceneState<frame::MergeGameSceneState>();
  EXPECT_TRUE(facade->isSceneChanging);
  // The new state is already current while the old one's panels are still up.
  EXPECT_EQ(world.StateName(), "MergeGameSceneState");
  // The old state is kept here because its panels still have to be taken down when the screen is
  // black.
  ASSERT_TRUE(facade->lastSceneState);
  EXPECT_STREQ(facade->lastSceneState->Name(), "StartSceneState");

  struct Sample {
    double at;
    float alpha;
  };
  double now = 0;
  // The sample times are absolute but Run takes a duration, hence the subtraction. Each fraction
  // is the time over the two-second fade: 0.5 s is a quarter of it, so the expected alpha is
  // 0.4375.
  for (Sample s : {Sample{0.5, OutQuad(0.25f)}, Sample{1.0, OutQuad(0.5f)}, Sample{1.5, OutQuad(0.75f)}}) {
    world.Run(s.at - now);
    now = s.at;
    EXPECT_NEAR(world.MaskAlpha(), s.alpha, 0.02f) << "at " << s.at << " s";
  }
  world.Run(1.9 - now);
  // Just before full black nothing may have been swapped yet: the old panels, their visibility and
  // scene 1 are all still in place.
  EXPECT_EQ(DictNames(*world.Ui()),
            (std::vector<std::string>{"StartPanel", "DailyChallenge", "DailyChallengeGuidePanel"}));
  EXPECT_TRUE(startPanel->activeSelf());
  EXPECT_EQ(world.eng->CurrentScene(), 1);

  world.Run(0.2);  // 2.1 s: switched in the frame the screen went black
  EXPECT_EQ(DictNames(*world.Ui()), (std::vector<std::string>{"DailyChallenge", "DailyChallengeGuidePanel"}));
  EXPECT_FALSE(startPanel->activeSelf());
  // The panel that left is parked, hidden, under the root object instead of being destroyed, which
  // is what lets a later visit reuse it.
  EXPECT_EQ(startPanel->parent(), world.Root()->gameObject());
  EXPECT_EQ(world.eng->CurrentScene(), 2);
  // 0.1 s into the fade-out is 0.05 of its two seconds, so alpha is 1 - 0.0975 = 0.9025.
  EXPECT_NEAR(world.MaskAlpha(), 1 - OutQuad(0.05f), 0.02f);
  EXPECT_TRUE(facade->isSceneChanging);

  world.Run(0.9);  // 3.0 s
  EXPECT_NEAR(world.MaskAlpha(), 1 - OutQuad(0.5f), 0.02f);
  EXPECT_TRUE(facade->isSceneChanging);

  world.Run(1.1);  // 4.1 s
  EXPECT_FALSE(facade->isSceneChanging);
  EXPECT_EQ(world.MaskAlpha(), 0.0f);
  EXPECT_EQ(world.StateName(), "MergeGameSceneState");
}

TEST_F(SceneTransitionTest, ARequestDuringATransitionIsDroppedNotQueued) {
  StartAtHome();
  frame::UIFacade* facade = world.Facade();
  facade->ChangeSceneState<frame::MergeGameSceneState>();
  // Comparing the state object itself, not its name, would also reveal a second object of the same
  // class.
  auto target = facade->currentSceneState;

  world.Run(1.0);
  facade->ChangeSceneState<frame::StartSceneState>();  // fading in
  EXPECT_EQ(facade->currentSceneState, target);
  world.Run(2.0);
  facade->ChangeSceneState<frame::StartSceneState>();  // fading out
  EXPECT_EQ(facade->currentSceneState, target);
  world.Run(1.1);
  EXPECT_FALSE(facade->isSceneChanging);
  EXPECT_EQ(world.eng->CurrentScene(), 2);
  // Four seconds is the length of a whole transition, so a request that had been held back would
  // show in the state name by now.
  world.Run(4.0);
  EXPECT_EQ(world.StateName(), "MergeGameSceneState") << "nothing was left waiting";

  // Once finished, the next request is taken.
  facade->ChangeSceneState<frame::StartSceneState>();
  // The name changes with the request itself, while the scene number follows only after the fade
  // to black.
  EXPECT_EQ(world.StateName(), "StartSceneState");
  world.Run(4.1);
  EXPECT_EQ(world.eng->CurrentScene(), 1);
  EXPECT_FALSE(facade->isSceneChanging);
}

TEST_F(SceneTransitionTest, TheStartStateInitialisesItsThreePanelsInOrderTwoOfThemHidden) {
  StartAtHome();
  // Each entry is the object's name and whether it was active when initialised. Instances carry
  // the "(Clone)" suffix, while the dictionary keys below do not.
  EXPECT_EQ(ProbePanel::Calls(),
            (std::vector<std::string>{"StartPanel(Clone):on", "DailyChallenge(Clone):off",
                                      "DailyChallengeGuidePanel(Clone):off"}));
  std::vector<std::string> facadeNames;
  for (auto& e : world.Facade()->currentScenePanelDict) facadeNames.push_back(e.name);
  // The UI manager keeps the panel objects and the facade keeps their panel components, so both
  // dictionaries must agree in names and order.
  EXPECT_EQ(facadeNames, DictNames(*world.Ui()));
  for (auto& e : world.Ui()->currentScenePanelDict) {
    ASSERT_TRUE(e.go);
    EXPECT_EQ(e.go->parent(), world.Canvas()) << e.name;
    EXPECT_EQ(e.go->localPosition, engine::Vec3(0, 0, 0)) << e.name;
    EXPECT_EQ(world.Facade()->GetPanel(e.name), e.go->GetComponent<frame::IBasePanel>()) << e.name;
  }
  EXPECT_EQ(world.Facade()->GetPanel("LoadingPanel"), nullptr);
}

TEST_F(SceneTransitionTest, LeavingReturnsPanelsToThePoolAndComingBackReusesThem) {
  StartAtHome();
  engine::GameObject* first = world.Panel("StartPanel");
  ASSERT_NE(first, nullptr);
  auto* pool = frame::FactoryManager::Instance()->Factory(frame::FactoryType::UIPanelFactory);
  // The factory is looked up by its type and cast down because the idle count is read through
  // BaseFactory.
  auto* panels = dynamic_cast<frame::BaseFactory*>(pool);
  ASSERT_NE(panels, nullptr);

  world.Facade()->ChangeSceneState<frame::MergeGameSceneState>();
  world.Run(4.1);
  EXPECT_EQ(panels->IdleCount("StartPanel"), 1u) << "parked under its template's name";
  world.Facade()->ChangeSceneState<frame::StartSceneState>();
  world.Run(4.1);

  EXPECT_EQ(world.Panel("StartPanel"), first);
  EXPECT_TRUE(first->activeSelf());
  EXPECT_EQ(first->GetComponent<ProbePanel>()->awakes, 1) << "made once, initialised per visit";
  // The call record spans both visits, so the one object must appear twice: once for the first
  // entry and once for the return.
  int inits = 0;
  for (auto& c : ProbePanel::Calls()) inits += c == "StartPanel(Clone):on";
  EXPECT_EQ(inits, 2);
}

// Adds one panel whose object has no panel component.
class PlainState : public frame::BaseSceneState {
 public:
  using BaseSceneState::BaseSceneState;
  void EnterScene() override {
    // The panel goes into the dictionary before the base entry step, so that step finds it there.
    mUIFacade->AddPanelToDict("PlainPanel");
    BaseSceneState::EnterScene();
  }
  const char* Name() const override { return "PlainState"; }
};

TEST_F(SceneTransitionTest, APanelWithoutPanelComponentIsPlacedButNotInitialised) {
  StartAtHome();
  world.Facade()->ChangeSceneState(std::make_shared<PlainState>(world.Facade()));
  // Cleared after the request but before the switch at two seconds, so the count covers only what
  // the transition itself logs.
  engine::Log::ClearCapture();
  world.Run(2.1);
  EXPECT_EQ(testkit::CountLogged(frame::UIFacade::kNoPanelComponent), 1);
  engine::GameObject* plain = world.Panel("PlainPanel");
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(plain->parent(), world.Canvas());
  // The object sits under the canvas, yet the facade has no entry for it, since there is no
  // component to store.
  EXPECT_TRUE(world.Facade()->currentScenePanelDict.empty());
}

TEST_F(SceneTransitionTest, MissingChallengePanelsAreLoggedAndLeftOut) {
  // The prefabs must be gone before StartAtHome, because entering the start state loads them.
  std::filesystem::remove(probe.dir / "Resources/Prefab/UIPanel/DailyChallenge.json");
  std::filesystem::remove(probe.dir / "Resources/Prefab/UIPanel/DailyChallengeGuidePanel.json");
  StartAtHome();
  EXPECT_EQ(DictNames(*world.Ui()), std::vector<std::string>{"StartPanel"});
  auto logged = testkit::Logged();
  // Matches a whole logged line, not a part of one.
  auto has = [&](const std::string& line) {
    return std::find(logged.begin(), logged.end(), line) != logged.end();
  };
  // The expected lines say that the resource could not be obtained, which path failed, and that no
  // instance could be obtained.
  EXPECT_TRUE(has("DailyChallenge的资源获取失败"));
  EXPECT_TRUE(has("失败路径：Prefab/UIPanel/DailyChallenge"));
  EXPECT_TRUE(has("DailyChallenge的实例获取失败"));
  EXPECT_TRUE(has("DailyChallengeGuidePanel的实例获取失败"));

  engine::Log::ClearCapture();
  EXPECT_EQ(world.Facade()->ShowPanelInDict("DailyChallenge"), nullptr);
  EXPECT_EQ(testkit::CountLogged(frame::UIManger::kMissingPanel), 1);
  // The round trip still works without them.
  world.Facade()->ChangeSceneState<frame::MergeGameSceneState>();
  world.Run(4.1);
  // The merge state adds just the two challenge panels, and with both missing its dictionary ends
  // up empty.
  EXPECT_TRUE(world.Ui()->currentScenePanelDict.empty());
  EXPECT_FALSE(world.Facade()->isSceneChanging);
}

TEST_F(SceneTransitionTest, ShowAndHideOfAPanelTheStateDidNotAddLogTheSameLine) {
  StartAtHome();
  engine::Log::ClearCapture();
  EXPECT_EQ(world.Facade()->ShowPanelInDict("LoadingPanel"), nullptr);
  world.Facade()->HidePanelInDict("LoadingPanel");
  // One line from the show and one from the hide. The hide returns nothing, so the log is the only
  // sign of its failure.
  EXPECT_EQ(testkit::CountLogged(frame::UIManger::kMissingPanel), 2);

  // The start state added this panel hidden, so it can be shown and hidden without being created
  // here.
  engine::GameObject* guide = world.Facade()->ShowPanelInDict("DailyChallengeGuidePanel");
  ASSERT_NE(guide, nullptr);
  EXPECT_TRUE(guide->activeSelf());
  world.Facade()->HidePanelInDict("DailyChallengeGuidePanel");
  EXPECT_FALSE(guide->activeSelf());
}

TEST_F(SceneTransitionTest, TheCanvasStaysAboveEachLoadedScene) {
  StartAtHome();
  EXPECT_EQ(world.eng->Roots().back().get(), world.Canvas());
  world.Facade()->ChangeSceneState<frame::MergeGameSceneState>();
  world.Run(2.1);
  ASSERT_EQ(world.eng->CurrentScene(), 2);
  ASSERT_NE(world.eng->Find("GameScene"), nullptr);
  // Loading a scene brings in new root objects, so the canvas has to be last again afterwards, not
  // just at the start.
  EXPECT_EQ(world.eng->Roots().back().get(), world.Canvas());
  EXPECT_EQ(world.eng->Find("StartScene"), nullptr);
}

TEST_F(SceneTransitionTest, MasksKeepTheirPlacesAmongTheCanvasChildren) {
  StartAtHome();
  frame::UIFacade* facade = world.Facade();
  engine::GameObject* canvas = world.Canvas();
  // Enough children that positions 10 and 11 are inside the list.
  for (int i = 0; i < 12; ++i) world.eng->CreateObject("Filler" + std::to_string(i), canvas);
  facade->ShowLoadingMask();
  EXPECT_TRUE(facade->loadingMask->activeSelf());
  EXPECT_EQ(facade->loadingMask->SiblingIndex(), frame::UIFacade::kLoadingMaskSiblingIndex);
  facade->ChangeSceneState<frame::MergeGameSceneState>();
  EXPECT_EQ(facade->mask->SiblingIndex(), frame::UIFacade::kMaskSiblingIndex);
  // The other mask has been placed since, so this checks that hiding the loading mask leaves it at
  // its own index.
  facade->HideLoadingMask();
  EXPECT_FALSE(facade->loadingMask->activeSelf());
  EXPECT_EQ(facade->loadingMask->SiblingIndex(), frame::UIFacade::kLoadingMaskSiblingIndex);
}

struct SiblingCase {
  int children, move, index;
  std::vector<int> order;  // child numbers after the move
};

class SiblingIndexTest : public ::testing::TestWithParam<SiblingCase> {};

TEST_P(SiblingIndexTest, PlacesTheChildAndKeepsTheOthersInOrder) {
  const SiblingCase& c = GetParam();
  engine::Engine eng;
  engine::GameObject* parent = eng.CreateObject("Parent");
  std::vector<engine::GameObject*> kids;
  for (int i = 0; i < c.children; ++i) kids.push_back(eng.CreateObject(std::to_string(i), parent));
  // SetSiblingIndex is static and needs just the child and its parent, so no facade or game world
  // is set up.
  frame::UIFacade::SetSiblingIndex(kids[c.move], c.index);
  std::vector<int> order;
  // The children are named by their creation number, so reading the names back gives the new order
  // directly.
  for (int i = 0; i < parent->ChildCount(); ++i) order.push_back(std::stoi(parent->GetChild(i)->name));
  EXPECT_EQ(order, c.order);
}

// The index counts positions after the child has been taken out: moving child 1 of five to 3
// leaves 0, 2, 3, 4 and inserts it before 4. An index past the end becomes the last place and a
// negative one the first, and moving a child to its own place changes nothing.
INSTANTIATE_TEST_SUITE_P(Moves, SiblingIndexTest,
                         ::testing::Values(SiblingCase{4, 0, 10, {1, 2, 3, 0}},  // past the end: last
                                           SiblingCase{4, 3, 0, {3, 0, 1, 2}},
                                           SiblingCase{5, 1, 3, {0, 2, 3, 1, 4}},
                                           SiblingCase{5, 4, 1, {0, 4, 1, 2, 3}},
                                           SiblingCase{3, 2, 2, {0, 1, 2}},
                                           SiblingCase{3, 1, -4, {1, 0, 2}}));

}  // namespace
