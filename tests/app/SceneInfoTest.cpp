/*
 * Checks the JSON that DescribeScene writes about the running game: the current state, whether a
 * change is under way, the panels on show and the board's pause switch. Each test starts a
 * GameWorld on the probe assets, brings it to a scene, alters objects there and compares a fresh
 * description. The board tests put their own MergeGameLogic into the static instance pointer and
 * restore the old one at the end.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "app/SceneInfo.h"
#include "board/MergeGameLogic.h"
#include "frame/MergeGameSceneState.h"
#include "tests/frame/GameWorld.h"

using frametest::GameWorld;
using frametest::Record;

namespace {

nlohmann::json Describe() {
  nlohmann::json out;
  quorbit::DescribeScene(out);
  return out;
}

class SceneInfoTest : public ::testing::Test {
 protected:
  GameWorld world;
  TempAssets probe;
  void SetUp() override { frametest::WriteProbeAssets(probe); }
};

TEST_F(SceneInfoTest, DescribesTheStateTheTransitionAndTheShownPanels) {
  world.Start(probe.Path(), Record(false, false));
  EXPECT_EQ(Describe(),
            nlohmann::json::parse(
                R"({"state":"LoadingSceneState","changing":false,"panels":["LoadingPanel"],"paused":null})"));
  // Stops in the middle of the change: the state already has its new name while changing is still
  // true. The later run lets the change finish.
  world.Run(3.1);
  EXPECT_EQ(Describe()["state"], "StartSceneState");
  EXPECT_EQ(Describe()["changing"], true);
  world.Run(4.1);
  // The two challenge panels exist but are hidden.
  EXPECT_EQ(Describe(),
            nlohmann::json::parse(
                R"({"state":"StartSceneState","changing":false,"panels":["StartPanel"],"paused":null})"));
  world.Facade()->ShowPanelInDict("DailyChallenge");
  EXPECT_EQ(Describe()["panels"], nlohmann::json::parse(R"(["StartPanel","DailyChallenge"])"));
}

TEST_F(SceneInfoTest, WithABoardItsPauseSwitchAndOpenPopupsAreReported) {
  world.Start(probe.Path(), Record(false, false), 2);
  ASSERT_TRUE(world.eng->LoadSceneImmediate(2));
  // A controller that never woke: only its fields matter here.
  engine::GameObject* holder = world.eng->CreateObject("Board");
  // Has to come before AddComponent, so that the controller is added to an inactive object and
  // does not wake.
  holder->SetActive(false);
  auto* game = holder->AddComponent<board::MergeGameLogic>();
  // The pointer is static and outlives the test. Only EXPECT checks stand between here and the
  // restore, because a failing ASSERT would return early and leave it pointing at this test's
  // controller.
  board::MergeGameLogic* saved = board::MergeGameLogic::instance;
  board::MergeGameLogic::instance = game;
  engine::GameObject* pause = world.eng->CreateObject("pnl_GamePause");
  engine::GameObject* score = world.eng->CreateObject("pnl_Score");
  // A popup that is referenced but inactive must be left out of the list.
  score->SetActive(false);
  game->pnl_GamePause = pause->SelfRef();
  game->pnl_Score = score->SelfRef();

  game->isGamePaused = true;
  nlohmann::json d = Describe();
  EXPECT_EQ(d["state"], "MergeGameSceneState");
  EXPECT_EQ(d["paused"], true);
  EXPECT_EQ(d["panels"], nlohmann::json::parse(R"(["pnl_GamePause"])"));
  game->isGamePaused = false;
  pause->SetActive(false);
  EXPECT_EQ(Describe()["paused"], false);
  EXPECT_EQ(Describe()["panels"], nlohmann::json::array());
  board::MergeGameLogic::instance = saved;
}

// The driver's output relies on this order; the parts of the screen that are not popups (the
// mask, the title bars) never show up as panels.
TEST_F(SceneInfoTest, EveryPopupOfTheBoardIsListedInItsFixedOrderAndNothingElse) {
  world.Start(probe.Path(), Record(false, false), 2);
  ASSERT_TRUE(world.eng->LoadSceneImmediate(2));
  engine::GameObject* holder = world.eng->CreateObject("Board");
  holder->SetActive(false);
  auto* game = holder->AddComponent<board::MergeGameLogic>();
  board::MergeGameLogic* saved = board::MergeGameLogic::instance;
  board::MergeGameLogic::instance = game;
  // Gives every listed reference an active object, including those that are not popups, so the
  // exact comparison below also proves what is left out.
  for (const auto& r : board::MergeGameLogic::kSceneRefs)
    game->*r.member = world.eng->CreateObject(r.name)->SelfRef();
  EXPECT_EQ(Describe()["panels"], nlohmann::json::parse(R"([
      "pnl_GameWaiting", "pnl_GamePause", "pnl_RewardAd", "pnl_Score", "pnl_NewScore", "pnl_RateUs",
      "pnl_CommonMsg", "pnl_GameReach15", "pnl_GameReach20", "pnl_AfterRvAd", "dailyChallengeWinPanel",
      "dailyChallengeFailPanel", "pnl_GameGuide"])"));
  game->pnl_RateUs.get()->SetActive(false);
  game->pnl_GameGuide.get()->SetActive(false);
  // Thirteen popups less two hidden ones leave eleven. pnl_RateUs stood at index 5, so
  // pnl_CommonMsg moves up from 6 to 5.
  EXPECT_EQ(Describe()["panels"].size(), 11u);
  EXPECT_EQ(Describe()["panels"][5], "pnl_CommonMsg");
  board::MergeGameLogic::instance = saved;
}

}  // namespace
