// Cell arithmetic, linked groups, and the board snapshot in the player record.
#include "BoardFixture.h"

namespace boardtest {
namespace {

struct IndexCase {
  float x, y;
  int cell;
};

TEST(CellIndex, PositionToCellAtEdgesAndBoundaries) {
  // Cells are 180 units on each side and cell 0 is centred at (-450, -740), so column 0 ends at x
  // = -360 and row 0 at y = -650. A point exactly on a border belongs to the higher column or row:
  // -360.0 gives cell 1, -360.1 still cell 0. The origin lies 540 units from the left border and
  // 830 from the lower one, which is column 3, row 4, cell 27.
  const IndexCase cases[] = {
      {-480, -770, 0},    {480, 550, 47},     {-360.0f, -740, 1}, {-360.1f, -740, 0},
      {-450, -650.0f, 6}, {-450, -650.1f, 0}, {450, -740, 5},     {0, 0, 3 + 4 * 6},
  };
  for (const auto& c : cases)
    EXPECT_EQ(MergeGameLogic::CalBlockIndex(Vec3(c.x, c.y, 0)), c.cell) << c.x << "," << c.y;
}

TEST(CellIndex, ColumnRowFormAndPositions) {
  // Column 6 of row 0 is 6 + 0 * 6 = 6, the first cell of row 1, so a caller that steps sideways
  // has to check the column itself. Only the final index is clamped: column 0 of row 9 would be 54
  // and becomes 47, and -1 becomes 0.
  EXPECT_EQ(MergeGameLogic::CalBlockIndex(6, 0), 6);  // no wrap check
  EXPECT_EQ(MergeGameLogic::CalBlockIndex(0, 9), 47);
  EXPECT_EQ(MergeGameLogic::CalBlockIndex(-1, 0), 0);
  EXPECT_EQ(MergeGameLogic::CalBlockPos(0), Vec3(-450, -740, 0));
  EXPECT_EQ(MergeGameLogic::CalBlockPos(5), Vec3(450, -740, 0));
  EXPECT_EQ(MergeGameLogic::CalBlockPos(47), Vec3(450, 520, 0));
  // Round trip: the centre of each of the 48 cells must map back to the same cell.
  for (int i = 0; i < 48; ++i) EXPECT_EQ(MergeGameLogic::CalBlockIndex(MergeGameLogic::CalBlockPos(i)), i);
}

class GroupTest : public BoardTest {};

TEST_F(GroupTest, BreadthFirstOrderFromTheStartCell) {
  // 4 in cell 12 linked to 3 (13), then up to 9 (18); 3 linked up to 7 (19).
  Open({
      " 9  7  .  .  .  .",
      " 4  3  .  .  .  .",
      " .  .  .  .  .  .",
      " .  .  .  .  .  .",
  });
  std::string err;
  ASSERT_TRUE(logic->BoardLink(12, 13, &err));
  ASSERT_TRUE(logic->BoardLink(12, 18, &err));
  ASSERT_TRUE(logic->BoardLink(13, 19, &err));
  auto g = logic->FindAllConnectIndexes(12);
  ASSERT_EQ(g.size(), 4);
  // Cell 19 hangs on 13, two links from the start, so it comes after both direct neighbours of 12.
  // A depth-first search would give 12, 13, 19, 18 instead.
  EXPECT_EQ(g[0], 12);
  EXPECT_EQ(g[1], 13);  // links in the order they were made: right first, then up
  EXPECT_EQ(g[2], 18);
  EXPECT_EQ(g[3], 19);
  // Links work in both directions: starting at the far end finds the same number of cells, with
  // the start cell first.
  auto g19 = logic->FindAllConnectIndexes(19);
  EXPECT_EQ(g19[0], 19);
  EXPECT_EQ(g19.size(), 4);
}

TEST_F(GroupTest, UnlinkedAndEmptyCellsAreAlone) {
  Open({" 5  6  .  .  .  ."});
  auto single = logic->FindAllConnectIndexes(0);
  ASSERT_EQ(single.size(), 1);
  EXPECT_EQ(single[0], 0);
  // An empty cell is no error; the result still holds the start cell itself.
  auto empty = logic->FindAllConnectIndexes(30);
  ASSERT_EQ(empty.size(), 1);
  EXPECT_EQ(empty[0], 30);
}

// In the saved record cell i has its number in blockData[i] and two link flags in
// blockConnectData: entry 2 * i for the link to the right and 2 * i + 1 for the link upward.
class SnapshotTest : public BoardTest {};

TEST_F(SnapshotTest, WritesNumbersLinksOnceAndTimers) {
  // Cell 3 (7) linked to cell 9 (4) above it and to cell 4 (9) on its right.
  Open({
      " .  .  .  4  .  .",
      "          |",
      " .  .  .  7- 9  .",
  });
  logic->curLevelTimer = 4.5f;
  logic->newLevelTimer = 12.2f;
  // Cleared first, so that the true value checked at the end must come from the save.
  pd().isInGaming = false;
  logic->SaveBlockToPlayerData();
  for (int i = 0; i < 48; ++i) {
    int want = i == 3 ? 7 : i == 4 ? 9 : i == 9 ? 4 : 0;
    EXPECT_EQ(pd().blockData[i], want) << "cell " << i;
  }
  // Cell 3 writes both flags, 6 for the link to cell 4 and 7 for the link to cell 9. The partners
  // store nothing for the same links, so each link appears once.
  for (int i = 0; i < 96; ++i)
    EXPECT_EQ(pd().blockConnectData[i], (i == 6 || i == 7) ? 1 : 0) << "entry " << i;
  EXPECT_FLOAT_EQ(pd().curLevelTime, 4.5f);
  EXPECT_FLOAT_EQ(pd().newLevelTime, 12.2f);
  EXPECT_TRUE(pd().isInGaming);
}

TEST_F(SnapshotTest, PlaceholderIsWrittenAsEmpty) {
  Open({
      " 5  .  .  .  .  .",
      " .  .  .  .  .  .",
  });
  ASSERT_TRUE(At(6)->CheckBlockNeedDrop(false));  // starts to fall, reserving cell 0
  ASSERT_TRUE(IsPlaceholder(0));
  logic->SaveBlockToPlayerData();
  // The falling 5 is still saved under cell 6, the cell it is leaving. Writing the reserved cell
  // as well would add a block to the restored board.
  EXPECT_EQ(pd().blockData[0], 0);
  EXPECT_EQ(pd().blockData[6], 5);
}

TEST_F(SnapshotTest, RestoreGivesTheSameBoard) {
  Open({
      " 2  .  .  4  .  .",
      " |        |",
      " 1- 3  .  7- 9  .",
  });
  logic->curLevelTimer = 3;
  logic->newLevelTimer = 11.2f;
  logic->SaveBlockToPlayerData();
  // Kept to compare with a second save at the end: saving, loading and saving again must give
  // identical data.
  const auto saved = pd().blockData;
  const auto savedLinks = pd().blockConnectData;
  std::string err;
  ASSERT_TRUE(logic->BoardClear(&err));
  // Zeroed so that the timer values checked below can only come from the record.
  logic->curLevelTimer = logic->newLevelTimer = 0;
  logic->LoadBlockFromPlayerData();
  EXPECT_EQ(Num(0), 1);
  EXPECT_EQ(Num(1), 3);
  EXPECT_EQ(Num(3), 7);
  EXPECT_EQ(Num(4), 9);
  EXPECT_EQ(Num(6), 2);
  EXPECT_EQ(Num(9), 4);
  EXPECT_TRUE(At(0)->HasConnect(1) && At(1)->HasConnect(0));
  EXPECT_TRUE(At(0)->HasConnect(6) && At(6)->HasConnect(0));
  EXPECT_TRUE(At(3)->HasConnect(4) && At(4)->HasConnect(3));
  EXPECT_TRUE(At(3)->HasConnect(9) && At(9)->HasConnect(3));
  EXPECT_FALSE(At(1)->HasConnect(7));
  EXPECT_FLOAT_EQ(logic->curLevelTimer, 3);
  EXPECT_FLOAT_EQ(logic->newLevelTimer, 11.2f);
  // A restored block must also know its own cell; empty cells compare i with itself and pass.
  for (int i = 0; i < 48; ++i) EXPECT_EQ(At(i) ? At(i)->blockIndex : i, i);
  logic->SaveBlockToPlayerData();
  EXPECT_EQ(pd().blockData, saved);
  EXPECT_EQ(pd().blockConnectData, savedLinks);
}

TEST_F(SnapshotTest, DamagedFlagsAreToleratedAsWritten) {
  OpenScreen();
  std::string err;
  ASSERT_TRUE(logic->BoardClear(&err));
  pd().ClearBlockData();
  pd().blockData[5] = 3;          // column 5
  pd().blockConnectData[10] = 1;  // right-edge flag of cell 5: ignored
  pd().blockData[42] = 6;         // top row
  pd().blockConnectData[85] = 1;  // upward flag of cell 42: ignored
  pd().blockData[20] = 8;
  pd().blockConnectData[40] = 1;     // cell 20 -> 21, but 21 is empty: one-sided on 20
  pd().blockConnectData[2 * 7] = 2;  // only 1 counts as a link
  pd().blockData[7] = 4;
  // With a block in cell 8 the right neighbour of cell 7 exists, so only the flag value 2 can be
  // the reason that no link is made.
  pd().blockData[8] = 5;
  logic->LoadBlockFromPlayerData();
  EXPECT_TRUE(At(5)->connectBlockIndexes.empty());
  EXPECT_TRUE(At(42)->connectBlockIndexes.empty());
  EXPECT_EQ(At(20)->connectBlockIndexes, std::vector<int>{21});
  EXPECT_TRUE(At(20)->rightConnectSprite->activeSelf());
  EXPECT_TRUE(At(7)->connectBlockIndexes.empty());
}

TEST_F(SnapshotTest, NumbersNoBlockCanCarryAreLeftOut) {
  OpenScreen();
  std::string err;
  ASSERT_TRUE(logic->BoardClear(&err));
  pd().ClearBlockData();
  pd().blockData[0] = -3;
  pd().blockData[1] = 99;
  // Larger than the usual top number 20, yet still a number that a block can carry, so it must
  // survive loading.
  pd().blockData[2] = 24;
  logic->LoadBlockFromPlayerData();
  EXPECT_EQ(At(0), nullptr);
  EXPECT_EQ(At(1), nullptr);
  EXPECT_EQ(Num(2), 24);
}

}  // namespace
}  // namespace boardtest
