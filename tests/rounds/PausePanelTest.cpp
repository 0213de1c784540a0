// The pause panel: resume, retry, home and the two switches.
#include "GameScreenFixture.h"

namespace roundstest {
namespace {

// Plays through the pause panel on the real game screen: opening it from the title bar, leaving it
// by resume, close, retry or home, and flipping its switches. Pause and the later presses go
// through Tap, so each button must be visible and uncovered. The tests then compare the panel, the
// mask, the board's pause state and the player record with what the recording services saw.
class PausePanelTest : public GameScreenTest {
 protected:
  void Pause() { Tap("btn_ShowGamePausedPanel"); }
};

TEST_F(PausePanelTest, ShowsTheCurrentScoreEachTimeItOpens) {
  Open();
  pd().curScore = 88;
  Pause();
  ASSERT_TRUE(Active("pnl_GamePause"));
  EXPECT_EQ(TextOf("pnl_GamePause/txt_ScoreNumber"), "88");
  Tap("pnl_GamePause/btn_ClickResume");
  // Changed while the panel is closed, so the second opening must read the score again.
  pd().curScore = 140;
  Pause();
  EXPECT_EQ(TextOf("pnl_GamePause/txt_ScoreNumber"), "140");
}

TEST_F(PausePanelTest, ResumeAndCloseLetPlayGoOn) {
  for (const char* button : {"pnl_GamePause/btn_ClickResume", "pnl_GamePause/btn_ClickClose"}) {
    SCOPED_TRACE(button);
    // The second button is tried on the same screen, which also shows that the board can be paused
    // again after a resume.
    if (!logic) Open();
    Pause();
    ASSERT_TRUE(logic->isGamePaused);
    ASSERT_TRUE(Active("pnl_PopupMask"));
    const size_t sounds = rec.effects.size();
    Tap(button);
    EXPECT_FALSE(Active("pnl_GamePause"));
    EXPECT_FALSE(Active("pnl_PopupMask"));
    EXPECT_FALSE(logic->isGamePaused);
    EXPECT_EQ(rec.effects.size(), sounds + 1);
  }
}

TEST_F(PausePanelTest, RetryAbandonsTheRoundWithoutStoringItsScoreAsBest) {
  Open();
  pd().maxScore = 100;
  // Higher than the best score, so a retry that stored it would change maxScore.
  pd().curScore = 500;
  const int rounds = pd().userRoundCount;
  Pause();
  Tap("pnl_GamePause/btn_ClickRetry");
  EXPECT_FALSE(Active("pnl_GamePause"));
  EXPECT_FALSE(logic->isGamePaused);
  EXPECT_EQ(pd().maxScore, 100);
  EXPECT_EQ(pd().curScore, 0);
  EXPECT_EQ(pd().userRoundCount, rounds + 1);
  EXPECT_FALSE(pd().isInChallenge);
  EXPECT_EQ(TextOf("normalGameTitlePanel/txt_CurScoreNumber"), "0");
}

TEST_F(PausePanelTest, RetryInAChallengeRestartsTheSameChallenge) {
  // Set before Open, because the first frame of the screen starts the round from this record.
  pd().isInChallenge = true;
  pd().curGameTarget.targetType = challenges::GameTargetType::NumberTarget;
  pd().curGameTarget.targetNumber = 22;
  pd().curGameTarget.targetCount = 2;
  Open();
  ASSERT_EQ(logic->maxNumber, 22);
  // Progress that the restart has to reset, while the target number of 22 stays.
  pd().curTwentyCount = 1;
  Pause();
  Tap("pnl_GamePause/btn_ClickRetry");
  EXPECT_TRUE(pd().isInChallenge);
  EXPECT_EQ(logic->maxNumber, 22);
  EXPECT_EQ(pd().curTwentyCount, 0);
  EXPECT_TRUE(Active("dailyChallengeTitlePanel"));
  EXPECT_EQ(TextOf("dailyChallengeTitlePanel/txt_CurTargetNumber"), "x 0");
}

TEST_F(PausePanelTest, HomeKeepsTheBoardPausedAndAsksForTheStartScreen) {
  Open();
  Pause();
  Tap("pnl_GamePause/btn_ClickBackToStartScene");
  EXPECT_EQ(fake.homes, 1);
  EXPECT_TRUE(logic->isGamePaused);
  EXPECT_TRUE(Active("pnl_PopupMask"));
}

TEST_F(PausePanelTest, TheSwitchesFlipAndShowTheirState) {
  Open();
  Pause();
  Tap("pnl_GamePause/btn_Effect");
  EXPECT_FALSE(fake.effectOn);
  EXPECT_EQ(SpriteOf("pnl_GamePause/btn_Effect"), "StartPanel/EffectStop");
  Tap("pnl_GamePause/btn_Effect");
  EXPECT_TRUE(fake.effectOn);
  EXPECT_EQ(SpriteOf("pnl_GamePause/btn_Effect"), "StartPanel/Effect");

  // Switching vibration on vibrates once as feedback; switching it off does not.
  Tap("pnl_GamePause/btn_Vibrate");
  EXPECT_FALSE(rec.vibrateOn);
  EXPECT_EQ(SpriteOf("pnl_GamePause/btn_Vibrate"), "StartPanel/shakeStop");
  EXPECT_EQ(rec.vibrations, 0);
  Tap("pnl_GamePause/btn_Vibrate");
  EXPECT_TRUE(rec.vibrateOn);
  EXPECT_EQ(SpriteOf("pnl_GamePause/btn_Vibrate"), "StartPanel/shake");
  EXPECT_EQ(rec.vibrations, 1);

  // Sharing is passed on once and leaves the panel open.
  Tap("pnl_GamePause/btn_ClickShare");
  EXPECT_EQ(rec.shares, 1);
  EXPECT_TRUE(Active("pnl_GamePause"));
}

}  // namespace
}  // namespace roundstest
