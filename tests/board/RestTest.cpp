// Every way a block comes to rest leaves it drawn at its cell's centre: a merge into a falling or a
// held block, the end of the merge pause, a release (also of a block the tutorial locked meanwhile).
#include "BoardFixture.h"

namespace boardtest {
namespace {

class RestTest : public BoardTest {
 protected:
  static Vec3 Drawn(const Block* b) { return b->gameObject()->localPosition; }

  // Every block at rest on the board sits at its cell's centre.
  void ExpectAllAtRestAtTheirCentres() {
    for (int i = 0; i < 48; ++i) {
      Block* b = At(i);
      if (!b || b->IsTakePlaceBlock()) continue;
      EXPECT_EQ(b->blockStatus, BlockStatus::IDLE) << "cell " << i << "\n" << Picture();
      EXPECT_EQ(Drawn(b), Pos(i)) << "cell " << i << "\n" << Picture();
    }
  }
};

TEST_F(RestTest, FallingBlockMergedIntoRestsAtItsCellWhenTheCellBelowFillsDuringThePause) {
  Open({
      " 7  7  .  .  .  .",
      " .  9  .  .  .  .",
      " 3  4  .  .  .  .",
  });
  Block* falling = At(12);
  ASSERT_TRUE(falling->CheckBlockNeedDrop(false));
  Frames(2);  // 80 units on its way to cell 6
  ASSERT_EQ(falling->blockStatus, BlockStatus::DROPPING);
  ASSERT_FLOAT_EQ(Drawn(falling).y, Pos(12).y - 80);

  Block* mover = At(13);
  mover->OnPointerDown({Pos(13).x, Pos(13).y});
  mover->OnPointerDrag({Pos(12).x, Pos(12).y});
  ASSERT_EQ(Num(12), 8);
  ASSERT_EQ(At(12), falling);
  EXPECT_EQ(falling->blockStatus, BlockStatus::MERGING);
  EXPECT_EQ(Drawn(falling), Pos(12)) << "a merged block shows its merge in its own cell";

  // Within the pause the reservation under it goes and the player moves the 9 into that cell.
  Frames(4);
  ASSERT_EQ(At(6), nullptr) << Picture();
  Block* nine = At(7);
  nine->OnPointerDown({Pos(7).x, Pos(7).y});
  nine->OnPointerDrag({Pos(6).x, Pos(6).y});
  nine->OnPointerUp({Pos(6).x, Pos(6).y});
  ASSERT_EQ(At(6), nine);

  Settle();
  EXPECT_EQ(At(12), falling);
  EXPECT_EQ(Num(12), 8);
  ExpectAllAtRestAtTheirCentres();
}

TEST_F(RestTest, FallingBlockMergedIntoFallsOnWhenTheCellBelowStaysEmpty) {
  Open({
      " 7  7  .  .  .  .",
      " .  9  .  .  .  .",
      " 3  4  .  .  .  .",
  });
  Block* falling = At(12);
  ASSERT_TRUE(falling->CheckBlockNeedDrop(false));
  Frames(2);
  At(13)->OnPointerDown({Pos(13).x, Pos(13).y});
  At(13)->OnPointerDrag({Pos(12).x, Pos(12).y});
  ASSERT_EQ(falling->blockStatus, BlockStatus::MERGING);
  Settle();
  EXPECT_EQ(At(6), falling);
  EXPECT_EQ(Num(6), 8);
  ExpectAllAtRestAtTheirCentres();
}

TEST_F(RestTest, HeldBlockThatAFallingTwinLandsOnRestsAtItsCell) {
  Open({
      " 6  .  .  .  .  .",
      " 6  9  .  .  .  .",
      " 3  4  .  .  .  .",
  });
  // The upper 6 starts its fall onto the lower one, which is put at rest for it ...
  ASSERT_TRUE(At(12)->CheckBlockNeedDrop(false));
  // ... and the player picks the lower one up again and presses it against the 9.
  Block* held = At(6);
  held->OnPointerDown({Pos(6).x, Pos(6).y});
  held->OnPointerDrag({Pos(7).x, Pos(6).y + 10});
  ASSERT_EQ(held->blockStatus, BlockStatus::MOVING);
  ASSERT_NE(Drawn(held), Pos(6));

  Settle();
  ASSERT_EQ(At(6), held);
  EXPECT_EQ(Num(6), 7);
  EXPECT_EQ(At(12), nullptr);
  ExpectAllAtRestAtTheirCentres();
  // The finger lifting later changes nothing.
  held->OnPointerUp({Pos(7).x, Pos(6).y + 10});
  ExpectAllAtRestAtTheirCentres();
}

TEST_F(RestTest, HeldBlockLockedByTheTutorialIsStillLetGo) {
  Open({
      " .  .  .  .  .  .",
      " 4  .  .  .  .  .",
      " 2  1  .  .  .  .",
  });
  Block* held = At(6);
  held->OnPointerDown({Pos(6).x, Pos(6).y});
  held->OnPointerDrag({Pos(6).x + 15, Pos(6).y + 15});
  ASSERT_EQ(held->blockStatus, BlockStatus::MOVING);
  held->cantMoveForNewUser = true;  // a tutorial step locks it while it is held
  held->OnPointerDrag({Pos(6).x - 15, Pos(6).y + 15});
  EXPECT_EQ(Drawn(held), Vec3(Pos(6).x + 15, Pos(6).y + 15, 0)) << "a locked block follows no drag";
  held->OnPointerUp({Pos(6).x - 15, Pos(6).y + 15});
  ExpectAllAtRestAtTheirCentres();
  held->OnPointerDown({Pos(6).x, Pos(6).y});
  EXPECT_EQ(held->blockStatus, BlockStatus::IDLE) << "and it cannot be picked up again";
}

}  // namespace
}  // namespace boardtest
