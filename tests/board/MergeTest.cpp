// Merges of single blocks and groups, the score, the top number and its flight, the reach-15
// celebration, the all-different rule and the continue clearing.
#include "BoardFixture.h"
#include "board/ParticleSystem.h"

namespace boardtest {
namespace {

class MergeTest : public BoardTest {
 protected:
  // Drags the block of `from` toward `to` in one step (touch down and one move, no release).
  void Push(int from, int to) {
    // The fatal check only leaves this helper; the calling test runs on after it fails.
    Block* b = At(from);
    ASSERT_NE(b, nullptr) << "no block in " << from;
    b->OnPointerDown({Pos(from).x, Pos(from).y});
    // A touch can be refused, for instance while the block is merging, and then no drag is sent.
    // As no release follows, whatever ends the drag in these tests is the merge itself.
    if (b->blockStatus == BlockStatus::MOVING) b->OnPointerDrag({Pos(to).x, Pos(to).y});
  }
  std::vector<engine::GameObject*> ActiveBursts() {
    std::vector<engine::GameObject*> out;
    // The bursts are pooled children of emp_Particles, and active ones are still playing. rfind
    // with position 0 matches only at the start of the name. The returned pointers do not own the
    // objects.
    for (auto& ch : logic->emp_Particles->children())
      if (ch->activeSelf() && ch->name.rfind("ParticleRoot", 0) == 0) out.push_back(ch.get());
    return out;
  }
};

TEST_F(MergeTest, SevenOntoSevenMakesAnEightThatPausesThenFalls) {
  Open({
      " 7  7  .  .  .  .",
      " 3  .  .  .  .  .",
  });
  Block* target = At(7);
  Push(6, 7);
  EXPECT_EQ(At(6), nullptr);
  ASSERT_EQ(At(7), target);
  EXPECT_EQ(target->blockNumber, 8);
  EXPECT_EQ(target->blockStatus, BlockStatus::MERGING);
  EXPECT_EQ(pd().curScore, 7);
  EXPECT_EQ(normalTitle->score, 1);
  EXPECT_EQ(rec.effects, std::vector<std::string>{"merge8"});  // the clip of the number made
  EXPECT_EQ(rec.vibrations, 1);
  EXPECT_EQ(target->mBlockGo->GetComponent<engine::Image>()->sprite, "NormalNumber/Number8");
  Frames(6);  // 0.1 s: still pausing
  EXPECT_EQ(target->blockStatus, BlockStatus::MERGING);
  EXPECT_EQ(At(7), target);
  Frames(4);  // past 0.15 s: its own drop check sends it down
  EXPECT_EQ(target->blockStatus, BlockStatus::DROPPING);
  Settle();
  EXPECT_EQ(At(1), target);
  EXPECT_EQ(target->blockStatus, BlockStatus::IDLE);
}

TEST_F(MergeTest, NoVibrationWhenSwitchedOff) {
  rec.vibrateOn = false;
  Open({" 2  2  .  .  .  ."});
  Push(0, 1);
  EXPECT_EQ(Num(1), 3);
  EXPECT_EQ(rec.vibrations, 0);
  // The setting silences the vibration only; the merge sound is still played.
  EXPECT_EQ(rec.effects.size(), 1u);
}

TEST_F(MergeTest, MergeFlashAndBurstInTheColourOfTheNewNumber) {
  Open({" 9  9  .  .  .  ."});
  Push(0, 1);
  ASSERT_EQ(Num(1), 10);
  EXPECT_TRUE(At(1)->mMergeLight->activeSelf());
  EXPECT_TRUE(At(1)->mWhiteCube->activeSelf());
  auto bursts = ActiveBursts();
  ASSERT_EQ(bursts.size(), 1u);
  // The burst appears where the surviving block stands, not where the pushed one came from.
  EXPECT_EQ(bursts[0]->WorldPosition(), Pos(1));
  auto* point = bursts[0]->Find("ParticlePoint")->GetComponent<board::ParticleSystem>();
  EXPECT_NEAR(point->startColor.r, 230 / 255.0f, 1e-6);
  EXPECT_NEAR(point->startColor.g, 230 / 255.0f, 1e-6);
  EXPECT_NEAR(point->startColor.b, 230 / 255.0f, 1e-6);
  auto* cube = bursts[0]->Find("ParticleCube")->GetComponent<board::ParticleSystem>();
  EXPECT_EQ(cube->sprite, "NormalNumber/Number10");
  // The burst goes back to the pool once its cubes have stopped, and is reused.
  Seconds(1.0f);
  EXPECT_TRUE(ActiveBursts().empty());
  // The pointer stays usable because a finished burst is switched off rather than destroyed.
  engine::GameObject* first = bursts[0];
  Layout({" 4  4  .  .  .  ."});
  Push(0, 1);
  auto again = ActiveBursts();
  ASSERT_EQ(again.size(), 1u);
  EXPECT_EQ(again[0], first);
  EXPECT_EQ(again[0]->Find("ParticleCube")->GetComponent<board::ParticleSystem>()->sprite,
            "NormalNumber/Number5");
}

TEST_F(MergeTest, FourteensMakeFifteenAndTheReachPanelOnceAfterADelay) {
  Open({
      " 3  5  .  .  .  .",
      "14 14  2  2  .  .",
  });
  pd().userRoundCount = 4;
  // The two 2s beside the pair keep the numbers from being all different after the merge, which
  // would bring the next row and disturb the timing checked here.
  Push(0, 1);
  EXPECT_EQ(Num(1), 15);
  EXPECT_EQ(rec.Count("FirstMerge15"), 1);
  EXPECT_EQ(rec.events.back(), (Event{"analytics", "FirstMerge15", "CurRound", 4}));
  EXPECT_FALSE(logic->pnl_GameReach15->activeSelf());
  // Together the two waits place the panel between 0.7 and 0.9 seconds after the merge. Opening it
  // also pauses the game, and continuing has to undo that.
  Seconds(0.7f);
  EXPECT_FALSE(logic->pnl_GameReach15->activeSelf());
  Seconds(0.2f);
  EXPECT_TRUE(logic->pnl_GameReach15->activeSelf());
  EXPECT_TRUE(logic->isGamePaused);
  EXPECT_TRUE(logic->pnl_PopupMask->activeSelf());
  logic->ReachPanelContinue();
  EXPECT_FALSE(logic->pnl_GameReach15->activeSelf());
  EXPECT_FALSE(logic->isGamePaused);
  // Another 15 in the same round: no panel, and the life-time log stays at one.
  Layout({"14 14  .  .  .  ."});
  Push(0, 1);
  Seconds(1.0f);
  EXPECT_FALSE(logic->pnl_GameReach15->activeSelf());
  EXPECT_EQ(rec.Count("FirstMerge15"), 1);
}

TEST_F(MergeTest, NineteensFlyAsTheTopNumberAndCountAfterTheFlight) {
  Open({" 3 19 19  .  .  ."});
  pd().curScore = 100;
  // 20 is the top number in a classic round. Reaching it leaves no block behind: both 19s go and
  // the shared flight sprite takes over. The score rises at once, 100 + 19 = 119, while
  // curTwentyCount waits for the landing.
  Push(1, 2);
  EXPECT_EQ(At(1), nullptr);
  EXPECT_EQ(At(2), nullptr);
  EXPECT_EQ(pd().curScore, 119);
  EXPECT_EQ(pd().curTwentyCount, 0);
  engine::GameObject* fly = logic->sprite_Merge20Anim.get();
  EXPECT_TRUE(fly->activeSelf());
  EXPECT_EQ(fly->GetComponent<engine::Image>()->sprite, "NormalNumber/Number20");
  EXPECT_EQ(rec.Count("FirstMerge20"), 1);
  ASSERT_EQ(rec.achievements.size(), 1u);
  EXPECT_EQ(rec.achievements[0], board::Achievement::achievement_first_twenty);
  // The flight must still be running after 1.1 seconds and be over by 1.3.
  Seconds(1.1f);
  EXPECT_EQ(pd().curTwentyCount, 0);
  EXPECT_TRUE(fly->activeSelf());
  Seconds(0.2f);
  EXPECT_EQ(pd().curTwentyCount, 1);
  EXPECT_EQ(normalTitle->twenty, 1);
  EXPECT_FALSE(fly->activeSelf());
  // The sprite is hidden on landing but keeps its end position until it is used again.
  EXPECT_EQ(fly->WorldPosition(), logic->maxNumberFlyEndPos);
  EXPECT_EQ(rec.errors, std::vector<std::string>{"TwentyFlyAnimFinish playing..."});
  EXPECT_TRUE(logic->pnl_GameReach20->activeSelf());
  EXPECT_TRUE(logic->isGamePaused);
}

TEST_F(MergeTest, TwoFlightsInARowBothCount) {
  Open({"19 19  . 19 19  ."});
  Push(0, 1);
  // Ten frames are about 0.17 seconds, so the second merge happens while the first flight, which
  // lasts more than 1.1 seconds, is still running on the same sprite. Neither count may be lost.
  Frames(10);
  Push(3, 4);
  Seconds(2.0f);
  EXPECT_EQ(pd().curTwentyCount, 2);
  EXPECT_EQ(normalTitle->twenty, 2);
}

TEST_F(MergeTest, ChallengeTopNumberIsTheTarget) {
  pd().isInChallenge = true;
  pd().curGameTarget.targetType = challenges::GameTargetType::NumberTarget;
  pd().curGameTarget.targetNumber = 21;
  pd().curGameTarget.targetCount = 3;
  Open({"19 19 20 20  .  ."});
  EXPECT_EQ(logic->maxNumber, 21);
  // With 21 as the target, 19 onto 19 gives a 20 that stays on the board; only 20 onto 20 reaches
  // the top number and flies.
  Push(0, 1);
  EXPECT_EQ(Num(1), 20);  // an ordinary 20
  EXPECT_FALSE(logic->sprite_Merge20Anim->activeSelf());
  Push(2, 3);
  EXPECT_EQ(At(3), nullptr);
  EXPECT_TRUE(logic->sprite_Merge20Anim->activeSelf());
  Seconds(1.5f);
  // curTwentyCount counts top numbers in a challenge too, here a 21. The title display of the
  // challenge is told, and that of the classic round is not.
  EXPECT_EQ(pd().curTwentyCount, 1);
  EXPECT_EQ(challengeTitle->target, 1);
  EXPECT_EQ(normalTitle->twenty, 0);
  EXPECT_FALSE(logic->pnl_GameReach20->activeSelf());  // classic rounds only
}

TEST_F(MergeTest, LinkedPairMergesOneMemberAndTheOtherMovesAndFalls) {
  // Pulled down by the 9, the pair's 5 (cell 6) meets the 5 in cell 0 and the 9 (cell 7) the
  // empty cell 1.
  Open({
      " 5- 9  .  .  .  .",
      " 5  .  .  .  .  .",
  });
  Block* nine = At(7);
  Block* target = At(0);
  Push(7, 1);
  EXPECT_EQ(At(0), target);
  EXPECT_EQ(Num(0), 6);
  EXPECT_EQ(At(1), nine);
  EXPECT_EQ(nine->blockIndex, 1);
  EXPECT_TRUE(nine->connectBlockIndexes.empty());
  EXPECT_FALSE(nine->leftConnectSprite->activeSelf());
  // Push sends no release, so the held 9 is idle because the merge of its partner ended the drag
  // of the whole group.
  EXPECT_EQ(nine->blockStatus, BlockStatus::IDLE);
  EXPECT_EQ(At(6), nullptr);
  EXPECT_EQ(At(7), nullptr);
}

TEST_F(MergeTest, PartnerOfAMemberMergedIntoTheTopNumberKeepsNoBarTowardIt) {
  Open({
      " 4-19 19  .  .  .",
      " 1  2  3  .  .  .",
  });
  // The row below holds 1, 2 and 3, so the 4 is supported in cell 7 and cannot fall away before it
  // is checked.
  Block* four = At(6);
  // The group shifts by one cell: the 19 of cell 7 meets the 19 in cell 8, and the 4 follows into
  // cell 7. Both 19s vanish, so no block is left that could clear the link from the other side.
  Push(7, 8);
  // The 4 moved with the group into cell 7, lost its link and shows no bar.
  Block* moved = At(7);
  ASSERT_NE(moved, nullptr) << Picture();
  EXPECT_EQ(moved, four);
  EXPECT_TRUE(four->connectBlockIndexes.empty());
  EXPECT_FALSE(four->rightConnectSprite->activeSelf());
  EXPECT_FALSE(four->leftConnectSprite->activeSelf());
  EXPECT_EQ(At(8), nullptr);
}

TEST_F(MergeTest, AllDifferentNumbersBringTheNextRowAtOnce) {
  Open({" 1  2  3  4  4  5"});
  // A row normally due after 13 seconds cannot arrive by time alone within the few frames of this
  // test.
  logic->newLevelTimer = 13;
  Push(3, 4);
  EXPECT_EQ(Num(4), 5);  // two 5s now: nothing changes
  EXPECT_FLOAT_EQ(logic->curLevelTimer, 0);
  // Twelve frames are 0.2 seconds, longer than the 0.15 second pause after a merge. Without this
  // wait the new 5 would still be merging and would refuse the next touch.
  Frames(12);
  // Removes the time that passed while waiting, so the 100 below can only be set by the merge.
  logic->curLevelTimer = 0;
  Push(4, 5);
  EXPECT_EQ(Num(5), 6);  // 1 2 3 . . 6: all different
  // The timer is pushed far beyond the limit of 13, which makes the row due; the merge does not
  // start the rise itself.
  EXPECT_FLOAT_EQ(logic->curLevelTimer, 100);
  // The rise starts in the first frame with everything at rest, not before.
  bool rising = false;
  for (int i = 0; i < 30 && !rising; ++i) {
    // Read before the frame runs, because the rise may begin inside that frame.
    const bool wasMerging = At(5)->blockStatus == BlockStatus::MERGING;
    Frames(1);
    rising = logic->newLevelBlockRef[0] != nullptr;
    if (rising) {
      EXPECT_FALSE(wasMerging);
    }
  }
  EXPECT_TRUE(rising);
  // The start of the rise sets the timer back, otherwise the value of 100 would bring another row
  // straight away.
  EXPECT_LT(logic->curLevelTimer, 1.0f);
}

TEST_F(MergeTest, ClearingKeepsTheUpperHalfWhenTheLargestNumberIsThere) {
  Open({
      " .  .  .  .  .  .",
      " .  .  .  .  .  .",
      " . 18  .  .  .  .",
      " 2  3  .  .  .  .",
      " 4  5  6  .  .  .",
      " 5  6  7  .  .  .",
      " 6  7  8  .  .  .",
      " 7  8  9  .  .  .",
  });
  pd().curLeftRewardAdTimes = 2;
  logic->curLevelTimer = 7;
  // The 18 is in cell 31, row 5, so rows 0 to 3 are cleared. One continue is used and the timer
  // for the next row starts again.
  logic->DestoryFourRows();
  EXPECT_EQ(pd().curLeftRewardAdTimes, 1);
  EXPECT_FLOAT_EQ(logic->curLevelTimer, 0);
  // The kept blocks start to fall during the clearing, so cells of the lower half may already be
  // reserved by placeholders.
  for (int i = 0; i < 24; ++i) EXPECT_TRUE(At(i) == nullptr || At(i)->IsTakePlaceBlock()) << i;
  // One burst for each removed block: four rows of three.
  EXPECT_EQ(ActiveBursts().size(), 12u);
  Settle();
  EXPECT_EQ(Num(0), 2) << Picture();
  EXPECT_EQ(Num(1), 3);
  // The 18 lands in row 1 because the 3, which was below it, has come to rest in cell 1.
  EXPECT_EQ(Num(7), 18);
  for (int i = 12; i < 48; ++i) EXPECT_EQ(At(i), nullptr) << i;
}

TEST_F(MergeTest, ClearingDropsTheUpperHalfWhenTheLargestNumberIsLow) {
  Open({
      " 1  .  .  .  .  .",
      " 2  .  .  .  .  .",
      " 3  .  .  .  .  .",
      " 4  .  .  .  .  .",
      " 5  .  .  .  .  .",
      "18  .  .  .  .  .",
      " 6  .  .  .  .  .",
      " 7  .  .  .  .  .",
  });
  logic->DestoryFourRows();
  // The 18 is in row 2, so the upper half goes. The column beneath is complete, so nothing falls
  // and cell 12 can be checked at once.
  EXPECT_EQ(Num(12), 18);
  for (int i = 24; i < 48; ++i) EXPECT_EQ(At(i), nullptr);
  EXPECT_EQ(pd().curLeftRewardAdTimes, 2);
}

TEST_F(MergeTest, ClearingDecidesByTheRowOfTheFirstLargestNumber) {
  struct Case {
    int cell;        // where the only 9 stands
    bool lowerGoes;  // the lower half is cleared
  };
  // The halves meet between cell 23, the last of row 3, and cell 24, the first of row 4. Both
  // sides of that border are tried, along with both ends of the board.
  const Case cases[] = {{24, true}, {23, false}, {18, false}, {47, true}, {0, false}};
  OpenScreen();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cell);
    std::string err;
    logic->BoardClear(&err);
    ASSERT_TRUE(logic->BoardPut(c.cell, 9, &err));
    const int other = c.lowerGoes ? 2 : 40;  // a 3 in the half that must go
    ASSERT_TRUE(logic->BoardPut(other, 3, &err));
    logic->DestoryFourRows();
    // No frame has run since the clearing, so a kept 9 is still registered in its own cell even if
    // it has begun to fall.
    EXPECT_EQ(Num(c.cell), 9);
    EXPECT_EQ(At(other), nullptr);
  }
  // With two 9s the first in cell order decides: one low, one high -> the upper half goes.
  std::string err;
  logic->BoardClear(&err);
  logic->BoardPut(5, 9, &err);
  logic->BoardPut(30, 9, &err);
  logic->DestoryFourRows();
  EXPECT_EQ(Num(5), 9);
  EXPECT_EQ(At(30), nullptr);
}

TEST_F(MergeTest, ClearingAnEmptyBoardStillUsesAContinue) {
  Open({" .  .  .  .  .  ."});
  pd().curLeftRewardAdTimes = 3;
  logic->DestoryFourRows();
  EXPECT_EQ(pd().curLeftRewardAdTimes, 2);
}

TEST_F(MergeTest, ClearingBreaksLinksAcrossTheHalves) {
  Open({
      " .  .  .  .  .  .",
      " .  .  .  .  .  .",
      " .  .  .  .  .  .",
      " 9  .  .  .  .  .",
      " |",
      " 4  .  .  .  .  .",
      " 3  .  .  .  .  .",
      " 2  .  .  .  .  .",
      " 1  .  .  .  .  .",
  });
  // The 9 (row 4) is the largest: the lower half goes, and the 9 loses its link to cell 18.
  Block* nine = At(24);
  // Cells 18 and 24 are on different sides of the border. The 9 must not keep a link, or show a
  // bar, to a cell whose block is gone.
  logic->DestoryFourRows();
  EXPECT_TRUE(nine->connectBlockIndexes.empty());
  EXPECT_FALSE(nine->bottomConnectSprite->activeSelf());
  Settle();
  // Free of its partner, the 9 falls alone through four empty rows.
  EXPECT_EQ(At(0), nine);
}

TEST(MaxNumber, EmptyBoardCountsAsOne) {
  board::MergeGameLogic logic;
  // No screen is opened and no block exists here; the search for the largest number then yields 1,
  // not 0.
  EXPECT_EQ(logic.GetCurrentMaxNumber(), 1);
}

}  // namespace
}  // namespace boardtest
