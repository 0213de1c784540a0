// The round around the board: game over and continue, the score panels and the rate prompt, the
// round and login logs, resuming a stored round, pausing, and the challenge round hooks.
#include <cstdio>
#include <filesystem>

#include "BoardFixture.h"
#include "engine/SaveStore.h"
#include "frame/EventManager.h"
#include "frame/NexmoorEvents.h"

namespace boardtest {
namespace {

// Strings run from the top row down, so the last one is row 0 and the 4 sits in cell 5. Column 0
// holds a block in each of the eight rows, with 2 and 3 alternating so that no two neighbours in
// it are equal. That makes nine blocks in total, and cell 42 in the top row is taken.
const std::vector<std::string> kFullColumn = {
    " 2  .  .  .  .  .", " 3  .  .  .  .  .", " 2  .  .  .  .  .", " 3  .  .  .  .  .",
    " 2  .  .  .  .  .", " 3  .  .  .  .  .", " 2  .  .  .  .  .", " 3  .  .  .  .  4",
};

// Adds a save store on disk to the board fixture, so a test can tell what was written to the
// database from what has merely changed in the player data in memory.
class RoundFlowTest : public BoardTest {
 protected:
  std::string dbPath;
  std::unique_ptr<engine::SaveStore> store;

  void SetUp() override {
    BoardTest::SetUp();
    // The process id and the test name both go into the file name, so tests running in parallel
    // processes do not open the same database.
    dbPath = ::testing::TempDir() + "roundflow-" + std::to_string(::getpid()) + "-" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".db";
    // A run that stopped before TearDown may have left a file under this name, and its old record
    // would spoil the checks that expect nothing to be stored.
    std::filesystem::remove(dbPath);
    std::string err;
    store = engine::SaveStore::Open(dbPath, &err);
    ASSERT_TRUE(store) << err;
    // The manager gets a raw pointer while the fixture keeps ownership, so the store has to
    // outlive whatever the manager still does with it.
    pm->SetStore(store.get());
  }
  void TearDown() override {
    // The board goes down first because the player manager holds a pointer to the store. The file
    // is removed last, once the store that has it open is gone.
    BoardTest::TearDown();
    store.reset();
    std::filesystem::remove(dbPath);
  }
  // Returns -1 both when the record cannot be read and when it has no maxScore, so -1 stands for
  // "no best score was saved". It reads the database and not pd().
  int StoredMaxScore() {
    nlohmann::json j;
    if (store->LoadJson("player_data_save", j) != engine::SaveStore::Read::Ok) return -1;
    return j.value("maxScore", -1);
  }
  // Ends the round by a due rise with the top row full.
  void OverflowNow() {
    // The level timer is put far past its limit, 200 against 13, so the rise is due in the very
    // next frame. With column 0 occupied up to the top row, that rise ends the round instead of
    // adding a row.
    Layout(kFullColumn);
    logic->newLevelTimer = 13;
    logic->curLevelTimer = 200;
    Frames(1);
  }
  // The frame after Destroy lets the destruction take effect before a test opens another screen.
  // The pointers are cleared because they would otherwise refer to the destroyed screen. The
  // player data and the manager live on, which the resume and guide tests rely on.
  void CloseScreen() {
    eng->Destroy(screen);
    Frames(1);
    logic = nullptr;
    screen = nullptr;
  }
};

// The score equals the best, 50 against 50, which does not count as a new best. The ordinary panel
// must therefore come up, and nothing may be written to the store.
TEST_F(RoundFlowTest, GameOverWithoutContinuesGreysOutThenShowsTheScorePanel) {
  OpenScreen();
  pd().curLeftRewardAdTimes = 0;
  pd().maxScore = 50;
  pd().curScore = 50;
  OverflowNow();
  EXPECT_TRUE(logic->isGamePaused);
  EXPECT_FALSE(logic->pnl_RewardAd->activeSelf());
  EXPECT_FALSE(logic->pnl_PopupMask->activeSelf());  // hidden for the grey-out
  // 9 blocks: delays 0, 1.5/9, 2*1.5/9 ... in cell order.
  std::vector<Block*> blocks;
  for (Block* b : logic->blockRef)
    if (b) blocks.push_back(b);
  // Eight blocks in column 0 plus the 4 in cell 5.
  ASSERT_EQ(blocks.size(), 9u);
  for (size_t k = 0; k < blocks.size(); ++k) {
    // A block is either still waiting out its delay or already grey. The first has a delay of 0,
    // so it may have turned within the frame that ended the round; both states have to be
    // accepted.
    EXPECT_TRUE(blocks[k]->startShowGrayAnim || blocks[k]->grayBlock->activeSelf());
    // The 1.5 s are divided by the number of blocks, so a fuller board greys out in smaller steps.
    // The last block here, k = 8, waits 1.5 / 9 * 8 = 1.33 s.
    EXPECT_NEAR(blocks[k]->showGrayAnimDelayTime, 1.5f / 9 * k, 1e-5);
  }
  // 1.6 s is past the longest delay of 1.33 s, so the whole board is grey by now, yet the score
  // panel must still be closed.
  Seconds(1.6f);
  for (Block* b : blocks) {
    EXPECT_TRUE(b->grayBlock->activeSelf());
    EXPECT_EQ(b->grayBlock->GetComponent<engine::Image>()->sprite,
              "GrayNumber/GrayNumber" + std::to_string(b->blockNumber));
  }
  EXPECT_FALSE(logic->pnl_Score->activeSelf());
  Seconds(2.0f);
  EXPECT_TRUE(logic->pnl_Score->activeSelf());
  EXPECT_FALSE(logic->pnl_NewScore->activeSelf());
  EXPECT_TRUE(logic->pnl_PopupMask->activeSelf());
  EXPECT_FALSE(pd().isInGaming);
  EXPECT_EQ(pd().maxScore, 50);
  EXPECT_EQ(StoredMaxScore(), -1);  // nothing was saved
  // Two events carry this name, and the later one goes to the attribution2 channel with the score
  // as its value.
  EXPECT_EQ(rec.Count("FinishOneRound"), 2);
  EXPECT_EQ(rec.events.back(), (Event{"attribution2", "FinishOneRound", "curScore", 50}));
}

// The comparison is strict: 51 beats 50, where 50 in the test above did not. The best score is
// checked right after the overflow frame, before the panel appears, so closing the game during the
// grey-out does not lose it.
TEST_F(RoundFlowTest, OnePointAboveTheBestIsSavedAtOnceAndShowsTheNewBestPanel) {
  OpenScreen();
  pd().curLeftRewardAdTimes = 0;
  pd().maxScore = 50;
  pd().curScore = 51;
  pd().userRoundCount = 9;
  OverflowNow();
  EXPECT_EQ(pd().maxScore, 51);
  EXPECT_EQ(StoredMaxScore(), 51);
  Seconds(3.6f);
  EXPECT_TRUE(logic->pnl_NewScore->activeSelf());
  EXPECT_FALSE(logic->pnl_Score->activeSelf());
  std::vector<std::string> want = {"FinishOneRound", "HasNewScore", "FinishOneRound"};
  const auto names = rec.Names();
  ASSERT_GE(names.size(), 3u);
  // The last three names are compared in order, so HasNewScore has to come between the two
  // FinishOneRound events. A ShowRatePanel event among them would fail the test, so round 9 must
  // not bring up the rate prompt here.
  std::vector<std::string> tail(names.end() - 3, names.end());
  EXPECT_EQ(tail, want);
}

TEST_F(RoundFlowTest, ContinueOfferWhileContinuesRemainAndAVideoClearsFourRows) {
  OpenScreen();
  // Counts down through the continues of one round. Each pass overflows the board again, takes the
  // offer and checks that exactly one continue was used up.
  for (int left = 3; left >= 1; --left) {
    SCOPED_TRACE(left);
    pd().curLeftRewardAdTimes = left;
    OverflowNow();
    EXPECT_TRUE(logic->pnl_RewardAd->activeSelf());
    EXPECT_TRUE(logic->isGamePaused);
    // The test closes the offer by hand and then calls the method that runs after a finished
    // video, so no video is involved.
    logic->pnl_RewardAd->SetActive(false);
    logic->FinishWatchingRvAd();
    EXPECT_FALSE(logic->isGamePaused);
    EXPECT_FALSE(logic->pnl_PopupMask->activeSelf());
    EXPECT_EQ(pd().curLeftRewardAdTimes, left - 1);
    // The level timer has to restart from 0. Left at 200 it would make another rise due as soon as
    // the game runs on.
    EXPECT_FLOAT_EQ(logic->curLevelTimer, 0);
    // Cells 24 to 47 are rows 4 to 7, the upper four of the eight rows with six cells each.
    for (int i = 24; i < 48; ++i) EXPECT_EQ(At(i), nullptr) << i;  // the 4 in row 0 is the largest
  }
  pd().curLeftRewardAdTimes = 0;
  // With no continues left the same overflow skips the offer and starts the grey-out. Cell 0 is
  // looked at because it comes first in cell order and has a delay of 0.
  OverflowNow();
  EXPECT_FALSE(logic->pnl_RewardAd->activeSelf());
  EXPECT_TRUE(At(0)->startShowGrayAnim || At(0)->grayBlock->activeSelf());
}

TEST_F(RoundFlowTest, RatePromptRules) {
  struct Case {
    int round, shown, lastShown;
    bool newBest, prompt;
  };
  // The first twelve rows of interest differ in one value at a time. After a new best, round 6
  // prompts when the last prompt was in round 3 but not when it was in round 4. Without a new
  // best, rounds 4 and 15 prompt, but {4, 1, 4} does not, since round 4 has had its prompt. The
  // rows with two earlier prompts give none in either mode.
  const Case cases[] = {
      {4, 0, 0, false, true},  {15, 1, 4, false, true},  {15, 0, 0, false, true}, {5, 0, 0, false, false},
      {1, 0, 0, false, false}, {16, 1, 4, false, false}, {4, 1, 4, false, false}, {15, 2, 9, false, false},
      {2, 0, 0, true, true},   {4, 0, 0, true, true},    {5, 0, 0, true, false},  {1, 0, 0, true, false},
      {6, 1, 3, true, true},   {6, 1, 4, true, false},   {15, 1, 12, true, true}, {16, 1, 4, true, false},
      {10, 2, 2, true, false}, {10, 0, 0, true, true},
  };
  OpenScreen();
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "round " << c.round << " shown " << c.shown << " last "
                                      << c.lastShown << (c.newBest ? " new best" : ""));
    // The panel stays open from a case that prompted, so without this the next case would see it
    // as active whatever the rules decided.
    logic->pnl_RateUs->SetActive(false);
    pd().userRoundCount = c.round;
    pd().rateShowTimes = c.shown;
    pd().rateLastShowRoundCount = c.lastShown;
    // The recorder collects events across the whole table, so the check has to use the increase
    // and not the total.
    const int before = rec.Count("ShowRatePanel");
    if (c.newBest)
      logic->ShowGameNewScorePanel();
    else
      logic->ShowGameScorePanel();
    EXPECT_EQ(logic->pnl_RateUs->activeSelf(), c.prompt);
    EXPECT_EQ(rec.Count("ShowRatePanel") - before, c.prompt ? 1 : 0);
    if (c.prompt) {
      // A prompt updates both values that later decisions read: how often it was shown and in
      // which round.
      EXPECT_EQ(pd().rateShowTimes, c.shown + 1);
      EXPECT_EQ(pd().rateLastShowRoundCount, c.round);
    }
  }
}

// The store is read straight after the call, with no frame run in between, so the save must happen
// inside ShowGameScorePanel. Round 4 without an earlier prompt is the first row of the table
// above.
TEST_F(RoundFlowTest, RatePromptSavesTheRecordAtOnce) {
  OpenScreen();
  pd().userRoundCount = 4;
  pd().curScore = 7;
  logic->ShowGameScorePanel();
  nlohmann::json j;
  ASSERT_EQ(store->LoadJson("player_data_save", j), engine::SaveStore::Read::Ok);
  EXPECT_EQ(j["rateShowTimes"], 1);
  EXPECT_EQ(j["rateLastShowRoundCount"], 4);
  // The saved record must already say that the round is over, or a restart from it would resume a
  // finished round.
  EXPECT_EQ(j["isInGaming"], false);
}

TEST_F(RoundFlowTest, RoundLogsCountRoundsAndStopNumberingAfterFifty) {
  // Set before the screen opens, because opening it starts a round and counts 49 up to 50.
  pd().userRoundCount = 49;
  pd().gameStartNumber = 10;
  OpenScreen();
  EXPECT_EQ(pd().userRoundCount, 50);
  EXPECT_EQ(rec.Count("StartRound50"), 1);
  EXPECT_EQ(rec.events.back(), (Event{"analytics", "StartOneRound", "StartNumber", 10}));
  // With this flag still set StartGame could take the round for a stored one and resume it, which
  // does not raise the round count.
  pd().isInGaming = false;
  logic->StartGame();
  EXPECT_EQ(pd().userRoundCount, 51);
  EXPECT_EQ(rec.Count("StartRound51"), 0);
  // The event without a number goes on after round 50: one from opening the screen and one from
  // the second start.
  EXPECT_EQ(rec.Count("StartOneRound"), 2);
}

TEST_F(RoundFlowTest, SevenDayLoginIsSentOnceInsideItsWindow) {
  OpenScreen();
  // Sets the clock a whole number of hours after the first login; minutes and seconds are copied
  // unchanged. Going through a day number carries over month and year ends. For a login at 10:00
  // and 150 hours, (10 + 150) / 24 gives 6 days and the remainder gives 16:00.
  auto at = [&](int hours) {
    engine::LocalDateTime t = pd().time1DLogin;
    int64_t days = engine::DaysFromCivil(t.year, t.month, t.day) + (t.hour + hours) / 24;
    engine::LocalDateTime n = t;
    engine::CivilFromDays(days, n.year, n.month, n.day);
    n.hour = (t.hour + hours) % 24;
    eng->clock.SetFixed(n);
    logic->AddLoginLog();
  };
  // Hour 140 is too early and hour 150 is inside, so the window opens somewhere between the two.
  at(140);
  EXPECT_EQ(rec.Count("login_7D"), 0);
  at(150);
  EXPECT_EQ(rec.Count("login_7D"), 1);
  EXPECT_EQ(rec.events.back().channel, "attribution");
  at(160);
  EXPECT_EQ(rec.Count("login_7D"), 1);
  // With the sent mark cleared, nothing but the end of the window can hold the event back at hour
  // 170.
  pd().has7DLogin = false;
  at(170);
  EXPECT_EQ(rec.Count("login_7D"), 1);  // past hour 168
}

// A first login sets the time that the seven-day window is measured from. At that moment zero
// hours have passed, so the seven-day event must stay out.
TEST_F(RoundFlowTest, FirstGameScreenRecordsTheFirstLogin) {
  pd().has1DLogin = false;
  OpenScreen();
  EXPECT_TRUE(pd().has1DLogin);
  EXPECT_EQ(pd().time1DLogin.year, 2026);
  EXPECT_EQ(rec.Count("login_7D"), 0);
}

TEST_F(RoundFlowTest, StoredRoundResumesBehindTheWaitingPanel) {
  Open({
      " 6  .  .  .  .  .",
      " |",
      " 5- 9  .  .  .  .",
  });
  pd().curScore = 321;
  pd().curTwentyCount = 2;
  pd().curLeftRewardAdTimes = 1;
  // 5 s on the timer against a limit of 11.2 s leaves room for the 1.2 s below, so no row rises
  // and the layout stays as it was given.
  logic->curLevelTimer = 5;
  logic->newLevelTimer = 11.2f;
  Seconds(1.2f);  // a snapshot is taken while everything rests
  ASSERT_TRUE(pd().isInGaming);
  const int rounds = pd().userRoundCount;
  CloseScreen();
  OpenScreen();
  EXPECT_TRUE(logic->isGamePaused);
  EXPECT_TRUE(logic->pnl_GameWaiting->activeSelf());
  EXPECT_TRUE(logic->pnl_PopupMask->activeSelf());
  EXPECT_EQ(Num(0), 5);
  EXPECT_EQ(Num(1), 9);
  EXPECT_EQ(Num(6), 6);
  // The dash joined cell 0 to cell 1 and the bar joined it to cell 6, so the links must come back
  // along with the numbers.
  EXPECT_TRUE(At(0)->HasConnect(1) && At(0)->HasConnect(6));
  EXPECT_EQ(pd().curScore, 321);
  EXPECT_EQ(pd().curTwentyCount, 2);
  EXPECT_EQ(pd().curLeftRewardAdTimes, 1);
  EXPECT_EQ(pd().userRoundCount, rounds);          // a resume is not a new round
  EXPECT_NEAR(logic->curLevelTimer, 6.0f, 0.05f);  // as of the snapshot, 1 s in
  EXPECT_FLOAT_EQ(logic->newLevelTimer, 11.2f);
  const float t = logic->curLevelTimer;
  Seconds(1);
  EXPECT_FLOAT_EQ(logic->curLevelTimer, t);  // paused
  logic->GameWaitingContinue();
  EXPECT_FALSE(logic->isGamePaused);
  EXPECT_FALSE(logic->pnl_GameWaiting->activeSelf());
  Frames(1);
  EXPECT_GT(logic->curLevelTimer, t);
}

TEST_F(RoundFlowTest, NoSnapshotWhileSomethingMoves) {
  Open({
      " .  4  .  .  .  .",
      " .  .  .  .  .  .",
      " .  .  .  .  .  .",
      " .  .  .  .  .  .",
      " .  .  .  .  .  .",
      " .  .  .  .  .  .",
      " .  .  .  .  .  .",
      " 1  .  .  .  .  .",
  });
  // Taking a snapshot sets this flag, so clearing it turns the flag into a sign of whether one has
  // been taken since.
  pd().isInGaming = false;
  // The save period is one second. Starting at 0.99 makes it run out within the two frames below,
  // while the 4 is still on its way down from row 7.
  logic->curPlayerDataSaveTimer = 0.99f;
  ASSERT_TRUE(At(43)->CheckBlockNeedDrop(false));
  Frames(2);
  EXPECT_FALSE(pd().isInGaming);  // the period passed during the fall
  Seconds(1.2f);
  EXPECT_TRUE(pd().isInGaming);
  // The 4 fell from cell 43 to the bottom of its column, cell 1, and the snapshot holds the
  // resting place and not a point in between.
  EXPECT_EQ(pd().blockData[1], 4);
}

TEST_F(RoundFlowTest, PauseButtonAndResume) {
  Open({
      " 4  .  .  .  .  .",
      " .  .  .  .  .  .",
  });
  // The 4 is in row 1 with an empty cell under it. It is picked up and not let go, so the pause
  // arrives in the middle of a drag.
  Block* b = At(6);
  b->OnPointerDown({Pos(6).x, Pos(6).y});
  logic->ShowGamePausedPanel();
  EXPECT_EQ(rec.effects.back(), "buttonPress");
  EXPECT_TRUE(logic->isGamePaused);
  EXPECT_TRUE(logic->pnl_GamePause->activeSelf());
  EXPECT_TRUE(logic->pnl_PopupMask->activeSelf());
  EXPECT_EQ(rec.events.back(), (Event{"analytics", "ClickPauseButton", "", 0}));
  logic->GameResumed();
  EXPECT_FALSE(logic->isGamePaused);
  EXPECT_FALSE(logic->pnl_PopupMask->activeSelf());
  EXPECT_EQ(b->blockStatus, BlockStatus::DROPPING);  // released from the drag, and unsupported
}

// Two 19s merge into 20, the top number of a classic round. The panel opens for the first 20; the
// second is counted in curTwentyCount but neither opens the panel nor pauses the game.
TEST_F(RoundFlowTest, ReachTopNumberPanelOncePerClassicRound) {
  Open({"19 19  . 19 19  ."});
  At(0)->OnPointerDown({Pos(0).x, Pos(0).y});
  At(0)->OnPointerDrag({Pos(1).x, Pos(1).y});
  Seconds(1.3f);
  EXPECT_TRUE(logic->pnl_GameReach20->activeSelf());
  logic->ReachPanelContinue();
  EXPECT_FALSE(logic->pnl_GameReach20->activeSelf());
  At(3)->OnPointerDown({Pos(3).x, Pos(3).y});
  At(3)->OnPointerDrag({Pos(4).x, Pos(4).y});
  Seconds(1.3f);
  EXPECT_FALSE(logic->pnl_GameReach20->activeSelf());
  EXPECT_FALSE(logic->isGamePaused);
  EXPECT_EQ(pd().curTwentyCount, 2);
}

TEST_F(RoundFlowTest, ARetryLeavesNothingOfTheOldRoundUnderWay) {
  Open({"19 19 14 14  .  ."});
  At(0)->OnPointerDown({Pos(0).x, Pos(0).y});
  At(0)->OnPointerDrag({Pos(1).x, Pos(1).y});  // a top-number flight starts
  At(2)->OnPointerDown({Pos(2).x, Pos(2).y});
  At(2)->OnPointerDrag({Pos(3).x, Pos(3).y});  // and the reach-15 delay
  // Six frames leave both the flight and the delay unfinished, so the retry falls in between and
  // has to cancel them. The two seconds after it are longer than the 1.3 s in which a flight
  // completes in the other tests.
  Frames(6);
  pd().isInGaming = false;
  logic->StartGame();
  Seconds(2);
  EXPECT_EQ(pd().curTwentyCount, 0);
  EXPECT_FALSE(logic->pnl_GameReach20->activeSelf());
  EXPECT_FALSE(logic->pnl_GameReach15->activeSelf());
  EXPECT_FALSE(logic->sprite_Merge20Anim->activeSelf());
  EXPECT_FALSE(logic->isGamePaused);
  // A retry during the grey-out: the old round's score panel never comes.
  pd().curLeftRewardAdTimes = 0;
  OverflowNow();
  Seconds(1);
  pd().isInGaming = false;
  // The overflow paused the game, so the test lifts the pause before starting the new round.
  logic->isGamePaused = false;
  logic->StartGame();
  // Together with the second before the retry this makes 4 s, past the 3.6 s after which the score
  // panel is up in the tests above.
  Seconds(3);
  EXPECT_FALSE(logic->pnl_Score->activeSelf());
  EXPECT_FALSE(logic->pnl_NewScore->activeSelf());
}

// No frame runs between sending and checking, so the screen has to handle the message within Send
// itself.
TEST_F(RoundFlowTest, MessageBoxFollowsTheEventBus) {
  OpenScreen();
  frame::EventManager::Send(frame::NexmoorEvents::CommonMessagePanel(true, "Title", "Body", nullptr));
  EXPECT_TRUE(logic->pnl_CommonMsg->activeSelf());
  frame::EventManager::Send(frame::NexmoorEvents::CommonMessagePanel(false, "", "", nullptr));
  EXPECT_FALSE(logic->pnl_CommonMsg->activeSelf());
}

TEST_F(RoundFlowTest, DailyChallengeGuideOpensAtMostOncePerRunAndThreeTimesInAll) {
  pd().dailyChallengeShowTimes = 2;
  OpenScreen();
  EXPECT_EQ(rec.panels, std::vector<std::string>{"DailyChallengeGuidePanel"});
  EXPECT_EQ(pd().dailyChallengeShowTimes, 3);
  CloseScreen();
  OpenScreen();
  EXPECT_EQ(rec.panels.size(), 1u);  // once per run
  // The once-per-run mark is kept by the manager and survives closing the screen. Clearing it
  // leaves the count of 3 as the one thing that can still stop the guide.
  pm->hasShownDailyChallengeGuidePanel = false;
  CloseScreen();
  OpenScreen();
  EXPECT_EQ(rec.panels.size(), 1u);  // three times in all
}

// ---------------------------------------------------------------- challenge rounds

class ChallengeRoundTest : public RoundFlowTest {
 protected:
  // Has to be called before the round starts, since the round takes its target from the player
  // data. It clears isInGaming so that a fresh round begins; a test that wants a resume sets it
  // again afterwards.
  void Target(challenges::GameTargetType type, int number, int count, float time = 300) {
    pd().isInChallenge = true;
    pd().isInGaming = false;
    pd().curGameTarget = challenges::GameTarget();
    pd().curGameTarget.targetType = type;
    pd().curGameTarget.targetNumber = number;
    pd().curGameTarget.targetCount = count;
    pd().curGameTarget.targetTime = time;
    pd().curGameTarget.dateKey = "20260110";
  }
};

// A target of 23 left over in the player data must not leak into a classic round. The end point of
// the flight depends on the mode too: x is 300 here and -300 in a challenge.
TEST_F(ChallengeRoundTest, ClassicRoundTopNumberIsTwentyWhateverTheTarget) {
  pd().curGameTarget.targetNumber = 23;
  pd().isInChallenge = false;
  OpenScreen();
  EXPECT_EQ(logic->maxNumber, 20);
  EXPECT_TRUE(logic->normalGameTitlePanel->activeSelf());
  EXPECT_FALSE(logic->dailyChallengeTitlePanel->activeSelf());
  EXPECT_EQ(logic->maxNumberFlyEndPos, Vec3(300, 830, 0));
}

TEST_F(ChallengeRoundTest, WinningTheChallengeRecordsAndLogsIt) {
  Target(challenges::GameTargetType::NumberTarget, 20, 1);
  Open({" 3 19 19  .  .  ."});
  EXPECT_TRUE(logic->dailyChallengeTitlePanel->activeSelf());
  EXPECT_EQ(challengeTitle->titleData, 1);
  EXPECT_EQ(logic->maxNumberFlyEndPos, Vec3(-300, 830, 0));
  At(1)->OnPointerDown({Pos(1).x, Pos(1).y});
  At(1)->OnPointerDrag({Pos(2).x, Pos(2).y});
  Seconds(1.3f);
  EXPECT_TRUE(logic->dailyChallengeWinPanel->activeSelf());
  EXPECT_TRUE(logic->isGamePaused);
  // The win is recorded under the date key of the target, not under the current date.
  EXPECT_EQ(rec.wins, std::vector<std::string>{"20260110"});
  EXPECT_EQ(rec.Count("FinishNumberC"), 1);
  EXPECT_EQ(rec.achievements.back(), board::Achievement::achievement_first_challenge_star);
  // A later end of the round shows no fail panel.
  logic->CheckChallengeFailed();
  EXPECT_FALSE(logic->dailyChallengeFailPanel->activeSelf());
}

TEST_F(ChallengeRoundTest, LosingShowsTheFailPanelWithTheLargestNumber) {
  Target(challenges::GameTargetType::SurvivalTarget, 22, 2);
  OpenScreen();
  pd().curLeftRewardAdTimes = 0;
  OverflowNow();
  Seconds(3.4f);
  // The panel is still closed 3.4 s after the overflow and open at 3.6 s, which holds its delay
  // between those two times.
  EXPECT_FALSE(logic->dailyChallengeFailPanel->activeSelf());
  Seconds(0.2f);
  EXPECT_TRUE(logic->dailyChallengeFailPanel->activeSelf());
  // The 4 in cell 5 is the largest number of the overflow layout.
  EXPECT_EQ(failPanel->shownNumber, 4);
  EXPECT_EQ(rec.Count("FailSurvivalC"), 1);
  EXPECT_FALSE(logic->pnl_Score->activeSelf());
  EXPECT_EQ(pd().maxScore, 0);  // challenges keep no best score
}

TEST_F(ChallengeRoundTest, TimeLimitedClockOffersContinuesThatAddThirtySeconds) {
  Target(challenges::GameTargetType::TimeLimitedTarget, 20, 3, 120);
  OpenScreen();
  EXPECT_FLOAT_EQ(logic->targetTimeLimited, 120);
  // Opening the screen already runs one frame of the clock.
  EXPECT_NEAR(pd().challengeLeftTime, 120 - kDt, 1e-3);
  Layout({" 1  2  3  .  .  ."});
  pd().challengeLeftTime = 0.05f;
  pd().curLeftRewardAdTimes = 2;
  Frames(4);
  EXPECT_TRUE(logic->pnl_RewardAd->activeSelf());
  EXPECT_TRUE(logic->isGamePaused);
  EXPECT_LE(pd().challengeLeftTime, 0.0f);
  EXPECT_NEAR(challengeTitle->lastTime, pd().challengeLeftTime, 1e-6);
  logic->pnl_RewardAd->SetActive(false);
  const float before = pd().challengeLeftTime;
  logic->FinishWatchingRvAd();
  // The 30 s are added to what is left, which may be slightly below zero, and do not replace it.
  // Unlike a continue after an overflow, this one leaves the count of continues and the blocks
  // alone.
  EXPECT_FLOAT_EQ(pd().challengeLeftTime, before + 30);
  EXPECT_EQ(pd().curLeftRewardAdTimes, 2);
  EXPECT_EQ(Num(0), 1);  // nothing cleared
  EXPECT_FALSE(logic->isGamePaused);
  // Without continues the round ends when the clock runs out.
  pd().curLeftRewardAdTimes = 0;
  pd().challengeLeftTime = 0.01f;
  Frames(2);
  EXPECT_TRUE(logic->isGamePaused);
  EXPECT_TRUE(At(0)->startShowGrayAnim || At(0)->grayBlock->activeSelf());
}

// The pause has to begin at the merge. If the clock ran on during the flight, it could reach zero
// after the deciding number was already made.
TEST_F(ChallengeRoundTest, TimeLimitedChallengeStopsAtTheLastNeededTopNumber) {
  Target(challenges::GameTargetType::TimeLimitedTarget, 20, 1, 60);
  Open({"19 19  .  .  .  ."});
  At(0)->OnPointerDown({Pos(0).x, Pos(0).y});
  At(0)->OnPointerDrag({Pos(1).x, Pos(1).y});
  EXPECT_TRUE(logic->isGamePaused);  // at the merge, before the flight
  const float left = pd().challengeLeftTime;
  Seconds(1.3f);
  EXPECT_FLOAT_EQ(pd().challengeLeftTime, left);
  EXPECT_TRUE(logic->dailyChallengeWinPanel->activeSelf());
  EXPECT_EQ(rec.Count("FinishTimeLimitedC"), 1);
}

TEST_F(ChallengeRoundTest, ResumedTimeLimitedChallengeKeepsItsTime) {
  Target(challenges::GameTargetType::TimeLimitedTarget, 20, 3, 120);
  // Target cleared this flag; setting it again makes the screen resume the stored round, so the
  // clock must stay at 42 and not go back to the full 120.
  pd().isInGaming = true;
  pd().challengeLeftTime = 42;
  pd().ClearBlockData();
  pd().blockData[0] = 3;
  OpenScreen();
  EXPECT_FLOAT_EQ(pd().challengeLeftTime, 42);
  EXPECT_EQ(Num(0), 3);
}

TEST_F(ChallengeRoundTest, PaceOfSurvivalAndTwoRowTargets) {
  for (auto type :
       {challenges::GameTargetType::SurvivalTarget, challenges::GameTargetType::UpMoreRowsOneTime}) {
    Target(type, 21, 2);
    pd().curGameTarget.timeScale = 1.4f;
    pd().curGameTarget.upRowCount = 2;
    // The screen is opened in the first pass alone; the second pass restarts the round on the same
    // screen with the other target type.
    if (!logic) OpenScreen();
    logic->StartGame();
    EXPECT_EQ(logic->maxNumber, 21);
    EXPECT_EQ(logic->targetCount, 2);
    EXPECT_FLOAT_EQ(logic->timeScale, 1.4f);
    EXPECT_EQ(logic->upRowCount, 2);
    // The time scale stretches the interval between rows: 1.4 * 13 = 18.2 s.
    EXPECT_FLOAT_EQ(logic->newLevelTimer, 1.4f * 13);
  }
  Target(challenges::GameTargetType::NumberTarget, 21, 2);
  pd().curGameTarget.timeScale = 1.4f;
  pd().curGameTarget.upRowCount = 2;
  logic->StartGame();
  EXPECT_FLOAT_EQ(logic->timeScale, 1.0f);  // a number target keeps the ordinary pace
  EXPECT_EQ(logic->upRowCount, 1);
}

}  // namespace
}  // namespace boardtest
