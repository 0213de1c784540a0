// The score panels after a classic round, and the rate prompt above them.
#include "GameScreenFixture.h"
#include "rounds/GameScorePanel.h"

namespace roundstest {
namespace {

// The helpers build each path from panel, so a test that assigns another prefix, as the new-best
// test does, can use the same checks on the other panel. That assignment has to come before the
// first At of the test.
class ScorePanelTest : public GameScreenTest {
 protected:
  // Plain or new-best panel, as a path prefix.
  std::string panel = "GameScene/pnl_Score";

  void ShowPlain() {
    logic->ShowGameScorePanel();
    Frames(1);
  }
  std::string At(const std::string& child) const { return panel + "/" + child; }

  // The mark and the toggle that are on, which must be the same single choice.
  int SelectedMark() const {
    // The two values work as one answer: exactly one mark on gives its number, none gives 0, and
    // two or three give -2 or -3. A comparison with 5, 10 or 15 therefore fails both for a missing
    // and for a doubled mark, and the printed value tells which it was.
    int found = 0, count = 0;
    for (int n : {5, 10, 15})
      if (Active(At("img_Number" + std::to_string(n) + "_Select"))) {
        found = n;
        ++count;
      }
    return count == 1 ? found : -count;
  }
  int ToggleOn() const {
    int found = 0, count = 0;
    // This reads the toggle's own isOn, whereas SelectedMark looks at whether the image is active.
    // The two can drift apart, so the tests compare both with the same expected number.
    for (int n : {5, 10, 15})
      if (Comp<engine::Toggle>(At("tog_Number" + std::to_string(n)))->isOn) {
        found = n;
        ++count;
      }
    return count == 1 ? found : -count;
  }
};

TEST_F(ScorePanelTest, ShowsTheRoundAndReportsItToTheLeaderboards) {
  Open();
  pd().curScore = 1234;
  pd().curDiamond = 7;
  pd().curTwentyCount = 3;
  ShowPlain();
  ASSERT_TRUE(Active(panel));
  EXPECT_EQ(TextOf(At("txt_Score")), "1234");
  EXPECT_EQ(TextOf(At("txt_Diamond")), "7");
  EXPECT_EQ(TextOf(At("txt_TwentyCount")), "x 3");
  EXPECT_TRUE(Active(At("ButtonRate")));
  using rounds::Leaderboard;
  // The whole list is compared, so the order counts, with the score before the twenties, and an
  // extra report would fail as well.
  EXPECT_EQ(fake.scores,
            (std::vector<std::pair<Leaderboard, int64_t>>{{Leaderboard::leaderboard_best_score, 1234},
                                                          {Leaderboard::leaderboard_max_twenty, 3}}));
  EXPECT_FALSE(pd().isInGaming);
  // Each showing fills and reports once more.
  Obj(panel)->SetActive(false);
  pd().curScore = 1300;
  ShowPlain();
  EXPECT_EQ(TextOf(At("txt_Score")), "1300");
  // Two reports for each of the two showings make 4, and index 2 is the score of the second
  // showing. The ASSERT keeps that read inside the list.
  ASSERT_EQ(fake.scores.size(), 4u);
  EXPECT_EQ(fake.scores[2].second, 1300);
}

TEST_F(ScorePanelTest, MarksTheStoredStartNumberAndAnyOtherValueAsFive) {
  struct Case {
    int stored, shown;
  };
  // The last three cases are a value between the choices, one below them and one above them; each
  // must appear as 5.
  for (const Case& c : {Case{5, 5}, Case{10, 10}, Case{15, 15}, Case{7, 5}, Case{0, 5}, Case{20, 5}}) {
    SCOPED_TRACE("stored " + std::to_string(c.stored));
    // Only the first case opens the screen. Later ones reuse it, which is why every pass ends by
    // hiding the panel before the next showing.
    if (!logic) Open();
    pd().gameStartNumber = c.stored;
    ShowPlain();
    EXPECT_EQ(SelectedMark(), c.shown);
    EXPECT_EQ(ToggleOn(), c.shown);
    Obj(panel)->SetActive(false);
  }
}

TEST_F(ScorePanelTest, TheStartNumberTogglesKeepExactlyOneChoice) {
  Open();
  pd().gameStartNumber = 5;
  ShowPlain();
  struct Step {
    int tap;
    int expect;
    const char* event;  // nullptr = the tap changes nothing
  };
  // Starting from 5, the taps run 10, 10, 15, 5, 5, 15. The repeated 10 and the repeated 5 hit the
  // toggle that is already on, so they must leave the choice alone and send nothing, which leaves
  // 4 events.
  const Step steps[] = {
      {10, 10, "ClickStartWith10AtScore"}, {10, 10, nullptr}, {15, 15, "ClickStartWith15AtScore"},
      {5, 5, "ClickStartWith5AtScore"},    {5, 5, nullptr},   {15, 15, "ClickStartWith15AtScore"},
  };
  int expectedEvents = 0;
  for (const Step& s : steps) {
    SCOPED_TRACE("tap " + std::to_string(s.tap));
    // Both counts are taken just before the tap, so each step is judged by what it adds and not by
    // what earlier steps left behind.
    const size_t sounds = rec.effects.size();
    const size_t events = rec.events.size();
    Tap(At("tog_Number" + std::to_string(s.tap)));
    EXPECT_EQ(pd().gameStartNumber, s.expect);
    EXPECT_EQ(SelectedMark(), s.expect);
    EXPECT_EQ(ToggleOn(), s.expect);
    if (s.event) {
      ++expectedEvents;
      ASSERT_EQ(rec.events.size(), events + 1);
      EXPECT_EQ(rec.events.back(), (Event{"analytics", s.event, "", 0}));
      EXPECT_EQ(rec.effects.size(), sounds + 1);
    } else {
      EXPECT_EQ(rec.events.size(), events);
      EXPECT_EQ(rec.effects.size(), sounds);
    }
  }
  // Summing all three names also catches an event sent for a toggle that merely went off because
  // another was chosen; the total would then exceed 4.
  EXPECT_EQ(rec.Count("ClickStartWith5AtScore") + rec.Count("ClickStartWith10AtScore") +
                rec.Count("ClickStartWith15AtScore"),
            expectedEvents);
}

TEST_F(ScorePanelTest, RetryStartsAClassicRoundWithTheChosenStartNumber) {
  Open();
  // Opening the screen may already have counted a round, so the test remembers the count here and
  // checks only that retry adds one.
  const int rounds = pd().userRoundCount;
  pd().curScore = 40;
  ShowPlain();
  Tap(At("tog_Number10"));
  Tap(At("btn_ClickRetry"));
  EXPECT_FALSE(Active(panel));
  EXPECT_FALSE(Active("pnl_PopupMask"));
  EXPECT_FALSE(logic->isGamePaused);
  EXPECT_EQ(pd().userRoundCount, rounds + 1);
  EXPECT_EQ(pd().curScore, 0);
  EXPECT_FALSE(pd().isInChallenge);
  // Last gives a pointer, so it is checked before the next line reads through it.
  ASSERT_NE(rec.Last("StartOneRound"), nullptr);
  EXPECT_EQ(*rec.Last("StartOneRound"), (Event{"analytics", "StartOneRound", "StartNumber", 10}));
}

TEST_F(ScorePanelTest, TheNewBestPanelCarriesTheSameChoicesAndButtons) {
  Open();
  panel = "pnl_NewScore";
  pd().curScore = 90;
  pd().maxScore = 90;
  logic->ShowGameNewScorePanel();
  Frames(1);
  ASSERT_TRUE(Active(panel));
  EXPECT_FALSE(Active("GameScene/pnl_Score"));
  EXPECT_EQ(TextOf(At("txt_Score")), "90");
  Tap(At("tog_Number15"));
  EXPECT_EQ(pd().gameStartNumber, 15);
  EXPECT_EQ(SelectedMark(), 15);
  Tap(At("btn_ClickRetry"));
  EXPECT_FALSE(Active(panel));
  EXPECT_EQ(rec.Last("StartOneRound")->value, 15);
}

TEST_F(ScorePanelTest, TheOtherButtons) {
  Open();
  ShowPlain();
  Tap(At("btn_ClickEmail"));
  EXPECT_EQ(fake.mails, 1);
  Tap(At("btn_ClickShare"));
  EXPECT_EQ(rec.shares, 1);
  // The count is taken after the mail and share taps, so any sound they made does not blur the
  // check on the rate button.
  const size_t sounds = rec.effects.size();
  Tap(At("ButtonRate"));
  EXPECT_EQ(fake.rates, 1);
  EXPECT_EQ(fake.logs, std::vector<std::string>{"StartPanel OnRate..."});
  EXPECT_EQ(rec.effects.size(), sounds);  // no press sound for the rate button
  EXPECT_TRUE(Active(panel));

  // The calendar comes last because it closes the score panel, and the taps before it need that
  // panel's buttons.
  Tap(At("btn_ClickDailyChallenge"));
  EXPECT_FALSE(Active(panel));
  EXPECT_EQ(rec.panels, std::vector<std::string>{"DailyChallenge"});
  EXPECT_TRUE(logic->isGamePaused);  // the calendar opens over the paused board
}

TEST_F(ScorePanelTest, HomeKeepsTheBoardPausedBehindTheMaskAndAsksForTheStartScreen) {
  Open();
  ShowPlain();
  Tap(At("btn_ClickBackHome"));
  EXPECT_EQ(fake.homes, 1);
  EXPECT_TRUE(logic->isGamePaused);
  EXPECT_TRUE(Active("pnl_PopupMask"));
}

TEST_F(ScorePanelTest, TheRatePromptOpensAboveTheScorePanelAndClosesAlone) {
  struct Case {
    const char* button;
    const char* event;
    int rates;
  };
  for (const Case& c : {Case{"pnl_RateUs/btn_ClickRateUs", "ClickRateRatePanel", 1},
                        Case{"pnl_RateUs/btn_ClickClose", "ClickCloseRatePanel", 0}}) {
    SCOPED_TRACE(c.button);
    if (!logic) Open();
    fake.rates = 0;
    // Both fields are written again in each pass, so the second button meets the same conditions
    // for the prompt as the first.
    pd().rateShowTimes = 0;
    pd().userRoundCount = 4;  // the plain panel of round 4 prompts on a fresh record
    ShowPlain();
    ASSERT_TRUE(Active("pnl_RateUs"));
    ASSERT_TRUE(Active(panel));
    const size_t sounds = rec.effects.size();
    Tap(c.button);  // reachable: nothing of the score panel covers it
    EXPECT_FALSE(Active("pnl_RateUs"));
    EXPECT_TRUE(Active(panel));
    EXPECT_EQ(fake.rates, c.rates);
    EXPECT_EQ(rec.events.back(), (Event{"analytics", c.event, "", 0}));
    EXPECT_EQ(rec.effects.size(), sounds + 1);
    Obj(panel)->SetActive(false);
  }
}

TEST_F(ScorePanelTest, TheRatePromptShieldsTheScorePanelBelowIt) {
  Open();
  pd().userRoundCount = 4;
  ShowPlain();
  ASSERT_TRUE(Active("pnl_RateUs"));
  engine::Rect r = Obj(At("btn_ClickRetry"))->WorldRect();
  engine::GameObject* hit = eng->HitTest(r.cx, r.cy);
  // Without this check a press that hits nothing would pass the comparison below, though it would
  // not show that the prompt takes the press.
  ASSERT_NE(hit, nullptr);
  EXPECT_NE(hit, Obj(At("btn_ClickRetry")));
}

}  // namespace
}  // namespace roundstest
