// The round flow when events come in orders the happy path never takes: buttons pressed during the
// grey-out, two panels that pause the board at once, save points during a top-number flight, a new
// round started over the waiting panel.
#include <string>

#include "GameScreenFixture.h"
#include "board/Block.h"
#include "engine/SaveStore.h"
#include "rounds/GamePausePanel.h"

namespace roundstest {
namespace {

using board::Block;
using board::BlockStatus;

class RoundOrderTest : public GameScreenTest {
 protected:
  std::unique_ptr<engine::SaveStore> store;

  void SetUp() override {
    GameScreenTest::SetUp();
    std::string err;
    store = engine::SaveStore::Open(":memory:", &err);
    ASSERT_TRUE(store) << err;
    pm->SetStore(store.get());
  }
  void TearDown() override {
    GameScreenTest::TearDown();
    store.reset();
  }

  // Drags the block of `from` onto its neighbour `to` and lets go.
  void Merge(int from, int to) {
    Block* b = At(from);
    ASSERT_NE(b, nullptr) << from;
    b->OnPointerDown({Pos(from).x, Pos(from).y});
    for (int s = 1; s <= 4 && b->blockStatus == BlockStatus::MOVING; ++s) {
      const float f = s / 4.0f;
      b->OnPointerDrag(
          {Pos(from).x + (Pos(to).x - Pos(from).x) * f, Pos(from).y + (Pos(to).y - Pos(from).y) * f});
      Frames(1);
    }
    if (b->blockStatus == BlockStatus::MOVING) b->OnPointerUp({Pos(to).x, Pos(to).y});
  }
  // A column of blocks up to the top row, and a rise due now.
  void OverflowNow() {
    Lay({{0, 2}, {6, 3}, {12, 2}, {18, 3}, {24, 2}, {30, 3}, {36, 2}, {42, 3}, {47, 4}});
    logic->newLevelTimer = 13;
    logic->curLevelTimer = 200;
    Frames(1);
  }
  nlohmann::json Stored() {
    nlohmann::json j;
    if (store->LoadJson("player_data_save", j) != engine::SaveStore::Read::Ok) return nullptr;
    return j;
  }
  int ScorePanels() const { return Active("pnl_Score") + Active("pnl_NewScore"); }
};

// ---------------------------------------------------------------- a lost round stays lost

TEST_F(RoundOrderTest, NothingPressedDuringTheGreyOutResumesALostRound) {
  struct Case {
    const char* what;
    int continues;                         // left when the rise comes
    std::vector<std::string> taps;         // pressed one second into the grey-out
    std::vector<std::string> thenAtPanel;  // pressed on the score panel
  };
  const Case cases[] = {
      {"pause, resume", 0, {"btn_ShowGamePausedPanel", "pnl_GamePause/btn_ClickResume"}, {}},
      {"pause, close", 0, {"btn_ShowGamePausedPanel", "pnl_GamePause/btn_ClickClose"}, {}},
      {"give up, pause, close",
       1,
       {"pnl_RewardAd/btn_ClickGameOver", "btn_ShowGamePausedPanel", "pnl_GamePause/btn_ClickClose"},
       {}},
      {"pause, resume, then play again",
       0,
       {"btn_ShowGamePausedPanel", "pnl_GamePause/btn_ClickResume"},
       {"pnl_Score/btn_ClickRetry"}},
  };
  Open();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    pd().isInGaming = false;
    logic->StartGame();
    pd().curLeftRewardAdTimes = c.continues;
    pd().maxScore = 1000;    // no new best: the plain score panel
    pd().rateShowTimes = 2;  // and no rate prompt over it
    const int finishedBefore = rec.Count("FinishOneRound");
    OverflowNow();
    Seconds(1);
    for (const std::string& t : c.taps) Tap(t);
    Seconds(0.5f);
    EXPECT_TRUE(logic->isGamePaused);
    EXPECT_FALSE(Active("pnl_RewardAd")) << "the continue offer came back";
    Seconds(3);
    EXPECT_EQ(ScorePanels(), 1);
    EXPECT_EQ(rec.Count("FinishOneRound") - finishedBefore, 2);  // analytics and attribution, once each
    for (const std::string& t : c.thenAtPanel) Tap(t);
    if (!c.thenAtPanel.empty()) {
      Seconds(4);
      EXPECT_EQ(ScorePanels(), 0) << "a score panel of the old round covers the new one";
      EXPECT_FALSE(logic->isGamePaused);
    }
  }
}

TEST_F(RoundOrderTest, ACelebrationOverTheLostBoardDoesNotResumeIt) {
  Open();
  Lay({{0, 14}, {1, 14}, {6, 3}, {12, 2}, {18, 3}, {24, 2}, {30, 3}, {36, 2}, {42, 3}});
  pd().curLeftRewardAdTimes = 0;
  pd().isFirstMerge15 = true;
  pd().maxScore = 1000;
  Merge(1, 0);  // 15: the celebration is 0.8 s away
  logic->curLevelTimer = 200;
  Seconds(0.3f);  // the merge pause ends, the due rise finds the top row full
  ASSERT_TRUE(logic->isGamePaused);
  Seconds(0.6f);
  if (Active("pnl_GameReach15")) Tap("pnl_GameReach15/btn_ReachPanelContinue");
  const float t = logic->curLevelTimer;
  Seconds(4);
  EXPECT_TRUE(logic->isGamePaused);
  EXPECT_FLOAT_EQ(logic->curLevelTimer, t);
  EXPECT_EQ(ScorePanels(), 1);
  EXPECT_EQ(rec.Count("FinishOneRound"), 2);
}

TEST_F(RoundOrderTest, GoingHomeDuringTheGreyOutCancelsTheEndOfTheRound) {
  Open();
  pd().curLeftRewardAdTimes = 0;
  OverflowNow();
  Seconds(1);
  Tap("btn_ShowGamePausedPanel");
  Tap("pnl_GamePause/btn_ClickBackToStartScene");
  EXPECT_EQ(fake.homes, 1);
  Seconds(4);  // the fade to the start screen takes longer than what was left of the grey-out
  EXPECT_EQ(ScorePanels(), 0);
  EXPECT_EQ(rec.Count("FinishOneRound"), 0);
}

TEST_F(RoundOrderTest, AVideoThatEndsAfterTheRoundIsLostGrantsNothing) {
  Open();
  pd().curLeftRewardAdTimes = 2;
  OverflowNow();
  ASSERT_TRUE(Active("pnl_RewardAd"));
  Tap("pnl_RewardAd/btn_ClickGoOnPlaying");  // a video starts...
  Tap("pnl_RewardAd/btn_ClickGameOver");     // ...and the player gives up under it
  fake.completed.OnNext({});                 // the video reports completion late
  Frames(1);
  EXPECT_TRUE(logic->isGamePaused);
  EXPECT_EQ(pd().curLeftRewardAdTimes, 2);
  EXPECT_NE(At(42), nullptr) << "the video cleared rows of the lost board";
}

// ---------------------------------------------------------------- two things pause the board

TEST_F(RoundOrderTest, TheBoardRunsOnlyWhenEveryPanelThatPausesItIsClosed) {
  struct Case {
    const char* what;
    int a, b;                                      // merged, b onto a
    float pauseAfter;                              // seconds after the merge
    std::string celebration, celebrationContinue;  // opens over the pause panel
  };
  const Case cases[] = {
      {"14 + 14, pause within 0.8 s", 14, 14, 0.2f, "pnl_GameReach15",
       "pnl_GameReach15/btn_ReachPanelContinue"},
      {"19 + 19, pause during the flight", 19, 19, 0.3f, "pnl_GameReach20",
       "pnl_GameReach20/btn_ReachPanelContinue"},
  };
  for (bool celebrationFirst : {true, false}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) +
                   (celebrationFirst ? ", celebration closed first" : ", pause closed first"));
      if (!logic) Open();
      pd().isInGaming = false;
      logic->StartGame();
      Lay({{0, c.a}, {1, c.b}, {6, 3}});
      pd().isFirstMerge15 = pd().isFirstMerge20 = true;
      Merge(1, 0);
      Seconds(c.pauseAfter);
      Tap("btn_ShowGamePausedPanel");
      Seconds(1.2f);
      ASSERT_TRUE(Active(c.celebration));
      ASSERT_TRUE(Active("pnl_GamePause"));
      if (celebrationFirst) {
        Tap(c.celebrationContinue);
        EXPECT_TRUE(logic->isGamePaused) << "the board runs behind the pause panel";
        EXPECT_TRUE(Active("pnl_PopupMask"));
        Tap("pnl_GamePause/btn_ClickResume");
      } else {
        // The celebration lies above the pause panel; its buttons are under it.
        logic->pnl_GamePause->GetComponent<rounds::GamePausePanel>()->ClickResume();
        Frames(1);
        EXPECT_TRUE(logic->isGamePaused) << "the board runs behind the celebration";
        EXPECT_TRUE(Active("pnl_PopupMask"));
        Tap(c.celebrationContinue);
      }
      EXPECT_FALSE(logic->isGamePaused);
      EXPECT_FALSE(Active("pnl_PopupMask"));
      const float t = logic->curLevelTimer;
      Frames(2);
      EXPECT_GT(logic->curLevelTimer, t);
    }
  }
}

TEST_F(RoundOrderTest, TheClockStopsForTheLastNeededTwentyWhileAnEarlierOneIsStillFlying) {
  challenges::GameTarget t;
  t.targetType = challenges::GameTargetType::TimeLimitedTarget;
  t.targetNumber = 20;
  t.targetCount = 2;
  t.targetTime = 60;
  t.dateKey = "20260203";
  pm->SetGameTarget(t);
  Open();
  Lay({{0, 19}, {1, 19}, {3, 19}, {4, 19}, {12, 5}, {13, 5}});
  Merge(1, 0);
  Frames(6);
  EXPECT_FALSE(logic->isGamePaused);  // one more is needed
  Merge(4, 3);                        // the last one, the first still in flight
  EXPECT_TRUE(logic->isGamePaused);
  const float left = pd().challengeLeftTime;
  Seconds(1.1f);  // the first lands; the last is still flying
  EXPECT_EQ(pd().curTwentyCount, 1);
  EXPECT_TRUE(logic->isGamePaused) << "the clock runs between the winning merge and the win";
  EXPECT_FLOAT_EQ(pd().challengeLeftTime, left);
  Seconds(0.3f);
  EXPECT_TRUE(Active("dailyChallengeWinPanel"));
}

// ---------------------------------------------------------------- what the save points store

TEST_F(RoundOrderTest, ASavePointDuringATopNumberFlightStoresTheCountItWillHave) {
  Open();
  Lay({{0, 19}, {1, 19}, {6, 3}, {3, 5}, {4, 5}});  // two 5s: no early rise for an all-different board
  pd().curTwentyCount = 2;
  Merge(1, 0);
  logic->curPlayerDataSaveTimer = 0;
  Seconds(1.1f);  // a snapshot without the two 19s, the flight not landed yet
  ASSERT_TRUE(logic->sprite_Merge20Anim->activeSelf());
  ASSERT_TRUE(pm->SaveData());
  nlohmann::json j = Stored();
  EXPECT_EQ(j["blockData"][0], 3);
  EXPECT_EQ(j["curTwentyCount"], 3) << "the 20 in flight is lost by a kill now";
  Seconds(0.5f);  // it lands
  EXPECT_EQ(pd().curTwentyCount, 3);
  ASSERT_TRUE(pm->SaveData());
  EXPECT_EQ(Stored()["curTwentyCount"], 3) << "counted twice";
}

TEST_F(RoundOrderTest, ASavePointStoresTheCountThatMatchesTheStoredBoard) {
  Open();
  Lay({{0, 19}, {1, 19}, {6, 3}, {5, 7}, {3, 5}, {4, 5}});
  Seconds(1.1f);  // a snapshot with both 19s
  Merge(1, 0);
  At(5)->OnPointerDown({Pos(5).x, Pos(5).y});  // a finger held on a block: no snapshot meanwhile
  Seconds(2);
  ASSERT_EQ(pd().curTwentyCount, 1);
  ASSERT_TRUE(pm->SaveData());
  nlohmann::json j = Stored();
  ASSERT_EQ(j["blockData"][0], 19);
  EXPECT_EQ(j["curTwentyCount"], 0) << "the stored board still holds the two 19s";
}

TEST_F(RoundOrderTest, TheStoredRecordNeverHoldsALostRoundAsInProgress) {
  for (bool newBest : {true, false}) {
    SCOPED_TRACE(newBest ? "new best" : "no new best");
    if (!logic) Open();
    pd().isInGaming = false;
    logic->StartGame();
    Seconds(1.1f);
    ASSERT_TRUE(pd().isInGaming);
    ASSERT_TRUE(pm->SaveData());  // the app went to the background and came back
    pd().curLeftRewardAdTimes = 0;
    pd().curScore = 40;
    pd().maxScore = newBest ? 39 : 41;
    OverflowNow();
    nlohmann::json j = Stored();
    EXPECT_EQ(j["isInGaming"], false) << "a kill now resumes the lost round";
    EXPECT_EQ(j["maxScore"], newBest ? 40 : 41);
    Seconds(4);
  }
}

// ---------------------------------------------------------------- a new round over the waiting panel

TEST_F(RoundOrderTest, StartingAnyRoundHidesTheWaitingPanel) {
  pd().isInGaming = true;
  pd().ClearBlockData();
  pd().blockData[0] = 3;
  Open();
  ASSERT_TRUE(Active("pnl_GameWaiting"));
  // The calendar, opened over the waiting panel by the challenge guide, starts a challenge.
  challenges::GameTarget t;
  t.targetType = challenges::GameTargetType::NumberTarget;
  t.targetNumber = 21;
  t.targetCount = 1;
  t.dateKey = "20260203";
  pm->SetGameTarget(t);
  logic->StartGame();
  EXPECT_FALSE(Active("pnl_GameWaiting"));
  EXPECT_FALSE(Active("pnl_PopupMask"));
  EXPECT_FALSE(logic->isGamePaused);
  const float timer = logic->curLevelTimer;
  Frames(2);
  EXPECT_GT(logic->curLevelTimer, timer);
}

}  // namespace
}  // namespace roundstest
