/*
 * Boots the game through GameWorld and checks what start-up leaves behind, then follows the player
 * out of the first scene. The first tests look at the finished world straight after Start: step
 * order, root objects, and the links between root, facade, panels and services. The loading tests
 * step simulated time with Run and watch state, scene and mask change at different moments. The
 * override tests enter a scene's state directly and load that scene by hand. Assets and player
 * record must be settled before Start, because start-up reads both.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Drawables.h"
#include "frame/FactoryManager.h"
#include "frame/LoadingPanel.h"
#include "services/AdsManager.h"
#include "services/AudioManager.h"
#include "services/CrashReporter.h"
#include "services/Settings.h"
#include "tests/frame/GameWorld.h"

using frametest::GameWorld;
using frametest::Record;

namespace {

// Googletest builds a new fixture for each test, so no world or record carries over. SetUp fills
// the probe folder before the test body, which may then add to it; tests that start from
// QUORBIT_ASSET_DIR leave the folder unused.
class StartupTest : public ::testing::Test {
 protected:
  GameWorld world;
  TempAssets probe;
  void SetUp() override { frametest::WriteProbeAssets(probe); }
};

TEST_F(StartupTest, RunsItsStepsInTheirOrder) {
  world.Start(QUORBIT_ASSET_DIR, Record(false, false));
  // ASSERT ends the test here when there is no root; with EXPECT the next line would dereference
  // null.
  ASSERT_NE(world.Root(), nullptr);
  const std::vector<std::string> expected = {"KeepRoot",
                                             "SingleTouch",
                                             "FrameRate",
                                             "Tweens",
                                             "SaveStore",
                                             "InitManagers",
                                             "SetItemCollectTrans",
                                             "InitAudioManager",
                                             "InitAdsManager",
                                             "InitEvents",
                                             "DailyChallengeManager",
                                             "CrashReporter",
                                             "PlayerManager",
                                             "UIManger",
                                             "NativeManager",
                                             "EnterScene",
                                             "GameTargetManager",
                                             "SignIn"};
  // Whole vectors are compared, so a missing, extra, repeated or swapped step fails as well. A new
  // start-up step has to be entered in the list at its place.
  EXPECT_EQ(world.Root()->StartupSteps(), expected);
}

TEST_F(StartupTest, ServiceHoldersAppearInStartUpOrder) {
  world.Start(QUORBIT_ASSET_DIR, Record(false, false));
  // The root, then the holders of the scene-object singletons as start-up made them: the two of
  // step 6, then the games service of step 18. The canvas, the screen overlay, is drawn last.
  std::vector<std::string> roots;
  for (auto& r : world.eng->Roots()) roots.push_back(r->name);
  const std::vector<std::string> expected = {"GameManager", "TenjinManager", "FactoryManager",
                                             "PlayGamesManager", "Canvas"};
  // The comparison covers the number of roots too: another object created without a parent during
  // start-up fails here. The ads manager has no entry of its own in this list, so its existence is
  // asked for separately.
  EXPECT_EQ(roots, expected);
  EXPECT_TRUE(services::AdsManager::Exists());
}

TEST_F(StartupTest, EachStepLeavesItsEffect) {
  // 15 differs from the default of a fresh record, which is 5, so finding 15 later proves that the
  // stored record was really loaded.
  world.Start(QUORBIT_ASSET_DIR, {{"isNewUser", false}, {"gameStartNumber", 15}});
  frame::GameManager* root = world.Root();
  ASSERT_NE(root, nullptr);
  engine::GameObject* rootGo = root->gameObject();
  engine::Engine& eng = *world.eng;

  EXPECT_TRUE(rootGo->dontDestroyOnLoad());
  EXPECT_FALSE(eng.multiTouchEnabled);
  EXPECT_EQ(eng.time.targetFrameRate, 60);
  EXPECT_EQ(eng.tweens.TweenCapacity(), 500);
  EXPECT_EQ(eng.tweens.SequenceCapacity(), 50);
  EXPECT_EQ(eng.Store(), world.store.get()) << "the app's store is used, not replaced";

  // Idle pool instances park under the root.
  engine::GameObject* stray = eng.CreateObject("Stray");
  // Any object will do for this check: the factory is handed one it did not make itself, and the
  // new parent shows where idle instances go.
  frame::FactoryManager::Instance()->PushObjectToFactory(frame::FactoryType::UIFactory, "Stray", stray);
  EXPECT_EQ(stray->parent(), rootGo);

  // The two audio sources of the root, looping one first.
  auto& sources = services::AudioManager::Instance()->audioSource;
  // The size and both pointers are asserted before use, since indexing a shorter vector would be
  // undefined behaviour.
  ASSERT_EQ(sources.size(), 2u);
  ASSERT_TRUE(sources[0] && sources[1]);
  EXPECT_EQ(sources[0]->gameObject(), rootGo);
  EXPECT_TRUE(sources[0]->loop);
  EXPECT_FALSE(sources[1]->loop);

  // The unit id comes from the build settings when the scene gives none.
  EXPECT_FALSE(root->rewardedAdUnitId.empty());
  EXPECT_EQ(root->rewardedAdUnitId, services::Settings::Current().rewardedAdUnitId);
  EXPECT_EQ(services::AdsManager::Instance()->rewardedAdUnitId, root->rewardedAdUnitId);
  EXPECT_TRUE(services::CrashReporter::IsInstalled());

  // The record is loaded before the UI exists, and the facade holds that very manager.
  ASSERT_TRUE(root->playerManager);
  EXPECT_EQ(world.Record()->gameStartNumber, 15);
  ASSERT_TRUE(root->uiManager);
  // Addresses are compared, not contents: a second manager with an equal record would fail.
  // Changes made through the facade must reach the record that the root saves.
  EXPECT_EQ(world.Facade()->mPlayerManager, root->playerManager.get());
  EXPECT_EQ(world.Facade()->gameManager.get(), root);
  EXPECT_TRUE(root->nativeManager);

  // The Loading state was entered without a fade, and its panel saw the finished UI manager.
  EXPECT_EQ(world.StateName(), "LoadingSceneState");
  // A transition still running would leave this flag set, as it does in the loading tests once the
  // loading screen moves on.
  EXPECT_FALSE(world.Facade()->isSceneChanging);
  engine::GameObject* loading = world.Panel("LoadingPanel");
  ASSERT_NE(loading, nullptr);
  EXPECT_TRUE(loading->activeInHierarchy());
  EXPECT_EQ(loading->parent(), world.Canvas());
  auto* panel = loading->GetComponent<frame::LoadingPanel>();
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->mUIFacade, world.Facade());

  // Both masks sit under the canvas; the transition mask is clear, the loading mask hidden.
  ASSERT_TRUE(world.Facade()->mask && world.Facade()->loadingMask);
  EXPECT_EQ(world.Facade()->mask->parent(), world.Canvas());
  EXPECT_EQ(world.MaskAlpha(), 0.0f);
  EXPECT_FALSE(world.Facade()->loadingMask->activeSelf());
  EXPECT_NE(eng.Find("PlayGamesManager"), nullptr);
  EXPECT_EQ(frame::GameManager::Instance(), root);
}

TEST_F(StartupTest, TheSceneMayGiveItsOwnUnitIds) {
  // Goes in after SetUp has filled the folder and before Start, so start-up reads this scene 0. It
  // keeps the canvas and the two audio sources, looping one first, and adds the ids to the
  // GameManager component.
  probe.Write("Scenes/0.json", R"({"objects":[
    {"name":"Canvas","size":[1080,1920]},
    {"name":"GameManager","components":[{"type":"AudioSource","loop":true},{"type":"AudioSource"},
      {"type":"GameManager","rewardedAdUnitId":"0123456789abcdef","crashReporterAppId":"00aa11bb22"}]}]})");
  world.Start(probe.Path(), Record(false, false));
  EXPECT_EQ(world.Root()->rewardedAdUnitId, "0123456789abcdef");
  // The id has to reach the ads manager as well, so the scene's value must be settled before that
  // manager is set up.
  EXPECT_EQ(services::AdsManager::Instance()->rewardedAdUnitId, "0123456789abcdef");
  EXPECT_EQ(world.Root()->crashReporterAppId, "00aa11bb22");
}

TEST_F(StartupTest, WithoutAStoreTheRootKeepsOneOfItsOwn) {
  // Create and Boot are called separately here in place of Start, because the store has to be
  // taken from the engine between the two.
  world.Create(probe.Path(), nullptr);
  world.eng->SetSaveStore(nullptr);
  world.Boot();
  ASSERT_NE(world.eng->Store(), nullptr);
  // A store that exists but cannot write would pass the check above; a successful save shows that
  // it works.
  EXPECT_TRUE(world.Root()->playerManager->SaveData());
  // The store goes with the root; the engine must not keep a pointer to it.
  world.eng->Destroy(world.Root()->gameObject());
  // One frame passes before the check, so a removal that is put off to the end of the frame is
  // covered too.
  world.Frames(1);
  EXPECT_EQ(world.eng->Store(), nullptr);
}

// Where the loading screen sends the player, three seconds after it appears.
struct LoadingCase {
  // The two flags go into the player record; the state and scene below are what they should lead
  // to.
  bool isInGaming, isNewUser;
  const char* state;
  int scene;
};

class LoadingDecisionTest : public ::testing::TestWithParam<LoadingCase> {
 protected:
  GameWorld world;
  TempAssets probe;
};

// The clock runs in four stretches: 2.9 s, still loading; 3.1 s, the new state is entered but
// scene 0 remains; 5.1 s, the new scene is in place behind the mask; 7.1 s, the mask is clear. The
// state therefore changes well before the scene does.
TEST_P(LoadingDecisionTest, LeavesAfterThreeSecondsForTheRightScene) {
  const LoadingCase& c = GetParam();
  frametest::WriteProbeAssets(probe);
  world.Start(probe.Path(), Record(c.isInGaming, c.isNewUser));
  // The pointer is kept for the whole test, since the same object is examined again after it has
  // left the canvas for the pool.
  engine::GameObject* loading = world.Panel("LoadingPanel");
  ASSERT_NE(loading, nullptr);

  // Just short of the three seconds, so leaving early would be caught here.
  world.Run(2.9);
  EXPECT_EQ(world.StateName(), "LoadingSceneState");
  EXPECT_FALSE(world.Facade()->isSceneChanging);

  world.Run(0.2);
  EXPECT_TRUE(world.Facade()->isSceneChanging);
  EXPECT_EQ(world.StateName(), c.state);
  EXPECT_EQ(world.eng->CurrentScene(), 0) << "the scene changes only when the screen is black";

  world.Run(2.0);  // 5.1 s: switched behind the mask, fading out
  EXPECT_EQ(world.eng->CurrentScene(), c.scene);
  EXPECT_TRUE(world.Facade()->isSceneChanging);
  EXPECT_FALSE(loading->activeSelf()) << "back in the pool";
  EXPECT_EQ(loading->parent(), world.Root()->gameObject());

  world.Run(2.0);  // 7.1 s
  EXPECT_FALSE(world.Facade()->isSceneChanging);
  EXPECT_EQ(world.MaskAlpha(), 0.0f);
  EXPECT_EQ(world.StateName(), c.state) << "the loading screen decides once";
}

// Either flag alone is enough to send the player to scene 2; scene 1 needs both to be false. With
// both true the result is the same as with one.
INSTANTIATE_TEST_SUITE_P(Record, LoadingDecisionTest,
                         ::testing::Values(LoadingCase{false, false, "StartSceneState", 1},
                                           LoadingCase{true, false, "MergeGameSceneState", 2},
                                           LoadingCase{false, true, "MergeGameSceneState", 2},
                                           LoadingCase{true, true, "MergeGameSceneState", 2}));

// `--scene N`: start-up enters that scene's state itself, and the app swaps the scene in.
struct OverrideCase {
  int scene;
  const char* state;
  // Compared as a sequence, so the order of the panels counts as well as their names.
  std::vector<std::string> panels;
};

class StartOverrideTest : public ::testing::TestWithParam<OverrideCase> {
 protected:
  GameWorld world;
  TempAssets probe;
};

TEST_P(StartOverrideTest, EntersTheSceneStateWithoutLoadingScreenOrMask) {
  const OverrideCase& c = GetParam();
  frametest::WriteProbeAssets(probe);
  world.Start(probe.Path(), Record(false, false), c.scene);
  // Start has entered the state but leaves the scene itself to its caller, so the test plays the
  // app's part and swaps it in before checking anything.
  ASSERT_TRUE(world.eng->LoadSceneImmediate(c.scene));

  EXPECT_EQ(world.StateName(), c.state);
  EXPECT_FALSE(world.Facade()->isSceneChanging);
  EXPECT_EQ(world.Panel("LoadingPanel"), nullptr);
  std::vector<std::string> panels;
  for (auto& e : world.Ui()->currentScenePanelDict) panels.push_back(e.name);
  EXPECT_EQ(panels, c.panels);
  // The kept canvas and its panels came through the swap.
  ASSERT_NE(world.Canvas(), nullptr);
  for (auto& e : world.Ui()->currentScenePanelDict) {
    ASSERT_TRUE(e.go) << e.name;
    EXPECT_EQ(e.go->parent(), world.Canvas());
  }

  // Four seconds is longer than the loading screen's three, so a loading timer started by mistake
  // would have fired and changed the state or the mask by now.
  world.Run(4.0);
  EXPECT_EQ(world.StateName(), c.state);
  EXPECT_EQ(world.eng->CurrentScene(), c.scene);
  EXPECT_EQ(world.MaskAlpha(), 0.0f);
}

INSTANTIATE_TEST_SUITE_P(
    Scene, StartOverrideTest,
    ::testing::Values(
        OverrideCase{1, "StartSceneState", {"StartPanel", "DailyChallenge", "DailyChallengeGuidePanel"}},
        OverrideCase{2, "MergeGameSceneState", {"DailyChallenge", "DailyChallengeGuidePanel"}}));

}  // namespace
