// Rising rows: the interval clock, the rise itself, the incoming numbers, new-row links and their
// limits, the opening boards, multi-row rises and the top-row test.
#include <algorithm>
#include <map>
#include <set>

#include "BoardFixture.h"

namespace boardtest {
namespace {

class RiseTest : public BoardTest {
 protected:
  // A slot is filled from the creation of the row until it joins the board, so one non-null entry
  // means a rise is under way.
  bool Rising() const {
    for (Block* b : logic->newLevelBlockRef)
      if (b) return true;
    return false;
  }
  // The loop takes each slot by reference so that it is nulled along with the block; a copy would
  // leave a dangling pointer for Rising and the next row.
  void ClearIncoming() {
    for (auto& b : logic->newLevelBlockRef)
      if (b) {
        b->DestoryBlock();
        b = nullptr;
      }
  }
  // Every linked group on the board, each once.
  std::vector<std::vector<int>> Groups() const {
    std::vector<std::vector<int>> out;
    std::set<int> seen;
    for (int i = 0; i < 48; ++i) {
      // Cells already collected are skipped, so a group is reported once, from its lowest cell.
      // Blocks without links form no group.
      if (!At(i) || seen.count(i) || At(i)->connectBlockIndexes.empty()) continue;
      auto g = logic->FindAllConnectIndexes(i);
      std::vector<int> v(g.begin(), g.end());
      for (int c : v) seen.insert(c);
      out.push_back(v);
    }
    return out;
  }
  // Each link is stored at both ends, hence the halving: a chain of three blocks holds 1 + 2 + 1 =
  // 4 entries and counts as 2 links.
  int LinkCount() const {
    int n = 0;
    for (int i = 0; i < 48; ++i)
      if (At(i)) n += static_cast<int>(At(i)->connectBlockIndexes.size());
    return n / 2;
  }
};

// The checks fall at 6.5 s, 12.9 s and 13.1 s, so the last two enclose the 13 s limit, and the
// clock must have restarted by the final one.
TEST_F(RiseTest, NewRoundWaitsThirteenSecondsWithAFullTimeBarAtFirst) {
  OpenScreen();
  auto* bar = logic->img_TimeProgress->GetComponent<engine::Image>();
  EXPECT_FLOAT_EQ(logic->newLevelTimer, 13.0f);
  EXPECT_NEAR(bar->fillAmount, 1.0f, 0.01f);
  Seconds(6.5f);
  EXPECT_NEAR(bar->fillAmount, 0.5f, 0.01f);
  Seconds(6.4f);
  EXPECT_FALSE(Rising());
  Seconds(0.2f);
  EXPECT_TRUE(Rising());
  EXPECT_LT(logic->curLevelTimer, 0.2f);
  // The next interval: largest number of a start-5 board is below 10.
  EXPECT_FLOAT_EQ(logic->newLevelTimer, 13.2f);
}

TEST_F(RiseTest, RiseWaitsForMovingBlocksButNotForPlaceholders) {
  const std::vector<std::string> board = {
      " .  5  .  .  .  .",
      " .  .  .  .  .  .",
      " 1  2  3  4  6  7",
  };
  Open(board);
  // The 5 starts to fall from cell 13 towards cell 7, and while it moves a requested rise must be
  // refused without creating a row.
  ASSERT_TRUE(At(13)->CheckBlockNeedDrop(false));
  EXPECT_FALSE(logic->NewLevelUpMoving());
  EXPECT_FALSE(Rising());
  Settle();
  EXPECT_EQ(Num(7), 5);
  // A placeholder whose block no longer falls: the rise neither waits to start nor to end.
  Layout(board);
  logic->refreshBlockTime = 1000;  // keep the cleanup away
  // Reserves the cell under 13 without starting a fall, so a placeholder exists while no block is
  // moving.
  logic->SetTakePlaceBlock(13);
  ASSERT_TRUE(IsPlaceholder(7));
  EXPECT_TRUE(logic->NewLevelUpMoving());
  EXPECT_TRUE(Rising());
  Seconds(0.4f);
  EXPECT_FALSE(Rising());
  EXPECT_EQ(Num(19), 5);
  EXPECT_TRUE(IsPlaceholder(13));  // it moved up with everything else
}

// Cell 0 is at the bottom left. In the drawing a dash links a block to its right neighbour and a
// bar to the one above, so the 9 starts out linked to cells 1 and 6.
TEST_F(RiseTest, EverythingMovesUpOneRowAndTheIncomingRowJoins) {
  Open({
      " .  .  .  .  .  .",
      " 4  .  .  .  .  .",
      " |",
      " 9- 8  1  2  3  5",
  });
  Block* four = At(6);
  Block* nine = At(0);
  Block* eight = At(1);
  logic->curLevelTimer = 200;
  logic->newLevelTimer = 13;
  Frames(1);
  ASSERT_TRUE(Rising());
  for (Block* b : logic->newLevelBlockRef) {
    ASSERT_NE(b, nullptr);
    // The row starts one cell below the board's bottom row. The tolerance allows for the first
    // frame, which at 600 units/s may already have moved it by 10.
    EXPECT_NEAR(b->gameObject()->localPosition.y, -920.0f, 10.01f);
    EXPECT_EQ(b->blockStatus, BlockStatus::UPMOVING);
  }
  EXPECT_EQ(four->blockStatus, BlockStatus::UPMOVING);
  // 180 units at 600 units/s: 0.3 s.
  Frames(16);
  // After 17 frames in all the row has covered at most 170 of its 180 units; the next three frames
  // take it past the end.
  EXPECT_TRUE(Rising());
  Frames(3);
  EXPECT_FALSE(Rising());
  EXPECT_EQ(At(12), four);
  EXPECT_EQ(At(6), nine);
  EXPECT_EQ(At(7), eight);
  EXPECT_EQ(nine->blockIndex, 6);
  std::vector<int> nineLinks = nine->connectBlockIndexes;
  // Sorted because only the set of links matters here, not their order in the list.
  std::sort(nineLinks.begin(), nineLinks.end());
  // Links hold cell indexes, so a rise must shift them with the blocks: 1 and 6 become 7 and 12.
  EXPECT_EQ(nineLinks, (std::vector<int>{7, 12}));
  EXPECT_EQ(four->connectBlockIndexes, std::vector<int>{6});
  for (int i = 0; i < 6; ++i) {
    ASSERT_NE(At(i), nullptr);
    EXPECT_EQ(At(i)->blockIndex, i);
    EXPECT_EQ(At(i)->blockStatus, BlockStatus::IDLE);
    EXPECT_EQ(At(i)->gameObject()->localPosition, Pos(i));
  }
  for (int i = 0; i < 48; ++i)
    if (At(i)) {
      EXPECT_EQ(At(i)->blockStatus, BlockStatus::IDLE);
    }
}

TEST_F(RiseTest, IncomingNumbersStayBelowTheLargestAndAvoidTheirNeighbours) {
  Open({
      " .  . 12  .  .  .",
      " 7  3  7  .  5  9",
  });
  std::map<int, int> seen;
  // 300 rows give 1800 draws, so a number from 1 to 11 that can be drawn at all is practically
  // certain to appear.
  for (int round = 0; round < 300; ++round) {
    logic->CreateNewLevelBlock();
    for (int i = 0; i < 6; ++i) {
      Block* b = logic->newLevelBlockRef[i];
      ASSERT_NE(b, nullptr);
      const int n = b->blockNumber;
      ++seen[n];
      EXPECT_GE(n, 1);
      EXPECT_LE(n, 11);
      // Both comparisons, with the block above and with the left neighbour, apply only in columns
      // where the bottom cell is occupied.
      if (At(i)) {
        EXPECT_NE(n, Num(i)) << "column " << i;
        if (i > 0) {
          EXPECT_NE(n, logic->newLevelBlockRef[i - 1]->blockNumber) << "column " << i;
        }
      }
      EXPECT_EQ(b->blockIndex, i);
      EXPECT_EQ(b->upMovingTargetPos, Pos(i));
    }
    ClearIncoming();
  }
  EXPECT_EQ(seen.size(), 11u);  // every number 1..11 turns up
  // Under the empty cell 3 no comparison is made, not even with the left neighbour.
  bool repeatedUnderEmpty = false;
  for (int round = 0; round < 300 && !repeatedUnderEmpty; ++round) {
    logic->CreateNewLevelBlock();
    repeatedUnderEmpty = logic->newLevelBlockRef[3]->blockNumber == logic->newLevelBlockRef[2]->blockNumber;
    ClearIncoming();
  }
  EXPECT_TRUE(repeatedUnderEmpty);
}

// Guards against an endless redraw: with 2 as the largest number only 1 is available, and above
// columns 0 and 1 it is also forbidden. The row must then accept the 1 anyway.
TEST_F(RiseTest, IncomingRowEndsEvenWhenEveryCandidateIsExcluded) {
  Open({" 1  1  .  .  .  2"});
  logic->CreateNewLevelBlock();  // only 1 can be drawn; the 1s above exclude it
  for (int i = 0; i < 6; ++i) EXPECT_EQ(logic->newLevelBlockRef[i]->blockNumber, 1);
  ClearIncoming();
  Layout({" .  .  .  .  .  ."});
  logic->CreateNewLevelBlock();  // an empty board: the row carries 1s
  for (int i = 0; i < 6; ++i) EXPECT_EQ(logic->newLevelBlockRef[i]->blockNumber, 1);
}

TEST_F(RiseTest, NoLinksBelowTenAndLinksWithinTheRulesAbove) {
  Open({" 9  .  .  .  .  ."});
  for (int i = 0; i < 30; ++i) {
    logic->CreateConnect();
    EXPECT_EQ(LinkCount(), 0);
  }
  // Link placement is random, so the limits are checked over many fresh boards. Layout each time
  // removes the links of the previous trial.
  for (int trial = 0; trial < 200; ++trial) {
    Layout({
        " 1  2  3  4  5  6",
        " 7  8  9 10 11 12",
    });
    logic->CreateConnect();
    const int links = LinkCount();
    EXPECT_GE(links, 1);
    EXPECT_LE(links, 3);
    for (auto& g : Groups()) {
      EXPECT_LE(g.size(), 2u);  // the largest number is 12
      std::set<int> nums;
      for (int c : g) nums.insert(Num(c));
      EXPECT_EQ(nums.size(), g.size());
    }
  }
}

// The third argument stands for the largest number and sets the group limit: two blocks at 12,
// three at 15, four at 17. The calls build on each other, so their order matters.
TEST_F(RiseTest, LinkRulesRefuseEqualNumbersBigGroupsAndClosedSquares) {
  Open({
      " 3  4  .  .  .  .",
      " 1  2  2  .  .  .",
  });
  EXPECT_FALSE(logic->CreateConnectWithTwoBlocks(1, 2, 20));  // 2 and 2
  EXPECT_TRUE(logic->CreateConnectWithTwoBlocks(0, 1, 12));
  EXPECT_FALSE(logic->CreateConnectWithTwoBlocks(1, 7, 12));  // a group of 3 at 12 is undone
  // A refused link must leave no trace: the older link to 0 survives, neither end keeps the new
  // one, and its sprite is hidden again.
  EXPECT_TRUE(At(1)->connectBlockIndexes == std::vector<int>{0});
  EXPECT_TRUE(At(7)->connectBlockIndexes.empty());
  EXPECT_FALSE(At(1)->upConnectSprite->activeSelf());
  EXPECT_TRUE(logic->CreateConnectWithTwoBlocks(1, 7, 15));   // 3 allowed at 15
  EXPECT_FALSE(logic->CreateConnectWithTwoBlocks(7, 6, 15));  // 4 not at 15
  EXPECT_TRUE(logic->CreateConnectWithTwoBlocks(7, 6, 17));   // 4 allowed at 17
  // All four cells already belong to the chain 0-1-7-6, so this link adds no member and is refused
  // for closing the loop, not for size.
  EXPECT_FALSE(logic->CreateConnectWithTwoBlocks(6, 0, 17));  // would close the square
  EXPECT_FALSE(At(6)->HasConnect(0));
  EXPECT_FALSE(At(0)->HasConnect(6));
  // From here the limit comes from this count: groups of four are allowed although the number
  // passed is only 5.
  pd().curTwentyCount = 1;
  Layout({
      " 3  4  .  .  .  .",
      " 1  2  5  .  .  .",
  });
  EXPECT_TRUE(logic->CreateConnectWithTwoBlocks(0, 1, 5));
  EXPECT_TRUE(logic->CreateConnectWithTwoBlocks(1, 2, 5));
  EXPECT_FALSE(logic->CreateConnectWithTwoBlocks(2, 8, 5));  // cell 8 is empty
  EXPECT_TRUE(logic->CreateConnectWithTwoBlocks(1, 7, 5));   // 4 once a top number was made
  EXPECT_FALSE(logic->CreateConnectWithTwoBlocks(0, 6, 5));  // a fifth member
}

struct IntervalCase {
  int largest;
  int twenty;
  int expected;
};

TEST_F(RiseTest, IntervalFollowsTheLargestNumberAndTheTopNumberCount) {
  // The pairs 9/10 and 14/15 sit on either side of a step. The last case shows that one top number
  // gives 10 s even on a board whose largest block is 5, which alone would give 13.
  const IntervalCase cases[] = {{9, 0, 13}, {10, 0, 12}, {14, 0, 12}, {15, 0, 11}, {19, 0, 11}, {5, 1, 10}};
  OpenScreen();
  for (const auto& c : cases) {
    std::string err;
    logic->BoardClear(&err);
    // A single block on a cleared board is certain to be the largest.
    logic->BoardPut(0, c.largest, &err);
    pd().curTwentyCount = c.twenty;
    EXPECT_EQ(logic->NextLevelTime(), c.expected) << c.largest << "/" << c.twenty;
  }
}

TEST_F(RiseTest, ChallengeRisesTwoRowsOneAfterTheOtherAtItsOwnPace) {
  pd().isInChallenge = true;
  pd().curGameTarget.targetType = challenges::GameTargetType::SurvivalTarget;
  pd().curGameTarget.targetNumber = 20;
  pd().curGameTarget.timeScale = 1.6f;
  pd().curGameTarget.upRowCount = 2;
  Open({" 1 12  .  .  .  ."});
  EXPECT_FLOAT_EQ(logic->timeScale, 1.6f);
  EXPECT_EQ(logic->upRowCount, 2);
  logic->curLevelTimer = 200;
  logic->newLevelTimer = 10;
  Frames(1);
  ASSERT_TRUE(Rising());
  // The 12 on the board gives a base of 12 s, stretched by the time scale, plus 0.2 s for each
  // rising row: 0.4 + 19.2 = 19.6.
  EXPECT_FLOAT_EQ(logic->newLevelTimer, 0.4f + 1.6f * 12.0f);
  // One row needs 0.3 s, so at 0.32 s the 12 has gone from cell 1 to 7 while the second row is
  // still moving. The next 0.4 s bring it to 13.
  Seconds(0.32f);
  // The first row is in; the second is on its way.
  EXPECT_EQ(Num(7), 12) << Picture();
  EXPECT_TRUE(Rising());
  Seconds(0.4f);
  EXPECT_FALSE(Rising());
  EXPECT_EQ(Num(13), 12);
  EXPECT_EQ(logic->curUpRowCount, 2);
}

// The 2s and 3s alternate so that nothing in the full column can merge or fall, which leaves the
// occupied top cell as the only obstacle to the rise.
TEST_F(RiseTest, FullTopRowOffersTheContinueOrEndsTheRound) {
  Open({
      " 2  .  .  .  .  .",
      " 3  .  .  .  .  .",
      " 2  .  .  .  .  .",
      " 3  .  .  .  .  .",
      " 2  .  .  .  .  .",
      " 3  .  .  .  .  .",
      " 2  .  .  .  .  .",
      " 3  .  .  .  .  .",
  });
  pd().curLeftRewardAdTimes = 1;
  EXPECT_FALSE(logic->NewLevelUpMoving());
  EXPECT_TRUE(logic->isGamePaused);
  EXPECT_TRUE(logic->pnl_RewardAd->activeSelf());
  EXPECT_TRUE(logic->pnl_PopupMask->activeSelf());
  EXPECT_EQ(rec.music, std::vector<std::string>{"countDown"});
  EXPECT_FALSE(Rising());
  // Panel and pause are reset by hand, so the same full board can be tried again with no continue
  // left. This time the blocks turn grey and no offer appears.
  logic->pnl_RewardAd->SetActive(false);
  logic->isGamePaused = false;
  pd().curLeftRewardAdTimes = 0;
  EXPECT_FALSE(logic->NewLevelUpMoving());
  EXPECT_TRUE(logic->isGamePaused);
  EXPECT_FALSE(logic->pnl_RewardAd->activeSelf());
  EXPECT_TRUE(At(0)->startShowGrayAnim);
}

TEST_F(RiseTest, OpeningBoardsByStartNumber) {
  struct Case {
    int start, blocks, maxLinks;
    size_t maxGroup;
    bool firstMerge15;
  };
  const Case cases[] = {{15, 24, 10, 3, false}, {10, 18, 6, 2, true}, {5, 12, 0, 1, true}};
  OpenScreen();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.start);
    // Opening boards are random, so each start number is dealt 20 times. The block count is exact,
    // while links and group sizes only have upper limits.
    for (int trial = 0; trial < 20; ++trial) {
      pd().gameStartNumber = c.start;
      pd().isInGaming = false;
      logic->StartGame();
      int blocks = 0;
      for (int i = 0; i < 48; ++i) {
        if (!At(i)) continue;
        ++blocks;
        EXPECT_GE(Num(i), 1);
        EXPECT_LE(Num(i), c.start);
        // Equal numbers are ruled out here only for blocks directly above one another; side by
        // side they are not checked.
        if (i >= 6 && At(i - 6)) {
          EXPECT_NE(Num(i), Num(i - 6)) << i;
        }
      }
      EXPECT_EQ(blocks, c.blocks);
      EXPECT_LE(LinkCount(), c.maxLinks);
      for (auto& g : Groups()) {
        EXPECT_LE(g.size(), c.maxGroup);
        std::set<int> nums;
        for (int cell : g) nums.insert(Num(cell));
        EXPECT_EQ(nums.size(), g.size());
        for (int cell : g)
          for (int p : At(cell)->connectBlockIndexes) {
            // Looking from the left cell is enough, since each link is also stored there. The
            // second check covers pairs such as 5 and 6, adjacent by index but not on the board.
            EXPECT_FALSE(cell % 6 == 2 && p == cell + 1) << "columns 2 and 3 are never joined";
            EXPECT_FALSE(cell % 6 == 5 && p == cell + 1) << "no wrap over the edge";
          }
      }
      // A board dealt from 15 may already hold that number, so its first-merge flag starts
      // cleared; the lower starts keep it set.
      EXPECT_EQ(pd().isFirstMerge15, c.firstMerge15);
      EXPECT_TRUE(pd().isFirstMerge20);
    }
  }
}

TEST_F(RiseTest, TutorialRoundHasNoRiseAndAStillTimeBar) {
  pd().isNewUser = true;
  OpenScreen();
  auto* bar = logic->img_TimeProgress->GetComponent<engine::Image>();
  // 20 s is well past the 13 s of a normal first interval, so a running clock would have raised a
  // row by now.
  Seconds(20);
  EXPECT_FALSE(Rising());
  EXPECT_FLOAT_EQ(bar->fillAmount, 1.0f);
  EXPECT_FLOAT_EQ(logic->curLevelTimer, 0);
}

}  // namespace
}  // namespace boardtest
