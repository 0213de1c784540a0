/*
 * Exercises the daily challenge calendar through its panel: how days map to cells, paging between
 * months, which days can be started, and how wins appear as crowns, counts and medals. A typical
 * test fixes the clock, records wins where it needs them, opens the panel, and then clicks cells
 * or buttons and reads back texts and sprites. The clock and the wins come before opening, because
 * the panel builds its first month from them. The win replay tests run many frames after the win
 * and watch the panel's children for flying medal copies.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "challenges/DailyChallengeManager.h"
#include "challenges/DailyChallengePanel.h"
#include "frame/EventManager.h"
#include "frame/NexmoorEvents.h"
#include "tests/challenges/ScreenFixture.h"

namespace {

using challenges::DailyChallengeManager;
using challenges::DailyChallengePanel;
using challengestest::CalendarScreenTest;
using Popup = frame::NexmoorEvents::CommonMessagePanel;
using Date = NexmoorFramework::TimeTool::Date;

// `first` is the cell of the 1st and equals its weekday counted from Sunday = 0, so a month
// starting on a Monday has its day 1 in cell 1.
struct MonthCase {
  int year, month, first, days;
  const char* title;
};

class CalendarPlacementTest : public CalendarScreenTest, public ::testing::WithParamInterface<MonthCase> {};

TEST_P(CalendarPlacementTest, DaysFillTheCellsFromTheFirstWeekday) {
  const MonthCase c = GetParam();
  // The date is later than the months in the table, so they are all past months when shown.
  SetNow(2024, 12, 31);
  Open();
  panel->ShowMonthCalendar(c.year, c.month, true);
  EXPECT_EQ(Text(panel->TextCurMonth), c.title);
  for (int i = 0; i < DailyChallengePanel::kCellCount; ++i) {
    // May 2021 has first = 6 and 31 days, so cells 6 to 36 are shown and the rest are hidden. Cell
    // 6 holds day 6 - 6 + 1 = 1 and cell 36 holds day 31.
    bool inMonth = i >= c.first && i < c.first + c.days;
    EXPECT_EQ(Cell(i)->activeSelf(), inMonth) << "cell " << i;
    if (!inMonth) continue;
    const Date& d = panel->mDateItemList[i]->GetDate();
    EXPECT_EQ(d.Year, c.year);
    EXPECT_EQ(d.Month, c.month);
    EXPECT_EQ(d.Day, i - c.first + 1) << "cell " << i;
    EXPECT_EQ(CellText(i), std::to_string(i - c.first + 1));
    EXPECT_EQ(panel->mDateItemList[i]->mIndex, i);
  }
}

// The cases cover both ends of the grid: February 2015 fills cells 0 to 27, exactly four weeks,
// while May 2021 reaches cell 36 in the sixth week.
INSTANTIATE_TEST_SUITE_P(Months, CalendarPlacementTest,
                         ::testing::Values(MonthCase{2021, 3, 1, 31, "Mar 2021"},  // Monday
                                           MonthCase{2021, 5, 6, 31, "May 2021"},  // Saturday, 31 days
                                           MonthCase{2015, 2, 0, 28, "Feb 2015"},  // Sunday, 28 days
                                           MonthCase{2020, 2, 6, 29, "Feb 2020"},  // leap February
                                           MonthCase{2020, 4, 3, 30, "Apr 2020"},
                                           MonthCase{2021, 1, 5, 31, "Jan 2021"}));

TEST_F(CalendarScreenTest, OpensOnTheCurrentMonthWithTodayAndLaterDaysMarked) {
  SetNow(2021, 3, 15);
  Open();
  EXPECT_EQ(Text(panel->TextCurMonth), "Mar 2021");
  // March 2021 starts on a Monday: day d sits in cell d.
  EXPECT_EQ(CellSprite(15), "UI/day_today");
  EXPECT_EQ(CellSprite(14), "UI/day_normal");
  EXPECT_EQ(CellSprite(1), "UI/day_normal");
  EXPECT_EQ(CellSprite(16), "UI/day_future");
  EXPECT_EQ(CellSprite(31), "UI/day_future");
  EXPECT_EQ(Text(panel->TextSelectDayInfo), "Today: 15 Mar");
  // Opening selects no cell, although the line below the calendar already describes today.
  EXPECT_EQ(panel->mSelectIndex, -1);
  for (int i = 0; i < DailyChallengePanel::kCellCount; ++i) EXPECT_FALSE(CellSelected(i)) << i;

  // Another month has no today and no later days.
  panel->ShowMonthCalendar(2021, 2, true);
  // February 2021 starts on a Monday as well, so day i is again in cell i.
  for (int i = 1; i <= 28; ++i) EXPECT_EQ(CellSprite(i), "UI/day_normal") << i;
}

// The nudge depends on the individual day and not on a range: 10 and 19 move by -4 but 11 does
// not, and 21 and 31 move by 6 while 20 and 30 stay.
TEST_F(CalendarScreenTest, DayNumbersAreNudgedOnlyForTheOffCentreDays) {
  struct {
    int day;
    bool nudged;
    float x;
  } cases[] = {{9, false, 0},  {10, true, -4}, {11, false, 0}, {19, true, -4},
               {20, false, 0}, {21, true, 6},  {31, true, 6},  {30, false, 0}};
  for (auto c : cases) {
    // 99 is none of the expected offsets, so a nudge that is reported but not written would show.
    // The value is not checked when the function returns false.
    float x = 99;
    EXPECT_EQ(DailyChallengePanel::Date(2021, 3, c.day).Day, c.day);
    EXPECT_EQ(challenges::DateItem::NumberNudge(c.day, x), c.nudged) << c.day;
    if (c.nudged) {
      EXPECT_EQ(x, c.x) << c.day;
    }
  }
}

// Collects the message popups sent on the event bus, so a test can check both that a notice was
// sent and that none was.
class NavigationTest : public CalendarScreenTest {
 protected:
  std::vector<Popup> popups;
  engine::GameObject* listener = nullptr;
  void Listen() {
    listener = eng->CreateObject("Listener");
    // The subscription is tied to the listener object, so destroying that object ends it. The
    // callback uses this fixture's list.
    frame::EventManager::Register<Popup>()
        .Subscribe([this](const Popup& p) { popups.push_back(p); })
        .AddTo(listener);
  }
  void Press(const char* button) { Click(panel->gameObject()->FindDeep(button)); }
};

TEST_F(NavigationTest, PreviousStopsAtMarch2020WithoutAMessage) {
  SetNow(2020, 6, 10);
  Open();
  Listen();
  // From June the third press reaches March 2020; the two further presses must leave the month as
  // it is and send no notice.
  const char* expected[] = {"May 2020", "Apr 2020", "Mar 2020", "Mar 2020", "Mar 2020"};
  for (const char* title : expected) {
    Press("btn_PreMonthHandler");
    EXPECT_EQ(Text(panel->TextCurMonth), title);
  }
  EXPECT_EQ(panel->mCurYear, 2020);
  EXPECT_EQ(panel->mCurMonth, 3);
  EXPECT_TRUE(popups.empty());
}

TEST_F(NavigationTest, PreviousCrossesTheYearBackwards) {
  SetNow(2021, 1, 20);
  Open();
  Press("btn_PreMonthHandler");
  EXPECT_EQ(Text(panel->TextCurMonth), "Dec 2020");
  Press("btn_NextMonthHandler");
  EXPECT_EQ(Text(panel->TextCurMonth), "Jan 2021");
}

// December is tried along with March because a step forward from it would otherwise lead into the
// next year instead of being refused.
TEST_F(NavigationTest, NextStopsAtTheCurrentMonthWithTheLatestDateNotice) {
  for (int month : {3, 12}) {
    SCOPED_TRACE(month);
    popups.clear();
    SetNow(2021, month, 15);
    Open();
    Listen();
    Press("btn_PreMonthHandler");
    // The first press returns from the previous month to the current one, which is allowed and
    // silent. The notice belongs to the second press, which would go past it.
    Press("btn_NextMonthHandler");
    EXPECT_TRUE(popups.empty());
    Press("btn_NextMonthHandler");
    EXPECT_EQ(panel->mCurYear, 2021);
    EXPECT_EQ(panel->mCurMonth, month);
    ASSERT_EQ(popups.size(), 1u);
    EXPECT_TRUE(popups[0].IsShow);
    EXPECT_EQ(popups[0].Content, "Is the latest date");
    EXPECT_EQ(popups[0].Title, "Tips");
    EXPECT_FALSE(popups[0].Callback);
    eng->Destroy(panel->gameObject());
    // If the old listener stayed subscribed, the second pass would receive its notice twice and
    // the size check would fail.
    eng->Destroy(listener);
    Frames(1);
  }
}

TEST_F(CalendarScreenTest, StartIsOffForLaterDaysOnly) {
  SetNow(2021, 3, 15);
  Open();
  // A later day comes first, so the start button is switched off and has to come back on for day
  // 9. Today itself can be played. The day is written with two digits, as in "09 Mar".
  struct {
    int cell;
    bool enabled;
    const char* text;
  } cases[] = {{20, false, "20 Mar"},
               {9, true, "09 Mar"},
               {15, true, "Today: 15 Mar"},
               {16, false, "16 Mar"},
               {1, true, "01 Mar"}};
  for (auto c : cases) {
    Click(Cell(c.cell));
    EXPECT_EQ(panel->mSelectIndex, c.cell);
    EXPECT_EQ(panel->StartEnabled(), c.enabled) << c.cell;
    EXPECT_EQ(Text(panel->TextSelectDayInfo), c.text);
    // Selecting a cell must also clear the previous one, so the whole grid is checked and not just
    // the clicked cell.
    for (int i = 0; i < DailyChallengePanel::kCellCount; ++i) EXPECT_EQ(CellSelected(i), i == c.cell) << i;
  }
  // A past month's day, selected after paging back, can be played.
  Click(panel->gameObject()->FindDeep("btn_PreMonthHandler"));
  Click(Cell(28));  // February 2021 starts on a Monday
  EXPECT_TRUE(panel->StartEnabled());
  EXPECT_EQ(Text(panel->TextSelectDayInfo), "28 Feb");
}

TEST_F(CalendarScreenTest, StoredWinsShowCrownsCountsAndProgress) {
  SetNow(2021, 3, 15);
  Win(Date(2021, 3, 2), 4);
  Win(Date(2021, 3, 2), 8);  // a second win on the same day counts the day once
  Win(Date(2021, 3, 15), 17);
  Win(Date(2021, 2, 27), 3);  // another month
  // As at the next start: the results come back from the store.
  DailyChallengeManager::Instance()->ResetForNewRun();
  DailyChallengeManager::Instance()->Load();
  Open();
  for (int day = 1; day <= 31; ++day) {
    bool crowned = day == 2 || day == 15;
    EXPECT_EQ(CellCrown(day), crowned) << day;
    // The crown takes the place of the day number, so one of the two is visible in a shown cell.
    EXPECT_EQ(CellNumberShown(day), !crowned) << day;
  }
  EXPECT_EQ(Text(panel->TextMonthCrownNum), ": 2");
  // Progress is the number of crowned days over the length of the month, 2 of 31, not a share of
  // the next medal.
  EXPECT_FLOAT_EQ(frame::ui::ImageOf(panel->ImageMedalProgress)->fillAmount, 2.0f / 31.0f);
  // Today is selected and crowned.
  EXPECT_TRUE(panel->ImageDayCrown->activeSelf());
  EXPECT_FALSE(panel->ImageDayCrownEmpty->activeSelf());
  Click(Cell(3));
  EXPECT_FALSE(panel->ImageDayCrown->activeSelf());
  EXPECT_TRUE(panel->ImageDayCrownEmpty->activeSelf());

  Click(panel->gameObject()->FindDeep("btn_PreMonthHandler"));
  EXPECT_EQ(Text(panel->TextMonthCrownNum), ": 1");
  EXPECT_TRUE(CellCrown(27));
  // Crowns belong to a full date: 2 March has one, but the cell of 2 February must not show it.
  EXPECT_FALSE(CellCrown(2));
}

// An exact third of 30 days would be 10 and two thirds would be 20, yet the thresholds are 9 and
// 19. Replacing the calculation with whole-number division would therefore move the medals of a
// 30-day month by one win.
TEST(MedalThresholdTest, ThirdsOfTheMonthInSinglePrecision) {
  struct {
    int days, third, twoThirds;
  } cases[] = {{28, 9, 18}, {29, 9, 19}, {30, 9, 19}, {31, 10, 20}};
  for (auto c : cases) {
    EXPECT_EQ(DailyChallengePanel::OneThirdThreshold(c.days), c.third) << c.days;
    EXPECT_EQ(DailyChallengePanel::TwoThirdsThreshold(c.days), c.twoThirds) << c.days;
  }
}

// The win replay on a 30-day month (April 2021, which starts on a Thursday: day d is cell d + 3).
class WinReplayTest : public CalendarScreenTest {
 protected:
  // Thursday counted from Sunday = 0, so day 12 is in cell 4 + 12 - 1 = 15.
  static constexpr int kFirst = 4;
  std::vector<std::string> flown;  // medal copies seen during the replay

  // Both ends are included, so WinDays(1, 8) gives eight crowned days.
  void WinDays(int from, int to) {
    for (int d = from; d <= to; ++d) Win(Date(2021, 4, d), 0);
  }
  // The round just won the challenge of `day` at position `index`, then the win panel opens the
  // calendar and replays the win.
  void ReplayWin(int day, int index) {
    challenges::GameTarget t;
    t.dateKey = DailyChallengeManager::GetDataKey(Date(2021, 4, day));
    t.index = index;
    // The replay takes the day from the current target's date key, so this has to be set before
    // PlayWinAnim. The win is recorded before the replay too, and the counts the tests check
    // afterwards include it.
    pm.GetPlayerData()->curGameTarget = t;
    DailyChallengeManager::Instance()->HandleChallengeWin(t);
    panel->PlayWinAnim();
    // Looks after each of the 360 frames, because a medal copy exists for part of the replay and
    // is gone at the end. A name equal to the last one noted is skipped, so a copy that flies for
    // many frames is listed once.
    for (int i = 0; i < 6 * 60; ++i) {
      Frames(1);
      for (auto& ch : panel->gameObject()->children())
        if (ch->name.find("(Clone)") != std::string::npos && (flown.empty() || flown.back() != ch->name))
          flown.push_back(ch->name);
    }
  }
  std::string MedalSprite() const { return frame::ui::ImageOf(panel->ImageMonthMedal)->sprite; }
  float MedalAlpha() const { return frame::ui::ImageOf(panel->ImageMonthMedal)->color.a; }
};

TEST_F(WinReplayTest, TheCrownFliesOntoTheDayAndTheFirstMedalFliesAtNine) {
  SetNow(2021, 4, 20);
  // Eight days are crowned and day 12 makes nine, the one-third threshold of a 30-day month, so
  // exactly the first medal has to fly.
  WinDays(1, 8);
  Open();
  std::string before = MedalSprite();
  float alphaBefore = MedalAlpha();
  ReplayWin(12, 5);
  int cell = kFirst + 12 - 1;
  EXPECT_EQ(panel->mSelectIndex, cell);  // found from the current challenge's date key
  EXPECT_TRUE(CellCrown(cell));
  EXPECT_FALSE(CellNumberShown(cell));
  EXPECT_FALSE(panel->ImageAnimCrown->activeSelf());
  EXPECT_FLOAT_EQ(frame::ui::ImageOf(panel->ImageDayCrown)->fillAmount, 1.0f);
  EXPECT_TRUE(panel->ImageDayCrown->activeSelf());
  EXPECT_EQ(Text(panel->TextMonthCrownNum), ": 9");
  EXPECT_NEAR(frame::ui::ImageOf(panel->ImageMedalProgress)->fillAmount, 9.0f / 30.0f, 1e-5);
  EXPECT_EQ(flown, std::vector<std::string>{"ImageMetal1(Clone)"});
  EXPECT_EQ(MedalSprite(), "DailyChallenge/dc_metal1");
  // Sprite and alpha are joined into one string, so a change in either is enough to show that the
  // medal looks different from before.
  EXPECT_NE(MedalSprite() + std::to_string(MedalAlpha()), before + std::to_string(alphaBefore));
  // The copy is gone once it has landed.
  for (auto& ch : panel->gameObject()->children()) EXPECT_EQ(ch->name.find("(Clone)"), std::string::npos);
}

// Day 1 is already crowned, so the win leaves the count unchanged. The medal then depends on the
// count alone: 9, 19 and 30 each fly their own medal, while 10 flies none and leaves the picture
// as it was.
TEST_F(WinReplayTest, ASecondWinOnACrownedDayFliesAgainOnlyOnAThreshold) {
  struct Case {
    int crowned;
    std::vector<std::string> flown;
    std::string medal;
  } cases[] = {{9, {"ImageMetal1(Clone)"}, "DailyChallenge/dc_metal1"},
               {10, {}, ""},
               {19, {"ImageMetal2(Clone)"}, "DailyChallenge/dc_metal2"},
               {30, {"ImageMetal3(Clone)"}, "DailyChallenge/dc_metal3"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.crowned);
    DailyChallengeManager::Instance()->ResetForNewRun();
    flown.clear();
    // On the last day of April none of the crowned days lies in the future, not even in the case
    // with 30.
    SetNow(2021, 4, 30);
    WinDays(1, c.crowned);
    Open();
    std::string initial = MedalSprite();
    float initialAlpha = MedalAlpha();
    ReplayWin(1, 9);  // day 1 already has a crown
    EXPECT_EQ(Text(panel->TextMonthCrownNum), ": " + std::to_string(c.crowned));
    EXPECT_EQ(flown, c.flown);
    if (c.medal.empty()) {
      EXPECT_EQ(MedalSprite(), initial);
      EXPECT_EQ(MedalAlpha(), initialAlpha);
    } else {
      EXPECT_EQ(MedalSprite(), c.medal);
    }
    eng->Destroy(panel->gameObject());
    Frames(1);
  }
}

TEST_F(CalendarScreenTest, FirstShowCalendarIsLoggedOnceInALifetime) {
  SetNow(2021, 3, 15);
  ASSERT_TRUE(pm.GetPlayerData()->isFirstShowCalendar);
  Open();
  EXPECT_EQ(Held("FirstShowCalendar"), 1);
  EXPECT_FALSE(pm.GetPlayerData()->isFirstShowCalendar);
  auto prefab = eng->resources.LoadPrefab("Prefab/UIPanel/DailyChallenge");
  // A second calendar is created while the first still exists. The mark is in the player data and
  // not in the panel, so the new one must not log again.
  eng->Instantiate(*prefab);
  Frames(2);
  EXPECT_EQ(Held("FirstShowCalendar"), 1);
}

TEST_F(CalendarScreenTest, ACalendarCreatedHiddenLogsOnlyWhenFirstShown) {
  SetNow(2021, 3, 15);
  auto prefab = eng->resources.LoadPrefab("Prefab/UIPanel/DailyChallenge");
  engine::GameObject* go = eng->Instantiate(*prefab);
  // Hidden before a frame has run, so creating the panel is not enough to log the event or use up
  // the first-show mark. The event has to wait until the panel becomes active.
  go->SetActive(false);
  Frames(3);
  EXPECT_EQ(Held("FirstShowCalendar"), 0);
  go->SetActive(true);
  Frames(1);
  EXPECT_EQ(Held("FirstShowCalendar"), 1);
}

}  // namespace
