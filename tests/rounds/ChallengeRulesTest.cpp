// Challenge rounds on the real game screen: the round parameters of every kind, the clock of a
// time-limited challenge and its +30 s continue, the win and fail panels (never both), their
// buttons and logs, and the debug panel that starts such rounds by hand.
#include "GameScreenFixture.h"
#include "board/Block.h"
#include "challenges/GameTargetBuilder.h"
#include "rounds/DailyChallengeTitlePanel.h"
#include "rounds/GameDebugPanel.h"

namespace roundstest {
namespace {

using board::Block;
using board::BlockStatus;
using challenges::GameTarget;
using challenges::GameTargetType;

// The four fields not passed here (speedScale, diffculty, index, dateKey) keep whatever a new
// GameTarget starts with, so a test built on this cannot rely on them.
GameTarget MakeTarget(GameTargetType type, int number, int count, float time, float scale, int rows) {
  GameTarget t;
  t.targetType = type;
  t.targetNumber = number;
  t.targetCount = count;
  t.targetTime = time;
  t.timeScale = scale;
  t.upRowCount = rows;
  return t;
}

// A test puts a target into the player record, opens the screen or restarts the round on it, lays
// a board, then lets frames or seconds run and reads back the logic, the record, the panels and
// the recorded events. The clock and the panels move on only with that simulated time, so the
// waits between the checks are part of what is tested.
class ChallengeRulesTest : public GameScreenTest {
 protected:
  // The target has to be stored before Open, because opening the screen starts the round and the
  // round takes its limits from the record at that moment.
  void OpenChallenge(const GameTarget& t) {
    pm->SetGameTarget(t);
    Open();
  }
  // Drags the block of `from` onto its neighbour `to`.
  void Merge(int from, int to) {
    Block* b = At(from);
    // A fatal assertion in a helper returns from the helper alone; the calling test goes on and
    // fails later on its own checks.
    ASSERT_NE(b, nullptr);
    b->OnPointerDown({Pos(from).x, Pos(from).y});
    // The drag goes in quarter steps (0.25, 0.5, 0.75, 1 of the way) with a frame after each, so
    // the board can react on the way. It ends early once the block is no longer MOVING, as when
    // the merge has already happened.
    for (int s = 1; s <= 4 && b->blockStatus == BlockStatus::MOVING; ++s) {
      const float f = s / 4.0f;
      b->OnPointerDrag(
          {Pos(from).x + (Pos(to).x - Pos(from).x) * f, Pos(from).y + (Pos(to).y - Pos(from).y) * f});
      Frames(1);
    }
    // The pointer is released only if the drag did not finish by itself. The cell is compared
    // first, so on this line the status is read only while `from` still holds the same block.
    if (At(from) == b && b->blockStatus == BlockStatus::MOVING) b->OnPointerUp({Pos(to).x, Pos(to).y});
  }
  // An object that is not found is passed over silently, so a mistyped path shows up only in a
  // later check.
  void ShowObjectOff(const std::string& path) {
    if (engine::GameObject* g = Obj(path)) g->SetActive(false);
  }
  // Ends the round as an overflow with no continue left does.
  void EndRoundWithoutContinue() {
    // With no continue left the end leads to the fail panel instead of the offer. That panel opens
    // about three and a half seconds after ShowGameEndAnim, which is why callers wait four.
    pd().curLeftRewardAdTimes = 0;
    logic->isGamePaused = true;
    logic->ShowPopupMask();
    logic->ShowGameEndAnim();
  }
};

TEST_F(ChallengeRulesTest, EveryKindSetsTheRoundParametersAndTheFirstInterval) {
  struct Case {
    GameTarget target;
    int maxNumber, count, rows;
    float scale, firstInterval, leftTime;
  };
  // The first interval is 13 s times the scale in force: 13 * 1.5 = 19.5 and 13 * 1.2 = 15.6. The
  // first two targets carry scale 1.6 and 2 rows but expect 1 and 1, which shows that those kinds
  // ignore both values. Survival takes the scale, and the last kind takes the scale and the rows.
  const Case cases[] = {
      {MakeTarget(GameTargetType::NumberTarget, 21, 2, 300, 1.6f, 2), 21, 2, 1, 1, 13, 0},
      {MakeTarget(GameTargetType::TimeLimitedTarget, 19, 1, 120, 1.6f, 2), 19, 1, 1, 1, 13, 120},
      {MakeTarget(GameTargetType::SurvivalTarget, 22, 3, 300, 1.5f, 1), 22, 3, 1, 1.5f, 19.5f, 0},
      {MakeTarget(GameTargetType::UpMoreRowsOneTime, 25, 4, 300, 1.2f, 2), 25, 4, 2, 1.2f, 15.6f, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target.GetChallengeName());
    // The record is shared by the four rounds. Clearing the time keeps the 120 s of the second
    // case from being there when the third starts, which expects 0.
    pd().challengeLeftTime = 0;
    // The first case opens the screen; the later ones restart the round on the same screen, so
    // both ways of starting are covered.
    if (!logic) {
      OpenChallenge(c.target);
    } else {
      pm->SetGameTarget(c.target);
      logic->StartGame();
    }
    EXPECT_EQ(logic->maxNumber, c.maxNumber);
    EXPECT_EQ(logic->targetNumber, c.maxNumber);
    EXPECT_EQ(logic->targetCount, c.count);
    EXPECT_FLOAT_EQ(logic->timeScale, c.scale);
    EXPECT_EQ(logic->upRowCount, c.rows);
    EXPECT_FLOAT_EQ(logic->newLevelTimer, c.firstInterval);
    EXPECT_FLOAT_EQ(pd().challengeLeftTime, c.leftTime);
    Frames(1);
    EXPECT_TRUE(Active("dailyChallengeTitlePanel"));
    EXPECT_FALSE(Active("normalGameTitlePanel"));
  }
  // A classic round ignores the stored target.
  pm->SetNormalGameStatus();
  logic->StartGame();
  // The last case asked for 25, so 20 shows that none of that target reached the classic round.
  EXPECT_EQ(logic->maxNumber, 20);
  Frames(1);
  EXPECT_TRUE(Active("normalGameTitlePanel"));
}

TEST_F(ChallengeRulesTest, AResumedTimedChallengeKeepsItsTimeLeft) {
  pm->SetGameTarget(MakeTarget(GameTargetType::TimeLimitedTarget, 21, 1, 180, 1, 1));
  // A round marked as running with a block on its board makes Open resume instead of starting
  // anew. A fresh start would set the clock to the target's 180 s, so 42.5 can only be the stored
  // value.
  pd().isInGaming = true;
  pd().blockData[0] = 3;
  pd().challengeLeftTime = 42.5f;
  Open();
  EXPECT_TRUE(Active("pnl_GameWaiting"));
  EXPECT_FLOAT_EQ(pd().challengeLeftTime, 42.5f);
  Seconds(2);  // paused behind the waiting panel: the clock stands
  EXPECT_FLOAT_EQ(pd().challengeLeftTime, 42.5f);
}

TEST_F(ChallengeRulesTest, TheClockRunsOutIntoTheOfferAndEachVideoAddsThirtySeconds) {
  OpenChallenge(MakeTarget(GameTargetType::TimeLimitedTarget, 21, 1, 180, 1, 1));
  Lay({{0, 3}, {1, 7}, {2, 12}});
  Seconds(1);
  EXPECT_NEAR(pd().challengeLeftTime, 179, 0.05);
  EXPECT_EQ(TextOf("dailyChallengeTitlePanel/txt_TimeCountDown"),
            rounds::DailyChallengeTitlePanel::FormatTimeLeft(pd().challengeLeftTime));
  // Four passes are one more than the three continues a round begins with, so the last would get
  // no offer if a timed continue used one up.
  for (int video = 0; video < 4; ++video) {
    SCOPED_TRACE(video);
    // The remaining 0.05 s is used up within the four frames that follow, which spares the test
    // from playing three minutes.
    pd().challengeLeftTime = 0.05f;
    Frames(4);
    ASSERT_TRUE(Active("pnl_RewardAd"));
    ASSERT_TRUE(logic->isGamePaused);
    // The last frame may leave the clock slightly off zero, so the 30 s are measured from the
    // value it stopped at and not from 0.
    const float stopped = pd().challengeLeftTime;
    Seconds(1);
    EXPECT_FLOAT_EQ(pd().challengeLeftTime, stopped);  // no clock behind the offer
    logic->FinishWatchingRvAd();
    EXPECT_NEAR(pd().challengeLeftTime, stopped + 30, 1e-4);
    EXPECT_EQ(pd().curLeftRewardAdTimes, 3);  // a timed continue uses none
    EXPECT_NE(At(2), nullptr);                // and clears no rows
    EXPECT_FALSE(logic->isGamePaused);
    // The video's end was reported straight to the logic, so the offer is put away by hand.
    // Otherwise the next pass could find this one still open and take it for a new offer.
    ShowObjectOff("pnl_RewardAd");
  }
  EXPECT_EQ(rec.Count("FailTimeLimitedC"), 0);
}

TEST_F(ChallengeRulesTest, TheClockRunningOutWithNoContinueLeftShowsTheFailPanel) {
  OpenChallenge(MakeTarget(GameTargetType::TimeLimitedTarget, 21, 1, 180, 1, 1));
  Lay({{0, 3}, {1, 7}, {2, 12}});
  // A timed continue does not lower this count, yet zero still means that no offer is made.
  pd().curLeftRewardAdTimes = 0;
  pd().challengeLeftTime = 0.05f;
  Frames(4);
  EXPECT_TRUE(logic->isGamePaused);
  EXPECT_FALSE(Active("pnl_RewardAd"));
  // The two waits bracket the delay: nothing after 3.3 s, the panel by 3.7 s. A changed delay
  // breaks one of the two checks.
  Seconds(3.3f);
  EXPECT_FALSE(Active("dailyChallengeFailPanel"));
  Seconds(0.4f);
  ASSERT_TRUE(Active("dailyChallengeFailPanel"));
  // The picture shows the highest number on the board, here 12 out of 3, 7 and 12.
  EXPECT_EQ(SpriteOf("dailyChallengeFailPanel/img_Number"), "NormalNumber/Number12");
  EXPECT_TRUE(Active("pnl_PopupMask"));
  EXPECT_EQ(rec.Count("FailTimeLimitedC"), 1);
  EXPECT_FALSE(Active("dailyChallengeWinPanel"));
}

TEST_F(ChallengeRulesTest, TheLastNeededTopNumberStopsTheClockAndWinsAfterItsFlight) {
  OpenChallenge(MakeTarget(GameTargetType::TimeLimitedTarget, 21, 2, 180, 1, 1));
  // Merging the two 20s makes the 21 the target asks for. With one already counted it is the
  // second of two, so this single merge completes the challenge.
  Lay({{0, 20}, {1, 20}, {5, 2}});
  pd().curTwentyCount = 1;  // one already made
  Merge(1, 0);
  EXPECT_TRUE(logic->isGamePaused);  // at the merge, before the flight ends
  // The value is read after the merge and compared half a second later; a clock still running
  // would have lost 0.5 s by then.
  const float left = pd().challengeLeftTime;
  Seconds(0.5f);
  EXPECT_FLOAT_EQ(pd().challengeLeftTime, left);
  EXPECT_FALSE(Active("dailyChallengeWinPanel"));
  Seconds(1.0f);
  ASSERT_TRUE(Active("dailyChallengeWinPanel"));
  EXPECT_EQ(pd().curTwentyCount, 2);
  EXPECT_EQ(rec.Count("FinishTimeLimitedC"), 1);
  EXPECT_FALSE(Active("dailyChallengeFailPanel"));
}

TEST_F(ChallengeRulesTest, WinAndFailAreLoggedByKindAndNeverBothShown) {
  struct Case {
    GameTargetType type;
    const char *win, *fail;
  };
  // Each kind has its own pair of event names, so the counts of 1 and 0 below hold for every pass
  // without clearing the recorder in between.
  const Case cases[] = {
      {GameTargetType::NumberTarget, "FinishNumberC", "FailNumberC"},
      {GameTargetType::TimeLimitedTarget, "FinishTimeLimitedC", "FailTimeLimitedC"},
      {GameTargetType::SurvivalTarget, "FinishSurvivalC", "FailSurvivalC"},
      {GameTargetType::UpMoreRowsOneTime, "FinishUpTwoLinesC", "FailUpTwoLinesC"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.win);
    const GameTarget t = MakeTarget(c.type, 22, 1, 180, 1.2f, 2);
    if (!logic) {
      OpenChallenge(t);
    } else {
      pm->SetGameTarget(t);
      // The round before this one ended paused, so the game is resumed before the next round is
      // started.
      logic->GameResumed();
      logic->StartGame();
    }
    // A win, then the board overflows anyway: the fail check finds the target met.
    Lay({{0, 21}, {1, 21}, {2, 9}});
    Merge(1, 0);
    Seconds(1.5f);
    ASSERT_TRUE(Active("dailyChallengeWinPanel"));
    EXPECT_TRUE(logic->isGamePaused);
    // This is the same ending that brings up the fail panel in the second half. Here the 22 has
    // been made, so four seconds later there must still be no fail panel.
    EndRoundWithoutContinue();
    Seconds(4);
    EXPECT_FALSE(Active("dailyChallengeFailPanel"));
    EXPECT_EQ(rec.Count(c.win), 1);
    EXPECT_EQ(rec.Count(c.fail), 0);
    // Put away by hand so that the check after the loss, that no win panel is active, speaks about
    // the loss alone.
    ShowObjectOff("dailyChallengeWinPanel");

    // A loss: no top number made.
    pm->SetGameTarget(t);
    logic->GameResumed();
    logic->StartGame();
    // No two blocks here are equal and none is 22, so the target stays unmet; the fail panel then
    // shows 21, the highest of the three.
    Lay({{0, 21}, {1, 9}, {7, 15}});
    EndRoundWithoutContinue();
    Seconds(4);
    ASSERT_TRUE(Active("dailyChallengeFailPanel"));
    EXPECT_EQ(SpriteOf("dailyChallengeFailPanel/img_Number"), "NormalNumber/Number21");
    EXPECT_FALSE(Active("dailyChallengeWinPanel"));
    EXPECT_EQ(rec.Count(c.fail), 1);
    EXPECT_EQ(rec.Count(c.win), 1);
    ShowObjectOff("dailyChallengeFailPanel");
  }
}

TEST_F(ChallengeRulesTest, FailPanelRetriesTheSameTargetOrOpensTheCalendar) {
  const GameTarget t = MakeTarget(GameTargetType::TimeLimitedTarget, 23, 2, 150, 1, 1);
  OpenChallenge(t);
  Lay({{0, 4}});
  Seconds(1.5f);
  ASSERT_TRUE(pd().isInGaming);  // the board has been snapshotted: a plain restart would resume
  // A low value tells the two outcomes apart: a resumed round would go on from 3 s, a retry starts
  // again at 150.
  pd().challengeLeftTime = 3;
  EndRoundWithoutContinue();
  Seconds(4);
  ASSERT_TRUE(Active("dailyChallengeFailPanel"));
  Tap("btn_ClickRetryBtn");
  EXPECT_FALSE(Active("dailyChallengeFailPanel"));
  EXPECT_FALSE(Active("pnl_PopupMask"));
  EXPECT_FALSE(logic->isGamePaused);
  EXPECT_TRUE(pd().isInChallenge);
  EXPECT_EQ(logic->maxNumber, 23);
  EXPECT_NEAR(pd().challengeLeftTime, 150, 0.05);  // from the beginning
  // Ending the round had set the continues to 0, so 3 proves that the retry refilled them.
  EXPECT_EQ(pd().curLeftRewardAdTimes, 3);
  EXPECT_FALSE(Active("pnl_GameWaiting"));
  EXPECT_EQ(rec.effects.back(), "buttonPress");

  EndRoundWithoutContinue();
  Seconds(4);
  ASSERT_TRUE(Active("dailyChallengeFailPanel"));
  // Emptied first, so that the comparison below sees just the panel opened by this button.
  rec.panels.clear();
  Tap("btn_ClickCloseBtn");
  EXPECT_FALSE(Active("dailyChallengeFailPanel"));
  EXPECT_EQ(rec.panels, std::vector<std::string>{"DailyChallenge"});
}

TEST_F(ChallengeRulesTest, WinPanelSharesOrGoesOnToTheCalendar) {
  OpenChallenge(MakeTarget(GameTargetType::NumberTarget, 20, 1, 300, 1, 1));
  Lay({{0, 19}, {1, 19}});
  Merge(1, 0);
  Seconds(1.5f);
  ASSERT_TRUE(Active("dailyChallengeWinPanel"));
  // The limit equals that of a classic round, which makes this the case where the two kinds of
  // round could be confused.
  EXPECT_EQ(logic->maxNumber, 20);
  Tap("btn_Share");
  EXPECT_EQ(rec.shares, 1);
  EXPECT_TRUE(Active("dailyChallengeWinPanel"));
  rec.panels.clear();
  Tap("btn_Continue");
  EXPECT_FALSE(Active("dailyChallengeWinPanel"));
  EXPECT_EQ(rec.panels, std::vector<std::string>{"DailyChallenge"});
  EXPECT_EQ(rec.Count("FinishNumberC"), 1);
  // A challenge round with target 20 is no classic round: no reach-top-number panel.
  EXPECT_FALSE(Active("pnl_GameReach20"));
}

// The debug panel, laid out from its own template over the game screen.
class DebugPanelTest : public ChallengeRulesTest {
 protected:
  // Null until OpenPanel has run; Debug() dereferences it, so OpenPanel comes first in each test.
  engine::GameObject* panel = nullptr;
  void OpenPanel() {
    Open();
    auto layout = eng->resources.LoadPrefab("Prefab/UI/GameDebugPanel");
    ASSERT_NE(layout, nullptr);
    // The loaded layout is only a template. The copy goes under the scene, and its name gains the
    // "(Clone)" that Shown() has in its path.
    panel = eng->Instantiate(*layout, Scene());
    ASSERT_NE(panel, nullptr);
    Frames(1);
  }
  rounds::GameDebugPanel* Debug() { return panel->GetComponent<rounds::GameDebugPanel>(); }
  std::string Shown(const char* text) { return TextOf(std::string("GameDebugPanel(Clone)/") + text); }
};

TEST_F(DebugPanelTest, ValuesStepWithoutBoundsAndResetWhenShownAgain) {
  OpenPanel();
  EXPECT_EQ(Shown("txt_TargetNumber"), "22");
  EXPECT_EQ(Shown("txt_TargetCount"), "1");
  EXPECT_EQ(Shown("txt_UpRowCount"), "1");
  EXPECT_EQ(Shown("txt_TimeScale"), "1");
  Tap("btn_AddTargetNumber");
  Tap("btn_AddTimeScale");
  Tap("btn_AddTimeScale");
  Tap("btn_AddUpRowCount");
  // The count starts at 1, so two steps down give -1: the panel does not stop at 0.
  for (int i = 0; i < 2; ++i) Tap("btn_SubTargetCount");
  EXPECT_EQ(Shown("txt_TargetNumber"), "23");
  EXPECT_EQ(Shown("txt_TimeScale"), "1.2");
  EXPECT_EQ(Shown("txt_UpRowCount"), "2");
  EXPECT_EQ(Shown("txt_TargetCount"), "-1");
  EXPECT_EQ(Debug()->targetCount, -1);
  // Hiding and showing again is what resets the values; both the fields and a text are then
  // checked, since they could drift apart.
  panel->SetActive(false);
  panel->SetActive(true);
  Frames(1);
  EXPECT_EQ(Debug()->targetNumber, 22);
  EXPECT_EQ(Debug()->targetCount, 1);
  EXPECT_EQ(Debug()->upRowCount, 1);
  EXPECT_FLOAT_EQ(Debug()->timeScale, 1);
  EXPECT_EQ(Shown("txt_TargetCount"), "1");
}

TEST_F(DebugPanelTest, EachButtonStartsAChallengeOfItsKindOnTheOpenBoard) {
  struct Case {
    const char* button;
    GameTargetType type;
    float time;
    float scale;
    int rows;
  };
  // The pace of the last two kinds comes from the panel (1.1 and 2 below); the others keep the
  // record's initial values.
  const Case cases[] = {
      {"btn_ClickBtnNumberTarget", GameTargetType::NumberTarget, 300, 1, 1},
      {"btn_ClickBtnTimeLimited", GameTargetType::TimeLimitedTarget, 180, 1, 1},
      {"btn_ClickBtnSurvival", GameTargetType::SurvivalTarget, 300, 1.1f, 2},
      {"btn_ClickUpMoreRow", GameTargetType::UpMoreRowsOneTime, 300, 1.1f, 2},
  };
  OpenPanel();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    // The start button hides the panel, so it is shown again for each kind. That also resets its
    // values, and the same four taps give 21, 2, 1.1 and 2 every time instead of adding up.
    panel->SetActive(true);
    Frames(1);
    Tap("btn_SubTargetNumber");
    Tap("btn_AddTargetCount");
    Tap("btn_AddTimeScale");
    Tap("btn_AddUpRowCount");
    // Read anew in each pass, because the rounds started by the earlier buttons stay counted.
    const int roundsBefore = pd().userRoundCount;
    Tap(c.button);
    EXPECT_FALSE(panel->activeSelf());
    const GameTarget& t = pd().curGameTarget;
    EXPECT_EQ(t.targetType, c.type);
    EXPECT_EQ(t.targetNumber, 21);
    EXPECT_EQ(t.targetCount, 2);
    EXPECT_FLOAT_EQ(t.targetTime, c.time);
    EXPECT_FLOAT_EQ(t.timeScale, c.scale);
    EXPECT_EQ(t.upRowCount, c.rows);
    EXPECT_TRUE(pd().isInChallenge);
    EXPECT_EQ(pd().userRoundCount, roundsBefore + 1);  // a new round started
    EXPECT_EQ(logic->maxNumber, 21);
    EXPECT_FALSE(logic->isGamePaused);
    EXPECT_TRUE(Active("dailyChallengeTitlePanel"));
  }
}

}  // namespace
}  // namespace roundstest
