/*
 * Fills the opening board and later pushes it up a row at a time. A rise starts only when all
 * blocks are idle and the top row is empty; the board's blocks and a new row below it then move,
 * and once they all report the end, FinishUpMoving shifts the cells, takes the new row in as row 0
 * and adds random links there. Until that point blockRef still shows the old rows and
 * newLevelBlockRef holds the new one. Links are made by one method that tries a pair and undoes it
 * if the resulting group breaks the rules.
 */
#include <cstdint>
#include <string>
#include <vector>

#include "board/BlockBuilder.h"
#include "board/BoardCells.h"
#include "board/MergeGameLogic.h"
#include "challenges/ChallengeKinds.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "frame/NexmoorAPIExtension.h"
#include "player/PlayerData.h"

// Rising rows: the opening board, the new row waiting below, the rise, links and the end of room.

namespace board {

using engine::Vec3;
using MC = MergeConstantManager;

namespace {

// Returns a position in weights, not a weight; callers map it to their own keys and treat a
// negative result as no pick.
int WeightedPick(const std::vector<int>& weights) {
  return NexmoorFramework::NexmoorAPIExtension::GetRandomWithWeight(weights);
}

// A uniform draw from [minInclusive, maxExclusive) of the shared generator.
int Draw(int minInclusive, int maxExclusive) {
  return engine::Engine::Current().random.Range(minInclusive, maxExclusive);
}

// Codes 0..count-1 in a random order: `count` times a position among the codes not yet moved is
// drawn and that code goes to the end.
void ShuffleCodes(std::vector<int>& order, int count) {
  order.resize(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) order[static_cast<size_t>(i)] = i;
  for (int i = 0; i < count; ++i) {
    // Moved codes sit at the end, out of reach of the shrinking range. With three codes and draws
    // 0, 1, 0 the order goes 0 1 2, then 1 2 0, then 1 0 2, then 0 2 1.
    int j = Draw(0, count - i);
    int v = order[static_cast<size_t>(j)];
    order.erase(order.begin() + j);
    order.push_back(v);
  }
}

}  // namespace

void MergeGameLogic::CreateBlock() {
  if (!playerData) return;
  playerData->isFirstMerge15 = true;
  playerData->isFirstMerge20 = true;
  int start = 5, rows = 2, links = 0;
  bool startsAt15 = false;
  auto classic = [&] {
    if (playerData->gameStartNumber == 15) {
      start = 15, rows = 4, links = 10, startsAt15 = true;
    } else if (playerData->gameStartNumber == 10) {
      start = 10, rows = 3, links = 6;
    } else {
      start = 5, rows = 2, links = 0;
    }
  };
  const challenges::ChallengeKind* kind =
      playerData->isInChallenge ? challenges::FindKind(playerData->curGameTarget.targetType) : nullptr;
  // Outside a challenge, or when its kind sets no start number, the player's own gameStartNumber
  // decides.
  if (!kind || kind->opening.startNumber == 0) {
    classic();
  } else {
    start = kind->opening.startNumber, rows = kind->opening.rows, links = kind->opening.links;
    startsAt15 = start == 15;
  }
  CreateBlockWithStartNumber(start, rows, links);
  // Such a board may be dealt 15s from the start, so reaching 15 is no longer a first.
  if (startsAt15) playerData->isFirstMerge15 = false;
}

void MergeGameLogic::CreateBlockWithStartNumber(int startNumber, int createRowNumber, int connectNumber) {
  for (int r = 0; r < createRowNumber && r < MC::BLOCKYROWCOUNT; ++r) {
    for (int col = 0; col < kColumns; ++col) {
      const int cell = col + r * kColumns;
      // The upper bound is exclusive: a start number of 5 gives 1 to 5.
      int n = Draw(1, startNumber + 1);
      // Rows are filled from the bottom, so the block below is already there to compare with.
      // Equal numbers are avoided only one above the other; side by side they may occur.
      Block* below = r > 0 ? blockRef[cell - kColumns] : nullptr;
      // With a single candidate the redraw could never end.
      if (below && startNumber > 1)
        while (n == below->blockNumber) n = Draw(1, startNumber + 1);
      CreateNewBlockWithNumber(cell, n);
    }
  }
  if (connectNumber > 0) CreateConnectWithStartNumber(startNumber, createRowNumber, connectNumber);
}

void MergeGameLogic::CreateConnectWithStartNumber(int startNumber, int createRowNumber, int connectNumber) {
  // A code names a pair of neighbours: half of it is the first cell, an odd code links to the
  // right and an even one upwards. Code 14 is cell 7 with 13, code 15 is cell 7 with 8. Three rows
  // give 27 codes.
  const int codes = 11 * createRowNumber - 6;
  if (codes <= 0) return;
  std::vector<int> order;
  ShuffleCodes(order, codes);
  int made = 0;
  for (int k : order) {
    const int c = k / 2;
    int second;
    if (k % 2 == 1) {
      // These are the cells with c % 3 == 2, so columns 2 and 5 get no link to the right here. For
      // column 5, c + 1 would lie in the next row: 5 and 6 are not neighbours.
      if (k % 6 == 5) continue;
      second = c + 1;
    } else {
      second = c + kColumns;
    }
    if (!InBoard(c) || !InBoard(second)) continue;
    if (!blockRef[c] || !blockRef[second] || blockRef[c]->IsTakePlaceBlock() ||
        blockRef[second]->IsTakePlaceBlock())
      continue;
    // A refused pair does not count and the next code is tried, so fewer than connectNumber links
    // can result.
    if (CreateConnectWithTwoBlocks(c, second, startNumber)) {
      ++made;
      if (made >= connectNumber) break;
    }
  }
}

Block* MergeGameLogic::CreateNewBlockWithNumber(int index, int number) {
  if (!InBoard(index) || !blockBuilder) return nullptr;
  Block* b = blockBuilder->CreateOneBlockComponent(number);
  if (!b) return nullptr;
  engine::GameObject* go = b->gameObject();
  go->SetParent(emp_Blocks.get(), false);
  // Whatever the cell held before is replaced without being destroyed, so callers pass an empty
  // cell.
  blockRef[index] = b;
  b->blockNumber = number;
  b->blockIndex = index;
  b->HideGrayAnim();
  b->ResetLocalPosition();
  return b;
}

int MergeGameLogic::GetNewLevelBlockRandomNumber() {
  const int m = GetCurrentMaxNumber();
  // An empty board (or only 1s) offers no candidate; the row then carries 1s.
  if (m <= 1) return 1;
  std::vector<int> weights(static_cast<size_t>(m - 1), 100);  // keys m-1, m-2, ..., 1
  const int pos = WeightedPick(weights);
  // With a maximum of 6 the positions 0 to 4 give 5 down to 1, all equally likely. A new row thus
  // stays below the current maximum.
  return pos < 0 ? 1 : m - 1 - pos;
}

void MergeGameLogic::CreateNewLevelBlock() {
  const int m = GetCurrentMaxNumber();
  for (int i = 0; i < kColumns; ++i) {
    int n = GetNewLevelBlockRandomNumber();
    Block* above = blockRef[i];
    if (above) {
      // -1 stands for no left neighbour and matches no drawn number.
      const int left = (i > 0 && newLevelBlockRef[i - 1]) ? newLevelBlockRef[i - 1]->blockNumber : -1;
      auto excluded = [&](int v) { return v == above->blockNumber || v == left; };
      // Redraw only while some candidate can pass; with none (tiny numbers) the first draw stands.
      bool anyAllowed = false;
      // With a maximum of 3, a 1 above and a 2 on the left, neither 1 nor 2 passes and the redraw
      // loop would not end. New blocks are not in blockRef yet, so m holds for the whole row.
      for (int v = 1; v <= (m > 1 ? m - 1 : 1) && !anyAllowed; ++v) anyAllowed = !excluded(v);
      if (anyAllowed)
        while (excluded(n)) n = GetNewLevelBlockRandomNumber();
    }
    if (!blockBuilder) continue;
    Block* b = blockBuilder->CreateOneBlockComponent(n);
    if (!b) continue;
    engine::GameObject* go = b->gameObject();
    go->SetParent(emp_Blocks.get(), false);
    go->localPosition = Vec3(static_cast<float>(i * MC::BLOCKSPACEWIDTH + MC::LEFTBOTTOMX), kNewLevelRowY, 0);
    newLevelBlockRef[i] = b;
    b->blockNumber = n;
    // The column number is also the cell it will have in row 0.
    b->blockIndex = i;
    b->HideGrayAnim();
    b->SetNewLevelUpMovingBlock();
  }
}

bool MergeGameLogic::NewLevelUpMoving() {
  for (Block* b : blockRef)
    if (b && b->blockStatus != BlockStatus::IDLE) return false;
  // Tested before anything moves, since a block in the top row has no cell to rise to. The call
  // also brings up the end or reward panel.
  if (CheckGameOver()) return false;
  for (Block* b : blockRef)
    if (b) b->UpMovingBlock();
  CreateNewLevelBlock();
  return true;
}

Vec3 MergeGameLogic::GetBlockUpMovingTargetPos(int blockIndex) const {
  if (CalBlockYRow(blockIndex) >= MC::BLOCKYROWCOUNT - 1) {
    engine::Log::Info("不应该走到这里，GetBlockUpMovingTargetPos");
    return Vec3(0, 0, 0);
  }
  return CalBlockPos(blockIndex + kColumns);
}

void MergeGameLogic::CheckAllUpMovingFinish() {
  // Reservations are inactive and are not waited for; any other block still on its way puts the
  // finish off.
  for (Block* b : blockRef)
    if (b && !b->IsTakePlaceBlock() && b->blockStatus != BlockStatus::UPMOVINGFINISH) return;
  for (Block* b : newLevelBlockRef)
    if (b && b->blockStatus != BlockStatus::UPMOVINGFINISH) return;
  FinishUpMoving();
}

void MergeGameLogic::FinishUpMoving() {
  // From cell 41 down, so that each target is already free: 41 goes to 47 before 35 goes to 41.
  // The top row is left out because a rise does not start while it is occupied.
  for (int k = kCells - kColumns - 1; k >= 0; --k) {
    Block* b = blockRef[k];
    if (!b || blockRef[k + kColumns]) continue;
    blockRef[k + kColumns] = b;
    blockRef[k] = nullptr;
    b->blockStatus = BlockStatus::IDLE;
    b->blockIndex = k + kColumns;
    // The whole board moves by one row, so the stored partner indexes shift by the same step as
    // the blocks.
    b->UpdateConnectIndexes(kColumns);
  }
  for (int i = 0; i < kColumns; ++i) {
    Block* b = newLevelBlockRef[i];
    if (!b) continue;
    if (blockRef[i]) {
      // Cannot happen after the shift above; never drop a block on the floor.
      engine::Log::Warning("rise: bottom cell " + std::to_string(i) + " still occupied");
      b->DestoryBlock();
      newLevelBlockRef[i] = nullptr;
      continue;
    }
    blockRef[i] = b;
    newLevelBlockRef[i] = nullptr;
    b->blockStatus = BlockStatus::IDLE;
    b->blockIndex = i;
  }
  // Needs the new row in place, because it links row 0 to itself and to row 1.
  CreateConnect();
  curUpRowCount += 1;
  // In a challenge the next rise starts at once until upRowCount rows have come up.
  if (playerData && playerData->isInChallenge && curUpRowCount < upRowCount) NewLevelUpMoving();
}

void MergeGameLogic::CreateConnect() {
  const int m = GetCurrentMaxNumber();
  if (m < 10) return;
  const int twenty = playerData ? playerData->curTwentyCount : 0;
  std::vector<int> keys, weights;
  // The keys are how many links to try for. With no twenty yet and a maximum of 12, that is 1, 2
  // or 3 links with a chance of 15, 60 and 25 in 100.
  if (twenty <= 0 && m < 15) {
    keys = {1, 2, 3}, weights = {15, 60, 25};
  } else if (twenty <= 0) {
    keys = {2, 3, 4}, weights = {15, 55, 30};
  } else {
    keys = {2, 3, 4}, weights = {15, 50, 35};
  }
  const int pos = WeightedPick(weights);
  int n;
  if (pos < 0) {
    engine::Log::Info("生成连接时随机数出现问题，查bug！！！");
    n = 1;
  } else {
    n = keys[static_cast<size_t>(pos)];
  }
  std::vector<int> order;
  // Eleven codes cover the bottom row: 6 links upwards and 5 to the right. The highest, 10, is
  // cell 5 with 11, and 9 is cell 4 with 5, so no pair leaves the board or wraps round.
  ShuffleCodes(order, 11);
  int made = 0;
  for (int k : order) {
    const int c = k / 2;
    const int second = (k % 2 == 1) ? c + 1 : c + kColumns;
    if (!blockRef[c] || !blockRef[second] || blockRef[c]->IsTakePlaceBlock() ||
        blockRef[second]->IsTakePlaceBlock())
      continue;
    if (CreateConnectWithTwoBlocks(c, second, m)) {
      ++made;
      if (made >= n) break;
    }
  }
}

// The link is made first, at both ends, so that the group it would create can be measured; if that
// group is not allowed, both ends are undone and false is returned.
bool MergeGameLogic::CreateConnectWithTwoBlocks(int index1, int index2, int curMaxNumber) {
  Block* a = blockRef[index1];
  Block* b = blockRef[index2];
  if (!a || !b || a->blockNumber == b->blockNumber) return false;
  // Linking a pair that is already linked would make the undo break the old link.
  if (a->HasConnect(index2)) return false;
  a->AddConnectBlock(index2);
  b->AddConnectBlock(index1);
  IndexList g;
  FindAllConnectIndexes(index1, g);
  int limit;
  if (playerData && playerData->curTwentyCount >= 1)
    limit = 4;
  else if (curMaxNumber == 15 || curMaxNumber == 16)
    limit = 3;
  else if (curMaxNumber <= 14)
    limit = 2;
  else
    limit = 4;
  // With a maximum of 12 and no twenty the limit is 2, so joining a block that already has a
  // partner makes 3 and is refused.
  bool bad = g.size() > limit;
  if (!bad) {
    uint64_t seen = 0;
    // No number may occur twice in a group: a 7 linked to a 9 cannot gain another 7 through it.
    for (int m : g) {
      const int n = blockRef[m]->blockNumber;
      const uint64_t bit = (n >= 0 && n < 64) ? (uint64_t{1} << n) : 0;
      if (bit && (seen & bit)) {
        bad = true;
        break;
      }
      seen |= bit;
    }
  }
  // Four blocks with two links each form a closed square. A chain of four passes, because its two
  // ends have one link each.
  if (!bad && g.size() == 4) {
    bool ring = true;
    for (int m : g)
      if (blockRef[m]->connectBlockIndexes.size() != 2) ring = false;
    bad = ring;
  }
  if (bad) {
    a->RemoveConnectBlock(index2);
    b->RemoveConnectBlock(index1);
    return false;
  }
  return true;
}

int MergeGameLogic::NextLevelTime() const {
  // Looked at first, so after a twenty the time stays at 10 even when the highest number left on
  // the board is small.
  if (playerData && playerData->curTwentyCount > 0) return 10;
  const int m = GetCurrentMaxNumber();
  if (m < 10) return 13;
  if (m < 15) return 12;
  return 11;
}

// True as soon as one top cell is filled, also when the player is only offered a reward ad, so it
// does not by itself mean that the round is over.
bool MergeGameLogic::CheckGameOver() {
  for (int c = kCells - kColumns; c < kCells; ++c) {
    if (!blockRef[c]) continue;
    if (!playerData || playerData->curLeftRewardAdTimes <= 0) {
      ShowGameEndAnim();
    } else {
      ShowGameRewardAdPanel();
    }
    return true;
  }
  return false;
}

}  // namespace board
