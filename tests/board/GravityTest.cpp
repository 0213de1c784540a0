// Support, falls row by row with placeholders, linked groups falling as one, merges on landing.
#include "BoardFixture.h"

namespace boardtest {
namespace {

class GravityTest : public BoardTest {
 protected:
  void Tap(int cell) {
    Block* b = At(cell);
    ASSERT_NE(b, nullptr);
    b->OnPointerDown({Pos(cell).x, Pos(cell).y});
    b->OnPointerUp({Pos(cell).x, Pos(cell).y});
  }
};

TEST_F(GravityTest, ReleasedBlockFallsRowByRowOverPlaceholders) {
  Open({
      " 5  .  .  .  .  .",
      " .  .  .  .  .  .",
      " .  .  .  .  .  .",
      " .  .  .  .  .  .",
  });
  Block* b = At(18);
  Tap(18);
  ASSERT_EQ(b->blockStatus, BlockStatus::DROPPING);
  int frames = 0;
  while (b->blockStatus != BlockStatus::IDLE && frames < 100) {
    // While it heads for the cell below, that cell is reserved.
    if (b->blockStatus == BlockStatus::DROPPING) {
      ASSERT_GT(b->blockIndex, 5);
      EXPECT_TRUE(IsPlaceholder(b->blockIndex - 6)) << "frame " << frames << "\n" << Picture();
    }
    Frames(1);
    ++frames;
  }
  EXPECT_EQ(At(0), b);
  EXPECT_EQ(b->gameObject()->localPosition, Pos(0));
  // 3 rows of 180 units at 2400 units/s: 0.225 s, 5 frames a row at 60 fps.
  EXPECT_EQ(frames, 15);
  for (int i = 1; i < 48; ++i) EXPECT_EQ(At(i), nullptr) << i;
}

TEST_F(GravityTest, PairIsHeldByOneSupportedMemberAndFallsAsOneWithout) {
  Open({
      " .  .  .  .  .  .",
      " .  2- 9  .  .  .",
      " .  4  .  .  .  .",
      " .  1  .  .  .  .",
  });
  Tap(13);
  EXPECT_EQ(At(13)->blockStatus, BlockStatus::IDLE);
  EXPECT_EQ(At(14)->blockStatus, BlockStatus::IDLE);
  Layout({
      " .  .  .  .  .  .",
      " .  2- 9  .  .  .",
      " .  .  .  .  .  .",
      " .  .  .  .  .  .",
  });
  Block* two = At(13);
  Block* nine = At(14);
  Tap(13);
  EXPECT_EQ(two->blockStatus, BlockStatus::DROPPING);
  EXPECT_EQ(nine->blockStatus, BlockStatus::DROPPING_CONNECT);
  EXPECT_TRUE(IsPlaceholder(7));
  EXPECT_TRUE(IsPlaceholder(8));
  for (int i = 0; i < 12; ++i) {
    Frames(1);
    EXPECT_FLOAT_EQ(two->gameObject()->localPosition.y, nine->gameObject()->localPosition.y);
  }
  Settle();
  EXPECT_EQ(At(1), two);
  EXPECT_EQ(At(2), nine);
  EXPECT_EQ(two->connectBlockIndexes, std::vector<int>{2});
  EXPECT_EQ(nine->connectBlockIndexes, std::vector<int>{1});
}

TEST_F(GravityTest, BlockFallsOntoItsOwnNumberAndMerges) {
  Open({
      " 6  .  .  .  .  .",
      " .  .  .  .  .  .",
      " 6  .  .  .  .  .",
  });
  Block* lower = At(0);
  pd().curScore = 0;
  Tap(12);
  Settle();
  EXPECT_EQ(At(0), lower);
  EXPECT_EQ(Num(0), 7);
  EXPECT_EQ(pd().curScore, 6);
  for (int i = 1; i < 48; ++i) EXPECT_EQ(At(i), nullptr) << i;
}

TEST_F(GravityTest, MergingBlockHoldsItsTwinUntilThePauseEnds) {
  Open({
      " .  6  .  .  .  .",
      " 5  5  .  .  .  .",
  });
  Block* upper = At(7);
  At(0)->OnPointerDown({Pos(0).x, Pos(0).y});
  At(0)->OnPointerDrag({Pos(1).x, Pos(1).y});
  ASSERT_EQ(Num(1), 6);
  ASSERT_EQ(At(1)->blockStatus, BlockStatus::MERGING);
  EXPECT_EQ(upper->blockStatus, BlockStatus::IDLE);  // held by the merging 6
  EXPECT_FALSE(logic->CheckBlockNeedDropPlus(7));
  Settle();
  EXPECT_EQ(At(7), nullptr);
  EXPECT_EQ(Num(1), 7);
}

TEST_F(GravityTest, VerticalPairFallsAndItsUpperMemberIsNoSupport) {
  Open({
      " .  .  8  .  .  .",
      "       |",
      " .  .  3  .  .  .",
      " .  .  .  .  .  .",
      " .  .  .  .  .  .",
      " .  .  .  .  .  .",
  });
  // 8 in cell 26 above 3 in cell 20, linked; cell 14 below is empty.
  Block* three = At(20);
  Block* eight = At(26);
  EXPECT_TRUE(logic->CheckBlockNeedDropPlus(20));
  Tap(20);
  Settle();
  EXPECT_EQ(At(2), three);
  EXPECT_EQ(At(8), eight);
  EXPECT_TRUE(three->HasConnect(8));
  EXPECT_TRUE(eight->HasConnect(2));
}

TEST_F(GravityTest, FallOntoAnEqualNumberEndsTheDragOfThatBlock) {
  Open({
      " 5  .  .  .  .  .",
      " 5  .  .  .  .  .",
      " 1  .  .  .  .  .",
  });
  Block* held = At(6);
  held->OnPointerDown({Pos(6).x, Pos(6).y});
  held->OnPointerDrag({Pos(6).x + 15, Pos(6).y + 10});
  ASSERT_EQ(held->blockStatus, BlockStatus::MOVING);
  ASSERT_NE(held->gameObject()->localPosition, Pos(6));
  EXPECT_TRUE(At(12)->CheckBlockNeedDrop(false));
  EXPECT_EQ(held->blockStatus, BlockStatus::IDLE);
  EXPECT_EQ(held->gameObject()->localPosition, Pos(6));
  Settle();
  EXPECT_EQ(Num(6), 6);
  EXPECT_EQ(At(12), nullptr);
}

TEST_F(GravityTest, StalePlaceholderGoesWithinAFewHundredthsOfASecond) {
  Open({
      " 4  4  .  .  .  .",
      " 2  .  .  .  .  .",
      " 1  .  .  .  .  .",
  });
  // The 4 in cell 13 hangs in the air: it starts to fall and reserves cell 7.
  ASSERT_TRUE(At(13)->CheckBlockNeedDrop(false));
  ASSERT_TRUE(IsPlaceholder(7));
  Frames(1);
  // The other 4 is dragged onto it while it falls: the falling block becomes a merging 5.
  At(12)->OnPointerDown({Pos(12).x, Pos(12).y});
  At(12)->OnPointerDrag({Pos(13).x, Pos(13).y});
  ASSERT_EQ(Num(13), 5);
  ASSERT_EQ(At(13)->blockStatus, BlockStatus::MERGING);
  EXPECT_TRUE(IsPlaceholder(7));
  Frames(4);  // 0.067 s: one cleanup period has passed
  EXPECT_EQ(At(7), nullptr) << Picture();
  // After its pause the 5 falls on, past the empty cell 7, to the bottom.
  Settle();
  EXPECT_EQ(Num(1), 5);
}

TEST_F(GravityTest, PairLandingHalfOnItsNumberMovesTheOtherHalfIntoItsReservedCell) {
  Open({
      " 6- 9  .  .  .  .",
      " 6  .  .  .  .  .",
      " 1  .  .  .  .  .",
  });
  Block* nine = At(13);
  Tap(12);  // falls as a pair: the 6 onto the 6, the 9 into the reserved cell 7
  ASSERT_TRUE(IsPlaceholder(7));
  Settle();
  EXPECT_EQ(Num(6), 7) << Picture();
  EXPECT_EQ(At(1), nine);  // moved down with the merge, then fell on by itself
  EXPECT_TRUE(nine->connectBlockIndexes.empty());
  EXPECT_EQ(nine->blockStatus, BlockStatus::IDLE);
  for (int i = 7; i < 48; ++i) EXPECT_EQ(At(i), nullptr) << i;
}

TEST_F(GravityTest, DropTargetOfTheBottomRowIsRefused) {
  Open({" 3  .  .  .  .  ."});
  EXPECT_EQ(logic->GetBlockDropTargetPos(2), Vec3(0, 0, 0));
  EXPECT_EQ(logic->GetBlockDropTargetPos(8), Pos(2));
  EXPECT_FALSE(logic->CheckBlockNeedDropPlus(0));
}

}  // namespace
}  // namespace boardtest
