// The two title bars of the game screen.
#include "GameScreenFixture.h"
#include "rounds/DailyChallengeTitlePanel.h"

namespace roundstest {
namespace {

using challenges::GameTargetType;
using rounds::DailyChallengeTitlePanel;

// Challenge only writes the record. The bar changes when a round start or InitUI reads it, so
// tests call it before Open or follow it with one of those.
class TitleBarTest : public GameScreenTest {
 protected:
  void Challenge(GameTargetType type, int number, int count, float seconds) {
    pd().isInChallenge = true;
    pd().curGameTarget.targetType = type;
    pd().curGameTarget.targetNumber = number;
    pd().curGameTarget.targetCount = count;
    pd().curGameTarget.targetTime = seconds;
  }
};

TEST_F(TitleBarTest, TheClassicBarShowsTheBestOfTheRoundStartAndFollowsTheScore) {
  // Set before Open, because the bar takes the best score when the round starts.
  pd().maxScore = 300;
  Open();
  EXPECT_TRUE(Active("normalGameTitlePanel"));
  EXPECT_FALSE(Active("dailyChallengeTitlePanel"));
  EXPECT_EQ(TextOf("normalGameTitlePanel/txt_MaxScoreNumber"), "300");
  EXPECT_EQ(TextOf("normalGameTitlePanel/txt_CurScoreNumber"), "0");
  EXPECT_EQ(TextOf("normalGameTitlePanel/txt_TwentyNumber"), "x 0");
  EXPECT_EQ(SpriteOf("normalGameTitlePanel/img_Twenty"), "NormalNumber/Number20");

  // 250 and 120 make 370, which passes the best of 300, so a bar that followed the best score
  // during the round would be caught here.
  logic->AddGameScore(250);
  logic->AddGameScore(120);
  EXPECT_EQ(TextOf("normalGameTitlePanel/txt_CurScoreNumber"), "370");
  EXPECT_EQ(TextOf("normalGameTitlePanel/txt_MaxScoreNumber"), "300");  // not while the round runs
  logic->AddTwentyNumber();
  EXPECT_EQ(TextOf("normalGameTitlePanel/txt_TwentyNumber"), "x 1");
}

TEST_F(TitleBarTest, TheTopNumberFliesToTheIconOfTheBarInUse) {
  Open();
  engine::Vec3 icon = Obj("normalGameTitlePanel/img_Twenty")->WorldPosition();
  EXPECT_FLOAT_EQ(logic->maxNumberFlyEndPos.x, icon.x);
  EXPECT_FLOAT_EQ(logic->maxNumberFlyEndPos.y, icon.y);
  // Above the board: the icon must not sit on a cell.
  EXPECT_GT(icon.y, 520 + 90);

  Challenge(GameTargetType::NumberTarget, 21, 2, 0);
  // Makes StartGame begin a new round with the target just written; with true the record would
  // count as a round to be resumed.
  pd().isInGaming = false;
  // The start has to work out the end position again, now from the icon of the other bar, since
  // the first one was taken from the classic bar.
  logic->StartGame();
  icon = Obj("dailyChallengeTitlePanel/img_CurTargetNumber")->WorldPosition();
  EXPECT_FLOAT_EQ(logic->maxNumberFlyEndPos.x, icon.x);
  EXPECT_FLOAT_EQ(logic->maxNumberFlyEndPos.y, icon.y);
}

TEST_F(TitleBarTest, TheChallengeBarShowsTheTargetAndForATimeLimitTheClock) {
  struct Case {
    GameTargetType type;
    int number, count;
    float seconds;
    bool timed;
    const char* minutes;
    const char* shown;
  };
  // The clock text is whole minutes with the rest dropped: 90 seconds give 1 and 150.5 give 2,
  // while the countdown shows the full limit in seconds. The last two cases carry 120 seconds as
  // well, to show that the target type and not the time decides whether the clock appears.
  const Case cases[] = {
      {GameTargetType::TimeLimitedTarget, 21, 2, 90, true, "1", "90"},
      {GameTargetType::TimeLimitedTarget, 22, 1, 300, true, "5", "300"},
      {GameTargetType::TimeLimitedTarget, 20, 3, 150.5f, true, "2", "150.5"},
      {GameTargetType::NumberTarget, 23, 4, 120, false, nullptr, nullptr},
      {GameTargetType::SurvivalTarget, 19, 1, 120, false, nullptr, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("target " + std::to_string(c.number) + " x" + std::to_string(c.count));
    if (!logic) Open();
    Challenge(c.type, c.number, c.count, c.seconds);
    pd().isInGaming = false;
    // The bar as the round start fills it, before the first running frame.
    logic->PrepareGameTarget();
    logic->InitUI();
    EXPECT_TRUE(Active("dailyChallengeTitlePanel"));
    EXPECT_FALSE(Active("normalGameTitlePanel"));
    const std::string sprite = "NormalNumber/Number" + std::to_string(c.number);
    EXPECT_EQ(SpriteOf("dailyChallengeTitlePanel/img_TargetNumber"), sprite);
    EXPECT_EQ(SpriteOf("dailyChallengeTitlePanel/img_CurTargetNumber"), sprite);
    EXPECT_EQ(TextOf("dailyChallengeTitlePanel/txt_TargetNumber"), "x " + std::to_string(c.count));
    EXPECT_EQ(TextOf("dailyChallengeTitlePanel/txt_CurTargetNumber"), "x 0");
    EXPECT_EQ(Active("dailyChallengeTitlePanel/pnl_TargetTime"), c.timed);
    EXPECT_EQ(Active("dailyChallengeTitlePanel/pnl_Target"), !c.timed);
    // The texts are null for targets without a clock, and comparing a string with a null pointer
    // is undefined, so these checks must stay inside the condition.
    if (c.timed) {
      EXPECT_EQ(TextOf("dailyChallengeTitlePanel/txt_ClockTime"), c.minutes);
      EXPECT_EQ(TextOf("dailyChallengeTitlePanel/txt_TimeCountDown"), c.shown);
    }
  }
}

TEST_F(TitleBarTest, TheFirstRunningFrameOfATimeLimitShowsTwoDecimals) {
  Challenge(GameTargetType::TimeLimitedTarget, 21, 2, 90);
  Open();
  // The first frame started the round; the clock runs from the next one.
  const float left = pd().challengeLeftTime;
  Frames(1);
  ASSERT_LT(pd().challengeLeftTime, left);
  // Compared with the formatted time left and not with a fixed text, so the check holds whatever
  // the length of a frame is.
  EXPECT_EQ(TextOf("dailyChallengeTitlePanel/txt_TimeCountDown"),
            DailyChallengeTitlePanel::FormatTimeLeft(pd().challengeLeftTime));
  Seconds(1);
  // One frame and one second off 90 leave a little under 89, hence 88 and some decimals. The
  // decimals depend on the frame length and are cut off.
  EXPECT_EQ(TextOf("dailyChallengeTitlePanel/txt_TimeCountDown").substr(0, 3), "88.");
}

TEST_F(TitleBarTest, AResumedChallengeShowsTheCountAlreadyReached) {
  Challenge(GameTargetType::NumberTarget, 21, 3, 0);
  // A running round with a tile on the board is resumed and not started anew, so the count of 2
  // must survive Open and the next one must make 3.
  pd().isInGaming = true;
  pd().curTwentyCount = 2;
  pd().blockData[0] = 5;
  Open();
  EXPECT_TRUE(Active("pnl_GameWaiting"));
  EXPECT_EQ(TextOf("dailyChallengeTitlePanel/txt_CurTargetNumber"), "x 2");
  logic->AddTwentyNumber();
  EXPECT_EQ(TextOf("dailyChallengeTitlePanel/txt_CurTargetNumber"), "x 3");
}

TEST(TimeTextTest, TimeLeftHasExactlyTwoDecimals) {
  struct Case {
    float seconds;
    const char* text;
  };
  // The text is rounded and not cut, so 59.999 becomes 60.00 and 0.004 becomes 0.00. A time below
  // zero, such as -0.25, is shown as 0.00 without a sign.
  for (const Case& c :
       {Case{89.98f, "89.98"}, Case{90, "90.00"}, Case{0, "0.00"}, Case{1.5f, "1.50"}, Case{59.999f, "60.00"},
        Case{0.004f, "0.00"}, Case{-0.25f, "0.00"}, Case{299.5f, "299.50"}}) {
    EXPECT_EQ(DailyChallengeTitlePanel::FormatTimeLeft(c.seconds), c.text) << c.seconds;
  }
}

TEST(TimeTextTest, TheTimeLimitIsShownAsPlainDecimalText) {
  struct Case {
    float seconds;
    const char* text;
  };
  // No padding zeros and no float noise: 90 stays 90, and 0.1f, which is not exactly one tenth in
  // binary, must still read 0.1.
  for (const Case& c : {Case{90, "90"}, Case{300, "300"}, Case{90.5f, "90.5"}, Case{0.1f, "0.1"},
                        Case{0, "0"}, Case{12.25f, "12.25"}}) {
    EXPECT_EQ(DailyChallengeTitlePanel::FormatPlain(c.seconds), c.text) << c.seconds;
  }
}

}  // namespace
}  // namespace roundstest
