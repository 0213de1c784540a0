/*
 * Lets a block and the blocks linked to it fall together, one row at a time; a row down is
 * kColumns less in the cell index. A group may fall if no member is held up. The empty cells under
 * it can be reserved with inactive blocks, its partners shift by the same amount as the leading
 * block, and landing rewrites blockRef and the links. The group is found again from the links at
 * each stage, so the links and blockRef have to agree throughout.
 */
#include "board/BlockBuilder.h"
#include "board/BoardCells.h"
#include "board/MergeGameLogic.h"
#include "engine/Log.h"

// Gravity: blocks and linked groups falling into the gaps below them.

namespace board {

using engine::Vec3;

// True if the whole group can go down a row. One member in row 0, or resting on an outside block
// with another number, holds up all of them. An outside block with the same number does not,
// unless it is already merging.
bool MergeGameLogic::CheckBlockNeedDropPlus(int blockIndex) {
  IndexList g, supporters;
  FindAllConnectIndexes(blockIndex, g);
  for (int m : g) {
    if (CalBlockYRow(m) == 0) return false;
    const int c = m - kColumns;
    Block* below = blockRef[c];
    Block* self = blockRef[m];
    if (!g.contains(c) && below && self && !below->IsTakePlaceBlock()) {
      if (below->blockNumber != self->blockNumber || below->IsMergingBlock()) return false;
      supporters.push_back(c);
    }
  }
  if (supporters.empty()) return true;
  // Reached only after the whole group has passed, so a refusal changes nothing. The equal blocks
  // below are set idle and put back in their cells, partners included, to be at rest when the
  // group arrives.
  for (int s : supporters) {
    Block* b = blockRef[s];
    if (!b) continue;
    b->blockStatus = BlockStatus::IDLE;
    SetConnectBlockIdle(s);
    b->ResetLocalPosition();
    ResetConnectBlockLocalPosition(s);
  }
  return true;
}

void MergeGameLogic::SetConnectBlockIdle(int blockIndex) {
  IndexList g;
  FindAllConnectIndexes(blockIndex, g);
  for (int m : g)
    if (m != blockIndex && blockRef[m]) blockRef[m]->blockStatus = BlockStatus::IDLE;
}

void MergeGameLogic::SetConnectBlockDropping(int blockIndex) {
  IndexList g;
  FindAllConnectIndexes(blockIndex, g);
  for (int m : g)
    if (m != blockIndex && blockRef[m]) blockRef[m]->blockStatus = BlockStatus::DROPPING_CONNECT;
}

void MergeGameLogic::ResetConnectBlockLocalPosition(int blockIndex) {
  IndexList g;
  FindAllConnectIndexes(blockIndex, g);
  for (int m : g)
    if (m != blockIndex && blockRef[m]) blockRef[m]->ResetLocalPosition();
}

// Tests that no member is DROPPING; a group of idle blocks passes as well.
bool MergeGameLogic::IsAllBlockDroppingConnectStatus(int blockIndex) const {
  IndexList g;
  FindAllConnectIndexes(blockIndex, g);
  for (int m : g)
    if (blockRef[m] && blockRef[m]->blockStatus == BlockStatus::DROPPING) return false;
  return true;
}

Vec3 MergeGameLogic::GetBlockDropTargetPos(int blockIndex) const {
  if (CalBlockYRow(blockIndex) == 0) {
    engine::Log::Info("不应该走到这里，GetBlockDropTargetPos");
    return Vec3(0, 0, 0);
  }
  return CalBlockPos(blockIndex - kColumns);
}

Block* MergeGameLogic::MakeTakePlaceBlock(int cell) {
  if (!blockBuilder) return nullptr;
  Block* b = blockBuilder->CreateOneBlockComponent(1);
  if (!b) return nullptr;
  engine::GameObject* go = b->gameObject();
  go->SetParent(emp_Blocks.get(), false);
  go->localPosition = CalBlockPos(cell);
  go->SetActive(false);
  b->blockType = BlockType::TAKEPLACE;
  // With number 0, a reservation that gets saved is read back by LoadBlockFromPlayerData as an
  // empty cell.
  b->blockNumber = 0;
  b->blockIndex = cell;  // not relied on; keeps a rise's target sane
  return b;
}

void MergeGameLogic::SetTakePlaceBlock(int blockIndex) {
  IndexList g;
  FindAllConnectIndexes(blockIndex, g);
  for (int m : g) {
    const int c = m - kColumns;
    // Under row 0 c is negative; a cell that is already filled, be it by a member or by another
    // block, keeps its block.
    if (!InBoard(c) || blockRef[c]) continue;
    if (Block* p = MakeTakePlaceBlock(c)) blockRef[c] = p;
  }
}

void MergeGameLogic::UpdateConnectBlockDropping(int blockIndex, float deltaY) {
  IndexList g;
  FindAllConnectIndexes(blockIndex, g);
  for (int m : g) {
    if (m == blockIndex || !blockRef[m]) continue;
    Vec3& p = blockRef[m]->gameObject()->localPosition;
    p.y += deltaY;
  }
}

void MergeGameLogic::UpdateDropFinishPlus(int blockIndex) {
  IndexList g;
  FindAllConnectIndexes(blockIndex, g);
  // Lowest cells first, so that each move frees a cell for the member above: with 8 and 14 linked,
  // 8 goes to 2, then 14 to 8. The other way round, 14 would find 8 taken and stay behind.
  g.SortAscending();
  for (int m : g) {
    if (CalBlockYRow(m) == 0 || !blockRef[m]) continue;
    const int below = m - kColumns;
    if (blockRef[below] && blockRef[below]->IsTakePlaceBlock()) {
      blockRef[below]->DestoryBlock();
      blockRef[below] = nullptr;
    }
    // Never overwrite a block that is somehow in the way: it would be lost.
    if (blockRef[below]) continue;
    Block* b = blockRef[m];
    blockRef[below] = b;
    blockRef[m] = nullptr;
    b->blockIndex = below;
    b->UpdateConnectIndexes(-kColumns);
  }
}

void MergeGameLogic::CheckUpBlockNeedDropPlus(int blockIndex) {
  IndexList g;
  FindAllConnectIndexes(blockIndex, g);
  for (int m : g) CheckUpBlockNeedDrop(m);
}

void MergeGameLogic::CheckUpBlockNeedDrop(int blockIndex) {
  // Only the nearest real block above is asked to drop; reservations on the way are passed over.
  for (int c = blockIndex + kColumns; c < kCells; c += kColumns) {
    Block* b = blockRef[c];
    if (b && !b->IsTakePlaceBlock()) {
      b->CheckBlockNeedDrop(false);
      return;
    }
  }
}

void MergeGameLogic::BreakBlockConnect(int blockIndex) {
  Block* b = InBoard(blockIndex) ? blockRef[blockIndex] : nullptr;
  if (!b) return;
  // A block has at most four neighbours, so its list fits here; the copy lets partners change it.
  int partners[4];
  int n = 0;
  for (int p : b->connectBlockIndexes)
    if (n < 4) partners[n++] = p;
  // A link is stored at both ends, so the partners must forget this cell too, or their groups
  // would still lead here.
  for (int k = 0; k < n; ++k)
    if (InBoard(partners[k]) && blockRef[partners[k]]) blockRef[partners[k]]->RemoveConnectBlock(blockIndex);
  b->ClearAllConnectBlock();
}

void MergeGameLogic::RefreshAllBlock() {
  for (int i = 0; i < kCells; ++i) {
    Block* b = blockRef[i];
    if (!b || !b->IsTakePlaceBlock()) continue;
    const int above = i + kColumns;
    // A reservation stays only while the cell directly above it holds a dropping block: one in
    // cell 2 needs cell 8 to be falling.
    if (above >= kCells || !blockRef[above] || !blockRef[above]->IsDroppingBlock()) {
      b->DestoryBlock();
      blockRef[i] = nullptr;
    }
  }
}

}  // namespace board
