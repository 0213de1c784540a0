// The continue offer: its ten-second countdown, the lives and score it shows, the video paths
// and giving up.
#include "GameScreenFixture.h"
#include "rounds/GameRewardAdCountDown.h"
#include "rounds/GameRewardAdPanel.h"

namespace roundstest {
namespace {

// The offer is read as a player sees it: the ring's fill is the share of the ten seconds still
// left, and the text is the whole number beside it. OpenContinueOffer stands in for the end of a
// round, and `fake` plays the video service whose notifications close the offer or let it run on.
class ContinueOfferTest : public GameScreenTest {
 protected:
  rounds::GameRewardAdPanel* Offer() { return Comp<rounds::GameRewardAdPanel>("pnl_RewardAd"); }
  float Ring() { return FillOf("pnl_RewardAd/img_RoundCountDown"); }
  std::string Number() { return TextOf("pnl_RewardAd/txt_TimeCountDown"); }
};

TEST_F(ContinueOfferTest, CountsDownTenSecondsThenWaitsForTheChoice) {
  Open();
  OpenContinueOffer();
  ASSERT_TRUE(Active("pnl_RewardAd"));
  EXPECT_TRUE(Active("pnl_PopupMask"));
  EXPECT_EQ(rec.music, std::vector<std::string>{"countDown"});
  EXPECT_EQ(Number(), "10");
  EXPECT_GT(Ring(), 0.99f);

  // The waits add up to 4, 9 and 10.1 s, so the ring stands at 0.6, 0.1 and 0 while the number
  // goes 6, 1, 0.
  Seconds(4);
  EXPECT_NEAR(Ring(), 0.6f, 0.01f);
  EXPECT_EQ(Number(), "6");
  Seconds(5);
  EXPECT_NEAR(Ring(), 0.1f, 0.01f);
  EXPECT_EQ(Number(), "1");
  Seconds(1.1f);
  EXPECT_FLOAT_EQ(Ring(), 0.0f);
  EXPECT_EQ(Number(), "0");

  // Reaching zero does not close the offer or end the round by itself.
  Seconds(20);
  EXPECT_TRUE(Active("pnl_RewardAd"));
  EXPECT_FLOAT_EQ(Ring(), 0.0f);
  // The elapsed time stops at the full length instead of growing to about 30 s, which keeps the
  // ring at 0 and not below it.
  EXPECT_FLOAT_EQ(Offer()->curTime, rounds::GameRewardAdPanel::kCountDownSeconds);
  EXPECT_EQ(Number(), "0");
  EXPECT_FALSE(Active("pnl_Score"));
  EXPECT_TRUE(logic->isGamePaused);
}

TEST_F(ContinueOfferTest, GivingUpGreysTheBoardAndOpensTheScorePanelAfterThreeAndAHalfSeconds) {
  Open();
  pd().curScore = 37;
  pd().maxScore = 37;  // equal to the best: the plain score panel
  OpenContinueOffer();
  Seconds(11);
  const size_t soundsBefore = rec.effects.size();

  Tap("pnl_RewardAd/btn_ClickGameOver");
  EXPECT_FALSE(Active("pnl_RewardAd"));
  EXPECT_EQ(fake.bgStops, 1);
  // The button's click, then the round's end.
  ASSERT_EQ(rec.effects.size(), soundsBefore + 2);
  EXPECT_EQ(rec.effects.back(), "roundOver");
  ASSERT_NE(rec.Last("ClickGameOverButton"), nullptr);
  EXPECT_EQ(*rec.Last("ClickGameOverButton"), (Event{"analytics", "ClickGameOverButton", "CurScore", 37}));
  EXPECT_TRUE(logic->isGamePaused);

  Seconds(3.3f);
  EXPECT_FALSE(Active("GameScene/pnl_Score"));
  Seconds(0.3f);
  EXPECT_TRUE(Active("GameScene/pnl_Score"));
  EXPECT_FALSE(Active("pnl_NewScore"));
  EXPECT_EQ(TextOf("GameScene/pnl_Score/txt_Score"), "37");
}

TEST_F(ContinueOfferTest, ShowsOneLifeIconPerContinueLeftAfterThisOne) {
  struct Case {
    int left;
    bool life1, life2;
  };
  // The icons stand for the continues that remain once this one is used: 3 left shows two icons, 2
  // shows one, and 1 shows none.
  for (const Case& c : {Case{3, true, true}, Case{2, true, false}, Case{1, false, false}}) {
    SCOPED_TRACE("continues left " + std::to_string(c.left));
    if (!logic) Open();
    pd().curLeftRewardAdTimes = c.left;
    OpenContinueOffer();
    EXPECT_EQ(Active("pnl_RewardAd/img_Life1"), c.life1);
    EXPECT_EQ(Active("pnl_RewardAd/img_Life2"), c.life2);
    // Resuming and hiding undo the round end, so the next pass opens the offer anew and its icons
    // are set from the new count.
    logic->GameResumed();
    Obj("pnl_RewardAd")->SetActive(false);
    Frames(1);
  }
}

TEST_F(ContinueOfferTest, ShowsTheScoreInAClassicRoundAndTheCrownInAChallenge) {
  Open();
  pd().curScore = 512;
  OpenContinueOffer();
  EXPECT_TRUE(Active("pnl_RewardAd/pnl_Score"));
  EXPECT_FALSE(Active("pnl_RewardAd/img_Crown"));
  EXPECT_EQ(TextOf("pnl_RewardAd/pnl_Score/txt_Score"), "512");
  // The offer is hidden before the round kind changes, so the second call is a new showing, and
  // the choice between score and crown is made again.
  Obj("pnl_RewardAd")->SetActive(false);

  pd().isInChallenge = true;
  OpenContinueOffer();
  EXPECT_FALSE(Active("pnl_RewardAd/pnl_Score"));
  EXPECT_TRUE(Active("pnl_RewardAd/img_Crown"));
}

TEST_F(ContinueOfferTest, EachShowingStartsAFreshCountdown) {
  Open();
  OpenContinueOffer();
  Seconds(7);
  ASSERT_EQ(Number(), "3");
  // A completed video closes the offer; the next round end opens it again from ten.
  fake.completed.OnNext({});
  Frames(1);
  ASSERT_FALSE(Active("pnl_RewardAd"));
  OpenContinueOffer();
  EXPECT_EQ(Number(), "10");
  EXPECT_GT(Ring(), 0.99f);
  EXPECT_FALSE(Offer()->isShowingRvAd);
}

TEST_F(ContinueOfferTest, WatchWithoutAVideoOnlyLogsTheClick) {
  Open();
  rec.adReady = false;
  pd().curScore = 9;
  OpenContinueOffer();
  Seconds(2);
  Tap("btn_ClickGoOnPlaying");
  EXPECT_EQ(rec.adShows, 0);
  EXPECT_EQ(fake.bgStops, 0);
  EXPECT_FALSE(Offer()->isShowingRvAd);
  ASSERT_NE(rec.Last("ClickRvButton"), nullptr);
  EXPECT_EQ(*rec.Last("ClickRvButton"), (Event{"analytics", "ClickRvButton", "CurScore", 9}));
  // The click must not hold the countdown when no video starts, so the ring is compared with
  // itself a second later.
  const float before = Ring();
  Seconds(1);
  EXPECT_LT(Ring(), before);  // the countdown runs on
  EXPECT_TRUE(Active("pnl_RewardAd"));
}

TEST_F(ContinueOfferTest, TheCountdownHoldsWhileAVideoPlaysAndAFailedVideoGrantsNothing) {
  struct Case {
    const char* name;
    // A pointer to a member of the fake, so one loop body can send either notification; both
    // endings must behave alike.
    services::AdNotification FakePanelServices::*ending;
  };
  for (const Case& c : {Case{"closed early", &FakePanelServices::closed},
                        Case{"failed to show", &FakePanelServices::showFailed}}) {
    SCOPED_TRACE(c.name);
    if (!logic) Open();
    OpenContinueOffer();
    const int left = pd().curLeftRewardAdTimes;
    Seconds(3);
    Tap("btn_ClickGoOnPlaying");
    ASSERT_TRUE(Offer()->isShowingRvAd);
    EXPECT_EQ(rec.adShows, 1);
    EXPECT_EQ(fake.bgStops, 1);
    // Ring and number are noted after the tap. Four seconds of video must leave them as they are,
    // and once the video ends the ring shrinks from this same value.
    const float held = Ring();
    const std::string number = Number();
    Seconds(4);
    EXPECT_FLOAT_EQ(Ring(), held);
    EXPECT_EQ(Number(), number);

    (fake.*(c.ending)).OnNext({});
    EXPECT_FALSE(Offer()->isShowingRvAd);
    Seconds(1);
    EXPECT_LT(Ring(), held);
    EXPECT_TRUE(Active("pnl_RewardAd"));
    EXPECT_EQ(pd().curLeftRewardAdTimes, left);
    EXPECT_TRUE(logic->isGamePaused);
    // The looping clip stopped for the video does not start again.
    EXPECT_EQ(rec.music.size(), 1u);

    // The counts checked above are per pass (one show, one stop, one clip), so the recorders are
    // cleared and the offer closed before the second ending is tried.
    Obj("pnl_RewardAd")->SetActive(false);
    rec.music.clear();
    rec.adShows = 0;
    fake.bgStops = 0;
  }
}

TEST_F(ContinueOfferTest, ACompletedVideoClosesTheOfferAndUsesOneContinue) {
  Open();
  OpenContinueOffer();
  Tap("btn_ClickGoOnPlaying");
  ASSERT_TRUE(Offer()->isShowingRvAd);
  fake.completed.OnNext({});
  // The close follows the completion here, although a close without one grants nothing. Sent after
  // it, it must neither take the reward back nor use a second continue: the count goes from 3 to
  // 2.
  fake.closed.OnNext({});
  Frames(1);
  EXPECT_FALSE(Active("pnl_RewardAd"));
  EXPECT_FALSE(Active("pnl_PopupMask"));
  EXPECT_FALSE(logic->isGamePaused);
  EXPECT_EQ(pd().curLeftRewardAdTimes, 2);
  EXPECT_EQ(fake.bgStops, 2);  // at the request and at the reward
}

TEST_F(ContinueOfferTest, LeavesTheVideoNotificationsWhenTheScreenGoes) {
  Open();
  OpenContinueOffer();
  EXPECT_EQ(fake.completed.ObserverCount(), 1u);
  EXPECT_EQ(fake.closed.ObserverCount(), 1u);
  EXPECT_EQ(fake.showFailed.ObserverCount(), 1u);
  Obj("pnl_RewardAd")->SetActive(false);
  OpenContinueOffer();  // shown again: subscribed once only
  EXPECT_EQ(fake.completed.ObserverCount(), 1u);
  // Hiding the panel keeps its subscriptions; destroying the scene has to end them, or the
  // notifications would still hold observers of a screen that is gone. The counts are read after
  // one more frame.
  eng->Destroy(Scene());
  Frames(1);
  EXPECT_EQ(fake.completed.ObserverCount(), 0u);
  EXPECT_EQ(fake.closed.ObserverCount(), 0u);
  EXPECT_EQ(fake.showFailed.ObserverCount(), 0u);
}

TEST(CountDownNumberTest, ShowsTenDownToZeroAndStaysAtZero) {
  engine::Engine eng;
  engine::GameObject* go = eng.CreateObject("txt_TimeCountDown");
  auto* text = go->AddComponent<engine::Text>();
  auto* cd = go->AddComponent<rounds::GameRewardAdCountDown>();
  // The component finds the text on its own object without being told, so the text has to be added
  // first.
  ASSERT_EQ(cd->txt_TimeCountDown.get(), text);
  std::vector<std::string> shown;
  // Thirteen calls are two more than the eleven from 10 to 0. The first call already shows 10, so
  // the number is shown before it is lowered, and the extra calls stay at 0.
  for (int i = 0; i < 13; ++i) {
    cd->UpdateTimeCountDown();
    shown.push_back(text->text);
  }
  EXPECT_EQ(shown,
            (std::vector<std::string>{"10", "9", "8", "7", "6", "5", "4", "3", "2", "1", "0", "0", "0"}));
  // Being shown again puts the number back to 10, which is what lets a reopened offer count from
  // the top.
  go->SetActive(false);
  go->SetActive(true);
  EXPECT_EQ(cd->countDownNumber, 10);
}

}  // namespace
}  // namespace roundstest
