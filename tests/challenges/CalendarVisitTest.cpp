// The calendar is one pooled panel that every scene state hands out again: each visit must look
// as if the screen had just been made, and one screen must agree with itself on which day is today.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "challenges/DailyChallengeManager.h"
#include "challenges/DailyChallengePanel.h"
#include "challenges/DailyChallengeSelectPanel.h"
#include "frame/EventManager.h"
#include "frame/NexmoorEvents.h"
#include "tests/challenges/ScreenFixture.h"

namespace {

using challenges::DailyChallengeManager;
using challenges::DailyChallengePanel;
using challengestest::CalendarScreenTest;
using Date = NexmoorFramework::TimeTool::Date;
using Popup = frame::NexmoorEvents::CommonMessagePanel;

class CalendarVisitTest : public CalendarScreenTest {
 protected:
  void Press(const char* button) { Click(panel->gameObject()->FindDeep(button)); }
  void ExpectFresh(const char* when) {
    std::vector<std::string> want = FreshPicture();
    std::vector<std::string> got = Picture(panel);
    EXPECT_EQ(got, want) << when << "\n" << calendarpicture::Difference(got, want);
    EXPECT_EQ(panel->mSelectIndex, -1) << when;
  }
};

// March 2021 starts on a Monday (day d is cell d), February 2021 too.
TEST_F(CalendarVisitTest, EveryNewSceneStateShowsTheCalendarAsJustMade) {
  struct Visit {
    const char* what;
    std::function<void()> play;
  } visits[] = {
      {"a later day picked: START grey", [this] { Click(Cell(20)); }},
      {"an earlier month paged to and a day picked there",
       [this] {
         Press("btn_PreMonthHandler");
         Click(Cell(10));
       }},
      {"a day picked, then paged away from it",
       [this] {
         Click(Cell(3));
         Press("btn_PreMonthHandler");
         Press("btn_PreMonthHandler");
       }},
      {"the selection opened for a picked day",
       [this] {
         Click(Cell(9));
         Press("ButtonStart");
       }},
  };
  SetNow(2021, 3, 15);
  Win(Date(2021, 3, 2), 4);
  Open();
  for (const Visit& v : visits) {
    v.play();
    EnterNewState();
    ExpectFresh(v.what);
  }
}

TEST_F(CalendarVisitTest, AWinOfAnEarlierMonthIsReplayedOnThatMonth) {
  SetNow(2021, 4, 20);
  Win(Date(2021, 3, 2), 4);
  Open();
  Click(Cell(4 + 5 - 1));  // 5 April: April 2021 starts on a Thursday
  // The round just won the challenge of 10 March.
  challenges::GameTarget t;
  t.dateKey = DailyChallengeManager::GetDataKey(Date(2021, 3, 10));
  t.index = 7;
  pm.GetPlayerData()->curGameTarget = t;
  DailyChallengeManager::Instance()->HandleChallengeWin(t);
  panel->PlayWinAnim();
  EXPECT_EQ(Text(panel->TextCurMonth), "Mar 2021") << "the replay shows the won day's month";
  EXPECT_EQ(panel->mSelectIndex, 10);
  EXPECT_FALSE(CellCrown(10)) << "the won day waits for the flying crown";
  EXPECT_TRUE(CellCrown(2)) << "the month's other crowns are its own";
  EXPECT_EQ(Text(panel->TextMonthCrownNum), ": 1");
  Run(6);
  EXPECT_TRUE(CellCrown(10));
  EXPECT_TRUE(CellCrown(2));
  for (int day = 1; day <= 31; ++day)
    if (day != 2 && day != 10) {
      EXPECT_FALSE(CellCrown(day)) << day;
    }
  EXPECT_EQ(Text(panel->TextMonthCrownNum), ": 2");
  EXPECT_NEAR(frame::ui::ImageOf(panel->ImageMedalProgress)->fillAmount, 2.0f / 31.0f, 1e-5);
  EXPECT_EQ(Text(panel->TextSelectDayInfo), "10 Mar");
  for (int i = 0; i < DailyChallengePanel::kCellCount; ++i) EXPECT_EQ(CellSelected(i), i == 10) << i;
}

// Opened a second before midnight on 31 March 2021; April starts on a Thursday.
TEST_F(CalendarVisitTest, OneScreenHasOneTodayTakenWhenItIsShown) {
  SetNowAt("2021-03-31T23:59:59");
  Open();
  std::vector<Popup> popups;
  engine::GameObject* listener = eng->CreateObject("Listener");
  frame::EventManager::Register<Popup>()
      .Subscribe([&](const Popup& p) { popups.push_back(p); })
      .AddTo(listener);
  Run(2);  // now 1 April
  Press("btn_NextMonthHandler");
  EXPECT_EQ(Text(panel->TextCurMonth), "Mar 2021") << "the screen's today is still 31 March";
  EXPECT_EQ(popups.size(), 1u);
  Press("btn_PreMonthHandler");
  Press("btn_NextMonthHandler");
  for (int day = 1; day <= 31; ++day)
    EXPECT_EQ(CellSprite(day), day == 31 ? "UI/day_today" : "UI/day_normal")
        << "31 March is today, day " << day;
  Click(Cell(31));
  EXPECT_EQ(Text(panel->TextSelectDayInfo), "Today: 31 Mar");

  // Shown again on the new day: a new today, and the calendar of that day.
  panel->gameObject()->SetActive(false);
  Frames(1);
  panel->gameObject()->SetActive(true);
  Frames(1);
  EXPECT_EQ(Text(panel->TextCurMonth), "Apr 2021");
  for (int day = 1; day <= 30; ++day)
    EXPECT_EQ(CellSprite(3 + day), day == 1 ? "UI/day_today" : "UI/day_future")
        << "1 April is today, day " << day;
  EXPECT_EQ(Text(panel->TextSelectDayInfo), "Today: 01 Apr");
  ExpectFresh("shown on a new day");
}

}  // namespace
