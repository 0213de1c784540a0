// The tutorial round on the real game screen: the six moves it teaches, each step's hint, guide
// line and locks, the once-only logs, and the final tip's button that hands over to a classic round.
#include <algorithm>

#include "GameScreenFixture.h"
#include "board/Block.h"

namespace roundstest {
namespace {

using board::Block;
using board::BlockStatus;

class GuideRoundTest : public GameScreenTest {
 protected:
  void OpenTutorial() {
    pd().isNewUser = true;
    Open();
  }
  int Num(int cell) const { return At(cell) ? At(cell)->blockNumber : 0; }
  bool Locked(int cell) const { return At(cell) && At(cell)->cantMoveForNewUser; }

  // A finger drag through the cells, a few moves per cell, then the release and a settle.
  void DragThrough(std::initializer_list<int> cells) {
    auto it = cells.begin();
    Block* b = At(*it);
    ASSERT_NE(b, nullptr) << "no block in cell " << *it;
    engine::Vec3 from = Pos(*it);
    b->OnPointerDown({from.x, from.y});
    for (++it; it != cells.end(); ++it) {
      const engine::Vec3 to = Pos(*it);
      for (int s = 1; s <= 4 && b->blockStatus == BlockStatus::MOVING; ++s) {
        const float f = s / 4.0f;
        b->OnPointerDrag({from.x + (to.x - from.x) * f, from.y + (to.y - from.y) * f});
        Frames(1);
      }
      from = to;
    }
    if (b->blockStatus == BlockStatus::MOVING) b->OnPointerUp({from.x, from.y});
    Seconds(0.5f);
  }
  engine::GameObject* Hint() const { return logic->img_NewUserGuide.get(); }
};

struct StepCase {
  std::initializer_list<int> drag;  // the move that ends the previous step
  int step;                         // the step it leads to
  int hintNumber;                   // 0 = hint hidden
  int hintStartCell;
  const char* text;  // nullptr = the guide line is hidden
  std::initializer_list<int> movable;
  const char* firstLog;  // logged once when the step begins, or nullptr
};

// The play the hints show, one merge (or the step-2 move) per row.
const StepCase kSteps[] = {
    {{0, 6, 8, 2}, 2, 4, 11, "Move the number away", {11}, "FinishNewUserStep1"},
    {{11, 10, 9, 3}, 3, 3, 5, "Drag and merge the same number", {5}, nullptr},
    {{5, 11, 8, 2}, 4, 4, 2, "Drag and merge the same number", {2}, "FinishNewUserStep3"},
    {{2, 3}, 5, 5, 1, nullptr, {1}, nullptr},
    {{1, 2, 3}, 6, 6, 3, nullptr, {3}, nullptr},
    {{3, 4}, 7, 0, 0, nullptr, {4}, "FinishAllNewUserSteps"},
};

TEST_F(GuideRoundTest, FirstStartShowsTheSixBlocksTheGuideLineAndTheFirstHint) {
  OpenTutorial();
  const int numbers[12] = {2, 5, 2, 0, 6, 3, 0, 0, 0, 0, 0, 4};
  for (int i = 0; i < 48; ++i) EXPECT_EQ(Num(i), i < 12 ? numbers[i] : 0) << i;
  EXPECT_FALSE(Locked(0));
  for (int c : {1, 2, 4, 5, 11}) EXPECT_TRUE(Locked(c)) << c;
  EXPECT_EQ(logic->newUserStep, 1);
  EXPECT_TRUE(Active("pnl_GameGuide/txt_GuideText"));
  EXPECT_FALSE(Active("img_LastGuideTip"));
  EXPECT_EQ(TextOf("txt_GuideText"), "Drag and merge the same number");
  ASSERT_TRUE(Hint()->activeSelf());
  EXPECT_EQ(SpriteOf("img_NewUserGuide"), "NormalNumber/Number2");
  EXPECT_EQ(rec.Count("EnterNewUserTeach"), 2);  // analytics and the start-of-trial event
  EXPECT_NE(std::find(rec.events.begin(), rec.events.end(),
                      Event{"attribution2-trial", "EnterNewUserTeach", "trailStep", 0}),
            rec.events.end());
  EXPECT_EQ(pd().userRoundCount, 1);
  // The hint walks the drag: up from cell 0, across to column 2, down onto the other 2.
  Seconds(0.5f);
  EXPECT_NEAR(Hint()->localPosition.y, Pos(6).y, 2);
  EXPECT_NEAR(Hint()->localPosition.x, Pos(6).x, 2);
  Seconds(1.0f);
  EXPECT_NEAR(Hint()->localPosition.x, Pos(8).x, 2);
  // A locked block ignores the finger.
  At(1)->OnPointerDown({Pos(1).x, Pos(1).y});
  EXPECT_EQ(At(1)->blockStatus, BlockStatus::IDLE);
  // No row rises and the bar stays full while the tutorial runs.
  Seconds(15);
  EXPECT_FLOAT_EQ(logic->curLevelTimer, 0);
  EXPECT_FLOAT_EQ(FillOf("img_TimeProgress"), 1);
  for (Block* b : logic->newLevelBlockRef) EXPECT_EQ(b, nullptr);
}

TEST_F(GuideRoundTest, EachMoveLeadsToTheNextStepWithItsHintLineLocksAndLog) {
  OpenTutorial();
  for (const StepCase& c : kSteps) {
    SCOPED_TRACE("step " + std::to_string(c.step));
    const int logsBefore = c.firstLog ? rec.Count(c.firstLog) : 0;
    DragThrough(c.drag);
    Frames(1);
    ASSERT_EQ(logic->newUserStep, c.step);
    if (c.hintNumber) {
      EXPECT_TRUE(Hint()->activeSelf());
      EXPECT_EQ(SpriteOf("img_NewUserGuide"), "NormalNumber/Number" + std::to_string(c.hintNumber));
      // Each loop begins at the start cell again.
      logic->guideSeq.Kill();
      logic->CreateGuideAnim();
      EXPECT_NEAR(Hint()->localPosition.x, Pos(c.hintStartCell).x, 1);
      EXPECT_NEAR(Hint()->localPosition.y, Pos(c.hintStartCell).y, 1);
    } else {
      EXPECT_FALSE(Hint()->activeSelf());
    }
    if (c.text) {
      EXPECT_TRUE(Active("txt_GuideText"));
      EXPECT_EQ(TextOf("txt_GuideText"), c.text);
    } else {
      EXPECT_FALSE(Active("txt_GuideText"));
    }
    for (int cell = 0; cell < 48; ++cell) {
      if (!At(cell)) continue;
      const bool movable = std::find(c.movable.begin(), c.movable.end(), cell) != c.movable.end();
      EXPECT_EQ(Locked(cell), !movable) << "cell " << cell;
    }
    if (c.firstLog) {
      EXPECT_EQ(rec.Count(c.firstLog), logsBefore + 1);
    }
  }
  // A single 7 in cell 4, the final tip over the popup mask.
  for (int i = 0; i < 48; ++i) EXPECT_EQ(Num(i), i == 4 ? 7 : 0) << i;
  EXPECT_TRUE(Active("img_LastGuideTip"));
  EXPECT_TRUE(Active("pnl_PopupMask"));
  EXPECT_TRUE(pd().isNewUser);

  Tap("btn_NewGameStartAfterGuide");
  EXPECT_FALSE(pd().isNewUser);
  EXPECT_FALSE(Active("pnl_GameGuide"));
  EXPECT_FALSE(Active("pnl_PopupMask"));
  EXPECT_FALSE(logic->isGamePaused);
  // The row timer was set far past its interval: the first row of the classic round is already
  // on its way.
  Seconds(1);
  EXPECT_GT(Num(10), 0);
  EXPECT_EQ(Num(10), 7);  // the 7 rose a row
  int bottom = 0;
  for (int c = 0; c < 6; ++c) bottom += Num(c) > 0;
  EXPECT_EQ(bottom, 6);
}

TEST_F(GuideRoundTest, MovesThatTeachNothingLeaveTheStepAsItIs) {
  OpenTutorial();
  DragThrough({0, 6});  // up, no merge
  EXPECT_EQ(logic->newUserStep, 1);
  Seconds(1);
  EXPECT_EQ(Num(0), 2);  // it fell back
  DragThrough({0, 6, 8, 2});
  ASSERT_EQ(logic->newUserStep, 2);
  DragThrough({11, 10});  // the 4 moved, but not to cell 3
  Frames(2);
  EXPECT_EQ(logic->newUserStep, 2);
  EXPECT_EQ(Num(4), 6);
}

TEST_F(GuideRoundTest, AReplayedTutorialStartsAgainButLogsNothingOnceOnly) {
  OpenTutorial();
  for (const StepCase& c : kSteps) DragThrough(c.drag);
  ASSERT_EQ(logic->newUserStep, 7);
  Tap("btn_NewGameStartAfterGuide");
  // The start screen's how-to-play sets the flag again; a round started with 15 does not change
  // the six blocks.
  pd().isNewUser = true;
  pd().gameStartNumber = 15;
  const size_t before = rec.events.size();
  logic->StartGame();
  Frames(1);
  EXPECT_EQ(logic->newUserStep, 1);
  EXPECT_EQ(Num(0), 2);
  EXPECT_EQ(Num(11), 4);
  EXPECT_EQ(Num(10), 0);
  EXPECT_TRUE(Active("txt_GuideText"));
  EXPECT_FALSE(Active("img_LastGuideTip"));
  for (const StepCase& c : kSteps) DragThrough(c.drag);
  EXPECT_EQ(logic->newUserStep, 7);
  for (size_t i = before; i < rec.events.size(); ++i) {
    SCOPED_TRACE(rec.events[i].name);
    for (const char* once :
         {"EnterNewUserTeach", "FinishNewUserStep1", "FinishNewUserStep3", "FinishAllNewUserSteps"})
      EXPECT_NE(rec.events[i].name, once);
  }
  EXPECT_EQ(rec.Count("StartRound2"), 1);  // still a round of its own
}

}  // namespace
}  // namespace roundstest
