/*
 * Checks the challenge selection that opens over the calendar, mostly through simulated presses: a
 * day cell, the calendar's start button, then a slot's own start button. What comes out is read in
 * three places: the item widgets, the player data and the held log events. Tests of a dated screen
 * set the clock before opening it, because the calendar is initialised on the clock's day. Wins
 * likewise have to be recorded before the selection fills its items. Event lists are compared
 * exactly, so the log is reset just before the action under test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "challenges/DailyChallengeGuidePanel.h"
#include "challenges/DailyChallengeManager.h"
#include "challenges/DailyChallengeSelectPanel.h"
#include "challenges/SelectItem.h"
#include "tests/challenges/ScreenFixture.h"

namespace {

using challenges::DailyChallengeManager;
using challenges::DailyChallengeSelectPanel;
using challenges::GameTarget;
using challenges::GameTargetType;
using challenges::SelectItem;
using challengestest::CalendarScreenTest;
using Date = NexmoorFramework::TimeTool::Date;

class SelectionTest : public CalendarScreenTest {
 protected:
  // Null until OpenSelectionFor has run; Item and PressStart dereference it. The calendar panel
  // hands it out, so it is not deleted here.
  DailyChallengeSelectPanel* select = nullptr;

  // Start screen -> calendar -> a day -> start: the selection opens over the calendar.
  void OpenSelectionFor(int cell) {
    Open();
    // The argument is an index into the calendar's cell list, not a day number. In March 2021 the
    // two agree (cell 15 gives the key 20210315), but another month may need a different index.
    Click(Cell(cell));
    Click(panel->ButtonStart.get());
    select = panel->Selection();
    ASSERT_TRUE(select);
    ASSERT_TRUE(select->gameObject()->activeSelf());
  }
  SelectItem* Item(int slot) const { return select->SelectItems[slot].get(); }
  static std::string TextOf(const challenges::screen::GameObjectRef& r) {
    return r->GetComponent<engine::Text>()->text;
  }
  static int FontOf(const challenges::screen::GameObjectRef& r) {
    return r->GetComponent<engine::Text>()->fontSize;
  }
  static std::string SpriteOf(const challenges::screen::GameObjectRef& r) {
    return r->GetComponent<engine::Image>()->sprite;
  }
  // The search starts at the slot's own item because all three items contain a button of this
  // name.
  void PressStart(int slot) { Click(Item(slot)->gameObject()->FindDeep("btn_StartChallenge")); }
  // Keeps the order of logging, so a comparison checks the sequence as well as the names; Held
  // only counts one name.
  std::vector<std::string> HeldNames() const {
    std::vector<std::string> out;
    for (auto& e : frame::LogManager::HeldEvents()) out.push_back(e.name);
    return out;
  }
};

TEST_F(SelectionTest, TheItemsAreLaidOutInSlotOrderAndNamedForTheDriver) {
  SetNow(2021, 3, 15);
  OpenSelectionFor(15);
  for (int slot = 0; slot < 3; ++slot) {
    ASSERT_TRUE(Item(slot));
    EXPECT_EQ(Item(slot)->gameObject()->name, "SelectItem" + std::to_string(slot));
    EXPECT_TRUE(Item(slot)->gameObject()->FindDeep("btn_StartChallenge"));
  }
}

TEST_F(SelectionTest, FifteenthOfMarch2021ShowsItsThreeChallenges) {
  SetNow(2021, 3, 15);
  OpenSelectionFor(15);
  struct Expect {
    const char* desc;
    const char* icon;
    bool timeShown;
    const char* minutes;
    GameTargetType type;
    int index;
  } expected[] = {
      {"gain 21x1", "DailyChallenge/Select/dc_target_2lines", false, "", GameTargetType::UpMoreRowsOneTime,
       17},
      {"gain 21x1", "DailyChallenge/Select/dc_target_3min", true, "3", GameTargetType::TimeLimitedTarget, 8},
      {"? ? ?", "DailyChallenge/Select/dc_target_devil", false, "", GameTargetType::SurvivalTarget, 12}};
  for (int slot = 0; slot < 3; ++slot) {
    SCOPED_TRACE(slot);
    SelectItem* item = Item(slot);
    const Expect& e = expected[slot];
    ASSERT_TRUE(item->mGameTarget);
    EXPECT_EQ(item->mGameTarget->targetType, e.type);
    EXPECT_EQ(item->mGameTarget->index, e.index);
    EXPECT_EQ(item->mGameTarget->diffculty, slot);
    EXPECT_EQ(item->mGameTarget->dateKey, "20210315");
    EXPECT_EQ(item->itemIndex, slot);
    EXPECT_EQ(TextOf(item->TextDCDesc), e.desc);
    EXPECT_EQ(SpriteOf(item->ImageDCIcon), e.icon);
    EXPECT_EQ(item->ImageDCIcon->localScale.x, 1.0f);
    EXPECT_EQ(item->TextTimeLimit->activeSelf(), e.timeShown);
    // The minutes are compared only where the label is visible, so the text of a hidden label is
    // left open.
    if (e.timeShown) {
      EXPECT_EQ(TextOf(item->TextTimeLimit), e.minutes);
    }
    for (auto* t : {&item->ButtonText1, &item->ButtonText2}) {
      EXPECT_EQ(TextOf(*t), "START");
      EXPECT_EQ(FontOf(*t), 50);
    }
  }
}

TEST_F(SelectionTest, AWonChallengeReadsRestartAndItsStartLogsTheRestart) {
  SetNow(2021, 3, 15);
  // Only the date key and index are given, and they are enough to identify the win: 20210315 with
  // index 8 is slot 1's challenge, so that slot alone turns to RESTART.
  Win(Date(2021, 3, 15), 8);  // the day's normal challenge
  OpenSelectionFor(15);
  for (int slot = 0; slot < 3; ++slot) {
    bool won = slot == 1;
    EXPECT_EQ(TextOf(Item(slot)->ButtonText1), won ? "RESTART" : "START") << slot;
    EXPECT_EQ(TextOf(Item(slot)->ButtonText2), won ? "RESTART" : "START") << slot;
    EXPECT_EQ(FontOf(Item(slot)->ButtonText1), won ? 45 : 50) << slot;
  }
  // Opening the selection for the first time logs FirstShowGameTarget, which would otherwise
  // precede the two expected names.
  frame::LogManager::Reset();
  PressStart(1);
  // The first name depends on the slot counted from 1 and on the earlier win, so slot 1 gives
  // RestartDiff2. The second follows the kind of target and keeps its Start form even on a
  // restart.
  EXPECT_EQ(HeldNames(), (std::vector<std::string>{"RestartDiff2", "StartTimeLimitedC"}));
  // The challenge is the player's current one and the round status says challenge, not begun.
  const player::PlayerData* d = pm.GetPlayerData();
  EXPECT_EQ(d->curGameTarget.index, 8);
  EXPECT_EQ(d->curGameTarget.dateKey, "20210315");
  EXPECT_EQ(d->curGameTarget.targetType, GameTargetType::TimeLimitedTarget);
  EXPECT_TRUE(d->isInChallenge);
  EXPECT_FALSE(d->isInGaming);
  EXPECT_FALSE(select->gameObject()->activeSelf());  // the selection closes after a start
}

TEST_F(SelectionTest, StartEventsBySlotAndKind) {
  SetNow(2021, 3, 15);
  OpenSelectionFor(15);
  const char* expected[3][2] = {{"StartDiff1", "StartUpTwoLinesC"},
                                {"StartDiff2", "StartTimeLimitedC"},
                                {"StartDiff3", "StartSurvivalC"}};
  for (int slot = 0; slot < 3; ++slot) {
    frame::LogManager::Reset();
    // A start closes the selection, so slots 1 and 2 need it opened again; the day stays chosen.
    // This press comes after the reset, so the exact lists also show that reopening logs nothing.
    Click(panel->ButtonStart.get());
    PressStart(slot);
    EXPECT_EQ(HeldNames(), (std::vector<std::string>{expected[slot][0], expected[slot][1]})) << slot;
    EXPECT_EQ(pm.GetPlayerData()->curGameTarget.diffculty, slot);
  }
}

TEST_F(SelectionTest, NumberTargetsShowTheirBlockAndUnknownKindsNoIcon) {
  SetNow(2021, 3, 15);
  OpenSelectionFor(15);
  SelectItem* item = Item(0);
  GameTarget number;
  number.targetType = GameTargetType::NumberTarget;
  number.targetNumber = 23;
  number.targetCount = 1;
  item->Init(&number, 0, nullptr);
  EXPECT_EQ(TextOf(item->TextDCDesc), "gain 23x1");
  EXPECT_EQ(SpriteOf(item->ImageDCIcon), "NormalNumber/Number23");
  // A number block is drawn at 0.85 scale. The same item is filled again below, so a scale left
  // over from this fill would show there.
  EXPECT_FLOAT_EQ(item->ImageDCIcon->localScale.x, 0.85f);
  EXPECT_FALSE(item->TextTimeLimit->activeSelf());

  // The next fill resets the scale.
  GameTarget odd;
  // A kind without an icon still gets its description from number and count: 22 and 2 read "gain
  // 22x2".
  odd.targetType = static_cast<GameTargetType>(7);
  odd.targetNumber = 22;
  odd.targetCount = 2;
  item->Init(&odd, 0, nullptr);
  EXPECT_EQ(item->ImageDCIcon->localScale.x, 1.0f);
  EXPECT_EQ(TextOf(item->TextDCDesc), "gain 22x2");
  EXPECT_EQ(SpriteOf(item->ImageDCIcon), "");
  frame::LogManager::Reset();
  item->AddStartChallengeLog();
  // Slot 0 still yields StartDiff1, while the unknown kind adds no second event.
  EXPECT_EQ(HeldNames(), std::vector<std::string>{"StartDiff1"});
}

TEST(SelectItemTimeTest, MinutesInTheirShortestForm) {
  struct {
    float seconds;
    const char* text;
  } cases[] = {{120, "2"}, {180, "3"}, {240, "4"}, {300, "5"}, {90, "1.5"}, {100, "1.6666666"}};
  for (auto c : cases) EXPECT_EQ(SelectItem::MinutesText(c.seconds), c.text) << c.seconds;
}

TEST_F(SelectionTest, ClosingTheSelectionLeavesTheCalendarOpen) {
  SetNow(2021, 3, 15);
  OpenSelectionFor(9);
  Click(select->gameObject()->FindDeep("btn_ClosePanel"));
  EXPECT_FALSE(select->gameObject()->activeSelf());
  EXPECT_TRUE(panel->gameObject()->activeSelf());
  EXPECT_EQ(pm.GetPlayerData()->isInChallenge, false);
}

TEST_F(SelectionTest, FirstShowGameTargetIsLoggedTheFirstTimeTheSelectionIsShown) {
  SetNow(2021, 3, 15);
  Open();
  // Extra frames give the hidden selection time to run, so a log tied to creation instead of
  // showing would be caught.
  Frames(3);
  EXPECT_EQ(Held("FirstShowGameTarget"), 0);  // created hidden with the calendar
  Click(Cell(15));
  Click(panel->ButtonStart.get());
  EXPECT_EQ(Held("FirstShowGameTarget"), 1);
  EXPECT_FALSE(pm.GetPlayerData()->isFirstShowGameTarget);
  Click(panel->Selection()->gameObject()->FindDeep("btn_ClosePanel"));
  Click(panel->ButtonStart.get());
  // The log is not reset between the two openings, so a count still at 1 means the second one
  // added nothing.
  EXPECT_EQ(Held("FirstShowGameTarget"), 1);
}

TEST_F(CalendarScreenTest, TheGuideLogsItsFirstShowAndItsButtonsCloseIt) {
  auto prefab = eng->resources.LoadPrefab("Prefab/UIPanel/DailyChallengeGuidePanel");
  ASSERT_TRUE(prefab);
  for (const char* button : {"btn_ClickCloseBtn", "btn_ClickGoBtn"}) {
    engine::GameObject* guide = eng->Instantiate(*prefab);
    ASSERT_TRUE(guide->GetComponent<challenges::DailyChallengeGuidePanel>());
    Frames(1);
    // Holds on both passes: the first guide logs the event and clears the player's flag, and the
    // second guide, made with the flag cleared, adds none.
    EXPECT_EQ(Held("FirstShowChallengeGuide"), 1);
    EXPECT_FALSE(pm.GetPlayerData()->isFirstShowChallengeGuide);
    Click(guide->FindDeep(button));
    EXPECT_FALSE(guide->activeSelf()) << button;
  }
}

}  // namespace
