#include <algorithm>
#include <cstdint>
#include <vector>

#include "board/BlockBuilder.h"
#include "board/BoardCells.h"
#include "board/MergeGameLogic.h"
#include "board/RoundPanels.h"
#include "engine/Engine.h"
#include "player/PlayerData.h"

// Merges: equal numbers joining, the 20s flying to the goal, the score, clearing cells.

namespace board {

using engine::Vec3;
using MC = MergeConstantManager;

bool MergeGameLogic::CheckMergePlus(int newIndex, int oldIndex) {
  IndexList g, targets;
  FindAllConnectIndexes(oldIndex, g);
  const int d = newIndex - oldIndex;

  ClearReservationsUnder(g);
  mMergeMade = 0;
  if (!MergeGroupInto(g, d, targets)) return false;

  PlayMergeAudioClip(mMergeMade);
  PlayMergeVibrate();
  SettleAfterMerge(g, d, targets);
  AdvanceTutorialAfterMerge();
  CheckHasSameBlock();
  return true;
}

// A falling group's reservations under it go, merge or not.
void MergeGameLogic::ClearReservationsUnder(const IndexList& g) {
  for (int m : g) {
    if (CalBlockYRow(m) > 0 && blockRef[m] && blockRef[m - kColumns] &&
        blockRef[m - kColumns]->IsTakePlaceBlock()) {
      blockRef[m - kColumns]->DestoryBlock();
      blockRef[m - kColumns] = nullptr;
    }
  }
}

bool MergeGameLogic::MergeGroupInto(const IndexList& g, int d, IndexList& targets) {
  bool merged = false;
  for (int m : g) {
    const int t = m + d;
    // A target inside the group moves along and is no obstacle. With 8 and 14 falling by -6, 14
    // would hit 8, so only 8 against 2 is compared.
    if (!InBoard(t) || g.contains(t)) continue;
    Block* target = blockRef[t];
    Block* mover = blockRef[m];
    if (!target || !mover || target->blockNumber != mover->blockNumber) continue;
    MergeBlockInto(m, t, targets);
    merged = true;
  }
  return merged;
}

void MergeGameLogic::MergeBlockInto(int m, int t, IndexList& targets) {
  Block* target = blockRef[t];
  Block* mover = blockRef[m];
  IndexList tg;
  FindAllConnectIndexes(t, tg);
  for (int c : tg)
    if (!targets.contains(c)) targets.push_back(c);
  mMergeMade = std::max(mMergeMade, target->blockNumber + 1);
  if (target->blockNumber + 1 == maxNumber)
    MergeIntoTwenty(m, t);
  else
    MergeIntoNext(m, t);
  AddGameScore(mover->blockNumber);
  mover->DestoryBlock();
  blockRef[m] = nullptr;
}

// The top number leaves the board as a twenty on its way to the goal.
void MergeGameLogic::MergeIntoTwenty(int m, int t) {
  Block* target = blockRef[t];
  LogForFirstMerge20();
  CreateOneTwentyBlock(t);
  CheckIfNeedStopTimeLimitedChallenge();
  // Links are cut while both blocks are still in blockRef, since BreakBlockConnect does nothing
  // for an empty cell and partners would keep a link to it.
  BreakBlockConnect(m);
  BreakBlockConnect(t);
  target->DestoryBlock();
  blockRef[t] = nullptr;
}

void MergeGameLogic::MergeIntoNext(int m, int t) {
  Block* target = blockRef[t];
  // Asked before the number goes up: two 14s are about to make a 15.
  if (target->blockNumber == 14) {
    LogForFirstMerge15();
    ShowReach15PanelDelay();
  }
  target->PlusBlockNumber();
  // The merging status keeps SettleAfterMerge from asking this block to drop while it merges.
  target->SetBlockMergingStatus();
  // A target caught falling or held by the finger merges in its own cell, where the flash is.
  target->ResetLocalPosition();
  if (blockBuilder) blockBuilder->UpdateBlockNumber(target, target->blockNumber);
  BreakBlockConnect(m);
  BreakBlockConnect(t);
  ShowMergeAnim(t);
}

// What is left of the group moves on by d; whatever lost its support, the group's and the
// targets', drops.
void MergeGameLogic::SettleAfterMerge(IndexList& g, int d, const IndexList& targets) {
  // The member furthest ahead moves first, so its cell is free for the next one. For d = 1 and
  // cells 8 and 9, the reversed list moves 9 to 10 and then 8 to 9; for d = -6 ascending order
  // does the same.
  g.SortAscending();
  if (d > 0) g.Reverse();
  for (int m : g) UpdateBlockToNewIndex(m, d);
  // Drop checks wait until all members have moved, or a block could be judged against a cell that
  // is about to change.
  for (int m : g) {
    if (!blockRef[m]) CheckUpBlockNeedDrop(m);
    const int t = m + d;
    if (InBoard(t) && blockRef[t] && !blockRef[t]->IsMergingBlock() && !blockRef[t]->IsTakePlaceBlock())
      blockRef[t]->CheckBlockNeedDrop(true);
  }
  // A partner of a target that is still in place is checked itself. Where the cell is empty,
  // merging or reserved, the block above it is asked instead.
  for (int c : targets) {
    if (blockRef[c] && !blockRef[c]->IsMergingBlock() && !blockRef[c]->IsTakePlaceBlock())
      blockRef[c]->CheckBlockNeedDrop(true);
    else
      CheckUpBlockNeedDrop(c);
  }
}

void MergeGameLogic::AdvanceTutorialAfterMerge() {
  if (!playerData || !playerData->isNewUser) return;
  newUserStep += 1;
  CreateGuideAnim();
  // Later merges count on past 7, so the closing steps do not run again.
  if (newUserStep != 7) return;
  if (playerData->isFirstAllNewUserStep) {
    playerData->isFirstAllNewUserStep = false;
    Services().LogCommonEvent("FinishAllNewUserSteps", "", 0);
    Services().UnlockAchievement(Achievement::achievement_on_the_road);
  }
  if (blockRef[4]) blockRef[4]->cantMoveForNewUser = false;
  ShowGameGuidePanel(false);
}

int MergeGameLogic::GetCurrentMaxNumber() const {
  // Starting at 1 gives an empty board the maximum 1 and keeps reservations, which carry 0, out of
  // it.
  int m = 1;
  for (Block* b : blockRef)
    if (b && b->blockNumber > m) m = b->blockNumber;
  return m;
}

void MergeGameLogic::AddGameScore(int addScore) {
  if (addScore <= 0 || !playerData) return;
  playerData->curScore += addScore;
  if (auto* t = PanelOf<INormalGameTitlePanel>(normalGameTitlePanel)) t->UpdateScoreNumber();
}

void MergeGameLogic::AddTwentyNumber() {
  if (!playerData) return;
  playerData->curTwentyCount += 1;
  if (playerData->isInChallenge) {
    if (auto* t = PanelOf<IDailyChallengeTitlePanel>(dailyChallengeTitlePanel)) t->UpdateCurTargetNumber();
  } else {
    if (auto* t = PanelOf<INormalGameTitlePanel>(normalGameTitlePanel)) t->UpdateTwentyNumber();
  }
}

void MergeGameLogic::CreateOneTwentyBlock(int blockIndex) {
  ++mTwentiesInFlight;
  // The landing keeps the serial from the start of the flight and does nothing if mRoundSerial has
  // changed by then, so a flight from an earlier round adds no twenty.
  const int serial = mRoundSerial;
  auto land = [this, serial] {
    if (serial == mRoundSerial) TwentyFlyAnimFinish();
  };
  engine::GameObject* img = sprite_Merge20Anim.get();
  if (!img) {
    // Without the image the count must still follow the flight's length.
    mRoundTimers.push_back(engine::Engine::Current().scheduler.After(1.2f, land, gameObject()));
    return;
  }
  img->SetActive(true);
  if (blockBuilder) blockBuilder->SetNumberSprite(img, maxNumber);
  img->localScale = Vec3(1, 1, 1);
  img->SetWorldPosition(CalBlockPos(blockIndex));
  engine::Engine::Current()
      .tweens.Move(img, maxNumberFlyEndPos, 1.2f)
      .SetEase(engine::Ease::InOutQuart)
      .OnComplete(land);
}

void MergeGameLogic::TwentyFlyAnimFinish() {
  // The flight leaves this count in the same call that raises curTwentyCount, so their sum, which
  // is what a snapshot stores, stays the same.
  if (mTwentiesInFlight > 0) --mTwentiesInFlight;
  AddTwentyNumber();
  if (engine::GameObject* img = sprite_Merge20Anim.get()) {
    img->SetActive(false);
    img->localScale = Vec3(1, 1, 1);
  }
  Services().LogError("TwentyFlyAnimFinish playing...");
  CheckChallengeFinish();
  // With two flights in the air the first landing leaves the count at 1 and the pause stays; the
  // second releases it.
  if (IsPauseHeld(PauseHolder::LastFlight) && mTwentiesInFlight == 0) ReleasePause(PauseHolder::LastFlight);
  if (playerData && !playerData->isInChallenge) ShowReach20Panel();
}

void MergeGameLogic::ShowMergeAnim(int index) {
  Block* b = InBoard(index) ? blockRef[index] : nullptr;
  if (!b) return;
  b->PlayMergeAnim();
  PlayBlockParticle(index);
}

void MergeGameLogic::CheckHasSameBlock() {
  uint64_t seen = 0;
  std::vector<int> large;  // numbers beyond the mask, only on odd boards
  // Ends at the first pair of equal numbers. Only a board where all numbers differ, so that
  // nothing can merge, gets the 100 added to the timer.
  for (Block* b : blockRef) {
    if (!b) continue;
    const int n = b->blockNumber;
    // Shifting a 64-bit value by a negative amount or by 64 and more is undefined, so such numbers
    // go to the list.
    if (n >= 0 && n < 64) {
      const uint64_t bit = uint64_t{1} << n;
      if (seen & bit) return;
      seen |= bit;
    } else {
      for (int x : large)
        if (x == n) return;
      large.push_back(n);
    }
  }
  curLevelTimer += 100.0f;
}

void MergeGameLogic::DestroyCell(int index) {
  Block* b = blockRef[index];
  if (!b) return;
  if (!b->IsTakePlaceBlock()) PlayBlockParticle(index);
  // Has to come before the cell is emptied, as it looks the block up in blockRef.
  BreakBlockConnect(index);
  b->DestoryBlock();
  blockRef[index] = nullptr;
}

void MergeGameLogic::DestoryFourRows() {
  if (playerData) playerData->curLeftRewardAdTimes -= 1;
  curLevelTimer = 0;
  const int m = GetCurrentMaxNumber();
  int first = -1;
  for (int i = 0; i < kCells; ++i)
    if (blockRef[i] && blockRef[i]->blockNumber == m) {
      first = i;
      break;
    }
  const int half = kCells / 2;
  // The half that holds the highest number survives. If it is first found in cell 26, row 4, cells
  // 0 to 23 are cleared. If both halves hold it, the lower index wins and the lower half stays.
  if (first >= 0 && CalBlockYRow(first) >= 4) {
    for (int i = 0; i < half; ++i) DestroyCell(i);
    // Each column is asked from row 4 upwards, so lower blocks make room before those above them
    // are checked.
    for (int col = 0; col < kColumns; ++col)
      for (int row = 4; row < MC::BLOCKYROWCOUNT; ++row) {
        Block* b = blockRef[col + row * kColumns];
        if (b && !b->IsTakePlaceBlock()) b->CheckBlockNeedDrop(false);
      }
  } else {
    for (int i = half; i < kCells; ++i) DestroyCell(i);
  }
}

}  // namespace board
