// The tutorial round on the board: its six blocks and locks, the steps that merges and the step-2
// watch advance, and the switch to a classic round.
#include "BoardFixture.h"

namespace boardtest {
namespace {

class TutorialTest : public BoardTest {
 protected:
  void SetUp() override {
    BoardTest::SetUp();
    pd().isNewUser = true;
    OpenScreen();
  }
  // A drag through the given cells, one move per cell, then the release.
  void DragThrough(std::initializer_list<int> cells) {
    auto it = cells.begin();
    Block* b = At(*it);
    ASSERT_NE(b, nullptr);
    b->OnPointerDown({Pos(*it).x, Pos(*it).y});
    for (++it; it != cells.end(); ++it) {
      if (b->blockStatus != BlockStatus::MOVING) break;
      b->OnPointerDrag({Pos(*it).x, Pos(*it).y});
    }
    if (b->blockStatus == BlockStatus::MOVING) b->OnPointerUp({0, 0});
  }
  bool Locked(int cell) { return At(cell) && At(cell)->cantMoveForNewUser; }
};

TEST_F(TutorialTest, StartsWithSixBlocksAndOnlyTheFirstTwoMovable) {
  const int numbers[48] = {2, 5, 2, 0, 6, 3, 0, 0, 0, 0, 0, 4};
  for (int i = 0; i < 48; ++i) EXPECT_EQ(Num(i), numbers[i]) << i;
  EXPECT_FALSE(Locked(0));
  for (int c : {1, 2, 4, 5, 11}) EXPECT_TRUE(Locked(c)) << c;
  EXPECT_TRUE(logic->pnl_GameGuide->activeSelf());
  EXPECT_EQ(guidePanel->firstTips, 1);
  EXPECT_EQ(guidePanel->text, "Drag and merge the same number");
  EXPECT_TRUE(logic->img_NewUserGuide->activeSelf());
  EXPECT_EQ(logic->newUserStep, 1);
  EXPECT_EQ(rec.Count("EnterNewUserTeach"), 2);  // analytics and the trial event
  EXPECT_EQ(rec.events[1], (Event{"attribution2-trial", "EnterNewUserTeach", "trailStep", 0}));
  EXPECT_EQ(pd().userRoundCount, 1);
  // A locked block ignores touches.
  At(1)->OnPointerDown({Pos(1).x, Pos(1).y});
  EXPECT_EQ(At(1)->blockStatus, BlockStatus::IDLE);
}

TEST_F(TutorialTest, FirstMergeThenTheMoveOfStepTwoAdvanceTheGuide) {
  DragThrough({0, 6, 8, 2});  // over the 5 onto the other 2
  EXPECT_EQ(Num(2), 3);
  EXPECT_EQ(logic->newUserStep, 2);
  EXPECT_EQ(rec.Count("FinishNewUserStep1"), 1);
  EXPECT_FALSE(Locked(11));
  EXPECT_EQ(guidePanel->text, "Move the number away");
  Settle();
  // Moving the 4 somewhere else does not advance the step; onto cell 3 and at rest it does.
  DragThrough({11, 10});
  Settle();
  EXPECT_EQ(logic->newUserStep, 2);
  DragThrough({10, 9, 3});
  Settle();
  Frames(1);
  EXPECT_EQ(Num(3), 4);
  EXPECT_EQ(logic->newUserStep, 3);
  EXPECT_FALSE(Locked(5));
  EXPECT_TRUE(Locked(3));
  // No row rises and the bar does not move during the tutorial.
  Seconds(15);
  EXPECT_FLOAT_EQ(logic->curLevelTimer, 0);
  for (Block* b : logic->newLevelBlockRef) EXPECT_EQ(b, nullptr);
}

TEST_F(TutorialTest, FinalTipTurnsTheBoardIntoAClassicRound) {
  logic->ShowGameGuidePanel(false);
  EXPECT_EQ(guidePanel->lastTips, 1);
  EXPECT_TRUE(logic->pnl_PopupMask->activeSelf());
  logic->isGamePaused = true;
  logic->NewGameStartAfterGuide();
  EXPECT_FALSE(pd().isNewUser);
  EXPECT_FALSE(logic->isGamePaused);
  EXPECT_FALSE(logic->pnl_GameGuide->activeSelf());
  EXPECT_FALSE(logic->pnl_PopupMask->activeSelf());
  logic->newLevelTimer = 13;
  Frames(1);
  bool rising = false;
  for (Block* b : logic->newLevelBlockRef) rising = rising || b;
  EXPECT_TRUE(rising);  // the timer was set to 100: the first row comes at once
}

TEST_F(TutorialTest, ReplayedTutorialLogsNoFirstTimeEvents) {
  DragThrough({0, 6, 8, 2});
  pd().isNewUser = true;
  const size_t before = rec.events.size();
  logic->StartGame();
  DragThrough({0, 6, 8, 2});
  for (size_t i = before; i < rec.events.size(); ++i) {
    EXPECT_NE(rec.events[i].name, "EnterNewUserTeach");
    EXPECT_NE(rec.events[i].name, "FinishNewUserStep1");
  }
  EXPECT_EQ(logic->newUserStep, 2);
}

}  // namespace
}  // namespace boardtest
