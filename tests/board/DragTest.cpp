// Dragging: the cell walk of single blocks and linked groups, the 20-unit press into blocked
// cells, the drag area, and which touches a block takes.
#include "BoardFixture.h"

namespace boardtest {
namespace {

class DragTest : public BoardTest {
 protected:
  // Touch down on the block in `cell` and move the pointer to `p` (no release).
  Block* Hold(int cell, Vec3 p) {
    Block* b = At(cell);
    EXPECT_NE(b, nullptr) << "no block in cell " << cell;
    if (!b) return nullptr;
    b->OnPointerDown({Pos(cell).x, Pos(cell).y});
    b->OnPointerDrag({p.x, p.y});
    return b;
  }
  Vec3 Drawn(const Block* b) const { return b->gameObject()->localPosition; }
};

TEST_F(DragTest, SingleBlockCrossesAnEmptyRowInOneStep) {
  Open({" 4  .  .  .  .  ."});
  Block* b = Hold(0, Pos(5));
  EXPECT_EQ(b->blockIndex, 5);
  EXPECT_EQ(At(5), b);
  EXPECT_EQ(At(0), nullptr);
  EXPECT_EQ(b->blockStatus, BlockStatus::MOVING);
  EXPECT_EQ(Drawn(b), Pos(5));
}

TEST_F(DragTest, SingleBlockStopsBeforeAnotherNumberAndPressesAtMost20) {
  Open({" 4  .  .  6  .  ."});
  Block* b = Hold(0, Pos(5));
  EXPECT_EQ(b->blockIndex, 2);
  EXPECT_EQ(Num(3), 6);
  EXPECT_FLOAT_EQ(Drawn(b).x, Pos(2).x + 20);
  EXPECT_FLOAT_EQ(Drawn(b).y, Pos(2).y);
  b->OnPointerUp({Pos(5).x, Pos(5).y});
  EXPECT_EQ(b->blockStatus, BlockStatus::IDLE);
  EXPECT_EQ(Drawn(b), Pos(2));
}

TEST_F(DragTest, SingleBlockMergesIntoTheFirstEqualNumberOnItsWay) {
  Open({" 4  .  .  4  .  ."});
  Block* moving = At(0);
  Block* target = At(3);
  moving->OnPointerDown({Pos(0).x, Pos(0).y});
  moving->OnPointerDrag({Pos(5).x, Pos(5).y});
  EXPECT_EQ(At(0), nullptr);
  EXPECT_EQ(At(3), target);
  EXPECT_EQ(Num(3), 5);
  EXPECT_EQ(At(4), nullptr);
  EXPECT_EQ(At(5), nullptr);
  EXPECT_EQ(moving->blockStatus, BlockStatus::DESTORY);
}

TEST_F(DragTest, DiagonalWalkAlternatesHorizontalThenVertical) {
  // Equal numbers on the two "straight" paths (cell 2 and cell 12) are never reached: the walk
  // goes 1, 7, 8, 14.
  Open({
      " 9  .  .  .  .  .",
      " .  .  .  .  .  .",
      " 9  .  9  .  .  .",
  });
  // Cell 12 (row 2) holds a 9, and so do cells 0 (held) and 2.
  Block* b = Hold(0, Pos(14));
  EXPECT_EQ(b->blockIndex, 14) << Picture();
  EXPECT_EQ(Num(2), 9);
  EXPECT_EQ(Num(12), 9);
}

TEST_F(DragTest, DiagonalWalkMeetsAnEqualNumberOnItsPath) {
  Open({
      " .  .  .  .  .  .",
      " .  .  9  .  .  .",
      " 9  .  .  .  .  .",
  });
  Block* target = At(8);
  Hold(0, Pos(14));
  EXPECT_EQ(At(8), target);
  EXPECT_EQ(Num(8), 10);
  EXPECT_EQ(At(14), nullptr);
}

TEST_F(DragTest, WalkGoesAroundAnObstacleColumnFirstRefused) {
  Open({
      " .  .  .  .  .  .",
      " .  .  .  .  .  .",
      " 3  7  .  .  .  .",
  });
  Block* b = Hold(0, Pos(14));
  EXPECT_EQ(b->blockIndex, 14);
  EXPECT_EQ(Num(1), 7);
}

struct PressCase {
  const char* name;
  std::vector<std::string> picture;
  int cell;       // the block held
  Vec3 pointer;   // where the finger goes
  Vec3 expected;  // drawn position after the step
};

TEST_F(DragTest, PressIntoBlockingNeighbours) {
  const Vec3 c = Pos(7 + 6);  // cell 13: column 1, row 2
  const PressCase cases[] = {
      {"left blocked",
       {" .  .  .", " 6  5  .", " .  .  ."},
       13,
       Vec3(c.x - 120, c.y, 0),
       Vec3(c.x - 20, c.y, 0)},
      {"right blocked",
       {" .  .  .", " .  5  6", " .  .  ."},
       13,
       Vec3(c.x + 120, c.y, 0),
       Vec3(c.x + 20, c.y, 0)},
      {"up blocked",
       {" .  6  .", " .  5  .", " .  .  ."},
       13,
       Vec3(c.x, c.y + 150, 0),
       Vec3(c.x, c.y + 20, 0)},
      {"down blocked",
       {" .  .  .", " .  5  .", " .  6  ."},
       13,
       Vec3(c.x, c.y - 150, 0),
       Vec3(c.x, c.y - 20, 0)},
      {"free neighbours do not hold it",
       {" .  .  .", " .  5  .", " .  .  ."},
       13,
       Vec3(c.x + 60, c.y + 60, 0),
       Vec3(c.x + 60, c.y + 60, 0)},
  };
  for (const auto& pc : cases) {
    SCOPED_TRACE(pc.name);
    if (!logic) OpenScreen();
    std::vector<std::string> pic = pc.picture;
    for (auto& l : pic) l.resize(18, ' ');
    // Place the 3x3 picture at rows 3..1 (top line row 3), columns 0..2.
    std::vector<std::string> full = {pic[0], pic[1], pic[2], " .  .  .  .  .  ."};
    Layout(full);
    Block* b = At(pc.cell);
    ASSERT_NE(b, nullptr);
    ASSERT_EQ(b->blockIndex, 13);
    b->OnPointerDown({Pos(13).x, Pos(13).y});
    b->OnPointerDrag({pc.pointer.x, pc.pointer.y});
    EXPECT_EQ(b->blockIndex, 13);
    EXPECT_FLOAT_EQ(Drawn(b).x, pc.expected.x);
    EXPECT_FLOAT_EQ(Drawn(b).y, pc.expected.y);
    b->OnPointerUp({0, 0});
  }
}

TEST_F(DragTest, DiagonalNeighbourHoldsABlockHangingPastTheBand) {
  // Block 5 in cell 7 (column 1, row 1); a 6 at lower right (cell 2). Both sides free, so
  // the block may first hang 60 below its centre; moving right then is stopped at +20.
  Open({
      " .  .  .  .  .  .",
      " .  5  .  .  .  .",
      " .  .  6  .  .  .",
  });
  Block* b = At(7);
  b->OnPointerDown({Pos(7).x, Pos(7).y});
  b->OnPointerDrag({Pos(7).x, Pos(7).y - 19});  // just inside the band
  EXPECT_FLOAT_EQ(Drawn(b).y, Pos(7).y - 19);
  // Now far down and right: the cell below (1) is free, so y may go down; x is held by the
  // lower-right 6 only when the block already hangs below the band (q.y < B).
  b->OnPointerDrag({Pos(7).x + 60, Pos(7).y - 60});
  // q.y was inside the band: x free to +60 (cell 8 free); y: cell 1 free, x > R and cell 2 blocks -> y = B.
  EXPECT_EQ(b->blockIndex, 7);
  EXPECT_FLOAT_EQ(Drawn(b).x, Pos(7).x + 60);
  EXPECT_FLOAT_EQ(Drawn(b).y, Pos(7).y - 20);
}

TEST_F(DragTest, BlockHangingBelowItsBandIsHeldSidewaysByTheLowerDiagonal) {
  Open({
      " .  .  .  .  .  .",
      " .  5  .  .  .  .",
      " .  .  6  .  .  .",
  });
  Block* b = At(7);
  b->OnPointerDown({Pos(7).x, Pos(7).y});
  b->OnPointerDrag({Pos(7).x, Pos(7).y - 60});  // cell 1 below is free: it may hang 60 low
  EXPECT_FLOAT_EQ(Drawn(b).y, Pos(7).y - 60);
  // Hanging past the band, a move right is held by the 6 at the lower right (cell 2).
  b->OnPointerDrag({Pos(7).x + 60, Pos(7).y - 60});
  EXPECT_EQ(b->blockIndex, 7);
  EXPECT_FLOAT_EQ(Drawn(b).x, Pos(7).x + 20);
}

TEST_F(DragTest, ReleaseFarOutsideTheBoardIsClampedToTheDragArea) {
  Open({" 4  .  .  .  .  ."});
  Block* b = At(0);
  b->OnPointerDown({Pos(0).x, Pos(0).y});
  b->OnPointerDrag({-5000, -5000});
  EXPECT_EQ(b->blockIndex, 0);
  EXPECT_FLOAT_EQ(Drawn(b).x, -480);
  EXPECT_FLOAT_EQ(Drawn(b).y, -770);
  b->OnPointerDrag({5000, 5000});
  EXPECT_EQ(b->blockIndex, 47);
  EXPECT_FLOAT_EQ(Drawn(b).x, 480);
  EXPECT_FLOAT_EQ(Drawn(b).y, 550);
  b->OnPointerUp({5000, 5000});
  EXPECT_EQ(b->blockStatus, BlockStatus::DROPPING);  // nothing under it
}

TEST_F(DragTest, LinkedPairStopsAtTheLeftAndRightEdges) {
  Open({" .  3- 8  .  .  ."});
  Block* three = At(1);
  Block* eight = At(2);
  // Held by its right member and pulled over column 0: the left member reaches column 0 and
  // the group goes no further, so the held block stays in column 1.
  eight->OnPointerDown({Pos(2).x, Pos(2).y});
  EXPECT_EQ(three->blockStatus, BlockStatus::MOVING_CONNECT);
  eight->OnPointerDrag({-480, Pos(0).y});
  EXPECT_EQ(three->blockIndex, 0);
  EXPECT_EQ(eight->blockIndex, 1);
  eight->OnPointerUp({-480, Pos(0).y});
  EXPECT_EQ(three->blockStatus, BlockStatus::IDLE);
  // Held by its left member and pulled over column 5: it stops with the right member there.
  three->OnPointerDown({Pos(0).x, Pos(0).y});
  three->OnPointerDrag({480, Pos(0).y});
  EXPECT_EQ(three->blockIndex, 4);
  EXPECT_EQ(eight->blockIndex, 5);
  EXPECT_EQ(At(4), three);
  EXPECT_EQ(At(5), eight);
  EXPECT_EQ(three->connectBlockIndexes, std::vector<int>{5});
  EXPECT_EQ(eight->connectBlockIndexes, std::vector<int>{4});
  // Both members share one offset from their cells; the right one is held at the edge.
  EXPECT_FLOAT_EQ(Drawn(three).x - Pos(4).x, Drawn(eight).x - Pos(5).x);
  EXPECT_FLOAT_EQ(Drawn(eight).x, 480.0f);
  three->OnPointerUp({480, Pos(0).y});
  EXPECT_EQ(three->blockStatus, BlockStatus::IDLE);
  EXPECT_EQ(eight->blockStatus, BlockStatus::IDLE);
  EXPECT_EQ(Drawn(three), Pos(4));
  EXPECT_EQ(Drawn(eight), Pos(5));
}

TEST_F(DragTest, GroupNeverWrapsAroundTheSideEdges) {
  // Above the bottom row a step past column 0 would land in the row below's column 5.
  Open({
      " .  .  .  .  .  .",
      " .  3- 8  .  .  .",
      " 1  2  4  5  6  .",
  });
  // Cells 5 and 12, where a wrapping step would land, are free.
  Block* three = At(7);
  Block* eight = At(8);
  eight->OnPointerDown({Pos(8).x, Pos(8).y});
  eight->OnPointerDrag({-480, Pos(6).y});
  EXPECT_EQ(three->blockIndex, 6) << Picture();
  EXPECT_EQ(eight->blockIndex, 7);
  eight->OnPointerUp({0, 0});
  three->OnPointerDown({Pos(6).x, Pos(6).y});
  three->OnPointerDrag({480, Pos(6).y});
  EXPECT_EQ(three->blockIndex, 10);
  EXPECT_EQ(eight->blockIndex, 11);
}

TEST_F(DragTest, VerticalPairAtTheTopCannotStepUpButMovesSidewaysAndDown) {
  Open({
      " 2  .  .  .  .  .",
      " |",
      " 6  .  .  .  .  .",
      " 1  .  .  .  .  .",
      " 3  .  .  .  .  .",
      " 1  .  .  .  .  .",
      " 3  .  .  .  .  .",
      " 1  .  .  .  .  .",
      " 3  .  .  .  .  .",
  });
  // Cells 42 (2) and 36 (6); the column below keeps the pair up.
  Block* low = At(36);
  Block* high = At(42);
  ASSERT_TRUE(low->HasConnect(42));
  low->OnPointerDown({Pos(36).x, Pos(36).y});
  low->OnPointerDrag({Pos(36).x, 550});
  EXPECT_EQ(low->blockIndex, 36);
  EXPECT_EQ(high->blockIndex, 42);
  low->OnPointerDrag({Pos(37).x, Pos(36).y});
  EXPECT_EQ(low->blockIndex, 37);
  EXPECT_EQ(high->blockIndex, 43);
  low->OnPointerDrag({Pos(31).x, Pos(31).y});
  EXPECT_EQ(low->blockIndex, 31) << Picture();
  EXPECT_EQ(high->blockIndex, 37);
}

TEST_F(DragTest, GroupStepMergesWhenOneMemberMeetsItsNumberAndTheOtherAFreeCell) {
  Open({" 5- 9  .  5  .  ."});
  Block* five = At(0);
  Block* nine = At(1);
  Block* target = At(3);
  five->OnPointerDown({Pos(0).x, Pos(0).y});
  five->OnPointerDrag({Pos(5).x, Pos(5).y});
  // Shift +1 is free; shift +2 would put the 9 on the 5 in cell 3: refused, the walk ends.
  EXPECT_EQ(five->blockIndex, 1);
  EXPECT_EQ(nine->blockIndex, 2);
  EXPECT_EQ(Num(3), 5);
  five->OnPointerUp({0, 0});

  Layout({" 9- 5  .  .  5  ."});
  Block* n = At(0);
  Block* f = At(1);
  target = At(4);
  n->OnPointerDown({Pos(0).x, Pos(0).y});
  n->OnPointerDrag({Pos(5).x, Pos(5).y});
  // Shift +3: 5 (cell 1) meets the 5 in cell 4, the 9 goes to the free cell 3: a merge.
  EXPECT_EQ(At(4), target);
  EXPECT_EQ(Num(4), 6);
  EXPECT_EQ(f->blockStatus, BlockStatus::DESTORY);
  EXPECT_EQ(At(3), n);
  EXPECT_EQ(n->blockIndex, 3);
  EXPECT_TRUE(n->connectBlockIndexes.empty());
  EXPECT_TRUE(target->connectBlockIndexes.empty());
  EXPECT_EQ(n->blockStatus, BlockStatus::IDLE);  // the merge ended the drag
}

TEST_F(DragTest, TouchesAreIgnoredWhenPausedBusyOrLocked) {
  Open({" 4  .  .  .  .  ."});
  Block* b = At(0);
  logic->isGamePaused = true;
  b->OnPointerDown({Pos(0).x, Pos(0).y});
  EXPECT_EQ(b->blockStatus, BlockStatus::IDLE);
  logic->isGamePaused = false;
  for (BlockStatus s : {BlockStatus::MERGING, BlockStatus::DROPPING, BlockStatus::UPMOVING}) {
    b->blockStatus = s;
    b->OnPointerDown({Pos(0).x, Pos(0).y});
    b->OnPointerDrag({Pos(5).x, Pos(5).y});
    EXPECT_EQ(b->blockStatus, s);
    EXPECT_EQ(b->blockIndex, 0);
  }
  b->blockStatus = BlockStatus::IDLE;
  b->cantMoveForNewUser = true;
  b->OnPointerDown({Pos(0).x, Pos(0).y});
  EXPECT_EQ(b->blockStatus, BlockStatus::IDLE);
}

TEST_F(DragTest, ReleaseWhilePausedLeavesTheBlockMovingUntilPlayResumes) {
  Open({
      " 4  .  .  .  .  .",
      " 2  .  .  .  .  .",
  });
  Block* b = At(6);
  b->OnPointerDown({Pos(6).x, Pos(6).y});
  b->OnPointerDrag({Pos(8).x, Pos(8).y});
  ASSERT_EQ(b->blockIndex, 8);
  logic->isGamePaused = true;
  b->OnPointerUp({Pos(8).x, Pos(8).y});
  EXPECT_EQ(b->blockStatus, BlockStatus::MOVING);
  logic->GameResumed();
  EXPECT_EQ(Drawn(b), Pos(8));
  EXPECT_EQ(b->blockStatus, BlockStatus::DROPPING);  // nothing holds it in cell 8
  Settle();
  EXPECT_EQ(Num(2), 4);
}

TEST_F(DragTest, PointerRoutingDrivesTheSameDrag) {
  Open({" 4  .  .  6  .  ."});
  Drag(Pos(0), Pos(5));
  EXPECT_EQ(Num(2), 4);
  EXPECT_EQ(At(2)->blockStatus, BlockStatus::IDLE);
  EXPECT_EQ(At(2)->gameObject()->localPosition, Pos(2));
}

}  // namespace
}  // namespace boardtest
