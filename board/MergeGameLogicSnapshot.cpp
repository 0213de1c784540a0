/*
 * Copies the board into the player record and rebuilds it from there, and lets a driver clear,
 * fill, link and read it directly. The record holds one number per cell and two link slots per
 * cell, so a link is stored once, at its left or lower end. Loading creates the blocks first and
 * then restores both ends of their links. The driver's edits check their input and report a
 * refusal through the return value and an optional error text.
 */
#include <string>

#include "board/BlockBuilder.h"
#include "board/BoardCells.h"
#include "board/MergeGameLogic.h"
#include "engine/Log.h"
#include "player/PlayerData.h"

// Snapshots: the board copied to and from the player record, and the driver's view of it.

namespace board {

using engine::Vec3;
using MC = MergeConstantManager;

// ---------------------------------------------------------------- the player record's copy

void MergeGameLogic::SaveBlockToPlayerData() {
  if (!playerData) return;
  // Only filled cells and existing links are written below, so old entries have to go first. The
  // row waiting in newLevelBlockRef is not stored.
  playerData->ClearBlockData();
  for (int i = 0; i < kCells; ++i) {
    Block* b = blockRef[i];
    if (!b) continue;
    playerData->blockData[i] = b->blockNumber;
    // Slot 2 * i is the link to the right and 2 * i + 1 the link upwards: 8 with 9 sets slot 16, 8
    // with 14 sets slot 17. This is the reverse of the link codes in CreateConnect, where even
    // means up.
    if (b->HasConnect(i + 1)) playerData->blockConnectData[2 * i] = 1;
    if (b->HasConnect(i + kColumns)) playerData->blockConnectData[2 * i + 1] = 1;
  }
  playerData->curLevelTime = curLevelTimer;
  playerData->newLevelTime = newLevelTimer;
  playerData->isInGaming = true;
  // The 19s of a flight under way are gone from this board: its 20 is counted with it.
  playerData->snapshotTwentyCount = playerData->curTwentyCount + mTwentiesInFlight;
}

void MergeGameLogic::LoadBlockFromPlayerData() {
  if (!playerData) return;
  for (int i = 0; i < kCells; ++i) {
    const int n = playerData->blockData[i];
    if (n == 0) continue;
    // A damaged record may hold numbers no block can carry; such a cell stays empty.
    if (n < 1 || n > BlockBuilder::kMaxBlockNumber) {
      engine::Log::Warning("stored board: cell " + std::to_string(i) + " holds " + std::to_string(n) +
                           ", not a block number; left empty");
      continue;
    }
    // A cell that is already filled keeps its block, so the stored board shows in full only on an
    // empty one.
    if (!blockRef[i]) CreateNewBlockWithNumber(i, n);
  }
  // A second pass, because a link points to a higher cell whose block the first pass would not
  // have made yet.
  for (int i = 0; i < kCells; ++i) {
    // In the last column i + 1 is the first cell of the next row, no neighbour; likewise the top
    // row has nothing above it.
    if (CalBlockXColumn(i) != kColumns - 1 && playerData->blockConnectData[2 * i] == 1) {
      if (blockRef[i]) blockRef[i]->AddConnectBlock(i + 1);
      if (blockRef[i + 1]) blockRef[i + 1]->AddConnectBlock(i);
    }
    if (CalBlockYRow(i) <= MC::BLOCKYROWCOUNT - 2 && playerData->blockConnectData[2 * i + 1] == 1) {
      if (blockRef[i]) blockRef[i]->AddConnectBlock(i + kColumns);
      if (blockRef[i + kColumns]) blockRef[i + kColumns]->AddConnectBlock(i);
    }
  }
  curLevelTimer = playerData->curLevelTime;
  newLevelTimer = playerData->newLevelTime;
  // Comes after both timers are restored so that the slider can show the loaded values.
  UpdateTimerSlider();
}

// ---------------------------------------------------------------- driver support

bool MergeGameLogic::BoardClear(std::string* /*error*/) {
  // The loop variable is a reference, so setting it to null empties the cell itself. Score and
  // timers are left as they are.
  for (auto& b : blockRef)
    if (b) {
      b->DestoryBlock();
      b = nullptr;
    }
  for (auto& b : newLevelBlockRef)
    if (b) {
      b->DestoryBlock();
      b = nullptr;
    }
  return true;
}

// All checks come before the block is made, so a refused call leaves the board as it was. error
// may be null.
bool MergeGameLogic::BoardPut(int cell, int number, std::string* error) {
  auto fail = [&](const std::string& why) {
    if (error) *error = why;
    return false;
  };
  if (!InBoard(cell)) return fail("cell " + std::to_string(cell) + " is not 0-47");
  if (number < 1 || number > BlockBuilder::kMaxBlockNumber)
    return fail("number " + std::to_string(number) + " is not 1-24");
  if (blockRef[cell]) return fail("cell " + std::to_string(cell) + " is occupied");
  if (!CreateNewBlockWithNumber(cell, number)) return fail("no block could be made (missing Block prefab?)");
  return true;
}

// Checks only that the cells are neighbours and hold real blocks. Group size, equal numbers and
// closed squares, which CreateConnectWithTwoBlocks refuses, are accepted here.
bool MergeGameLogic::BoardLink(int cellA, int cellB, std::string* error) {
  auto fail = [&](const std::string& why) {
    if (error) *error = why;
    return false;
  };
  if (!InBoard(cellA) || !InBoard(cellB)) return fail("cells must be 0-47");
  const int d = cellB - cellA;
  // The row test is needed because 5 and 6 differ by 1 but lie at opposite ends of two rows.
  const bool horizontal = (d == 1 || d == -1) && CalBlockYRow(cellA) == CalBlockYRow(cellB);
  const bool vertical = d == kColumns || d == -kColumns;
  if (!horizontal && !vertical)
    return fail("cells " + std::to_string(cellA) + " and " + std::to_string(cellB) +
                " are not orthogonal neighbours");
  Block* a = blockRef[cellA];
  Block* b = blockRef[cellB];
  if (!a || !b || a->IsTakePlaceBlock() || b->IsTakePlaceBlock()) return fail("both cells must hold blocks");
  a->AddConnectBlock(cellB);
  b->AddConnectBlock(cellA);
  return true;
}

namespace {
nlohmann::json DumpBlock(const Block* b) {
  // An empty cell becomes a JSON null instead of being left out, so the place in the array stays
  // the cell index.
  if (!b) return nullptr;
  const engine::Vec3 p = b->gameObject()->localPosition;
  return nlohmann::json{{"n", b->blockNumber},
                        {"type", BlockTypeName(b->blockType)},
                        {"status", BlockStatusName(b->blockStatus)},
                        {"links", b->connectBlockIndexes},
                        {"x", p.x},
                        {"y", p.y}};
}
}  // namespace

// Changes nothing. Cells are listed from the bottom left, incoming blocks by column, and score and
// twenty are 0 without a player record.
nlohmann::json MergeGameLogic::DumpBoard() const {
  nlohmann::json cells = nlohmann::json::array(), incoming = nlohmann::json::array();
  for (const Block* b : blockRef) cells.push_back(DumpBlock(b));
  for (const Block* b : newLevelBlockRef) incoming.push_back(DumpBlock(b));
  return nlohmann::json{{"cells", std::move(cells)},
                        {"incoming", std::move(incoming)},
                        {"paused", isGamePaused},
                        {"curLevelTimer", curLevelTimer},
                        {"newLevelTimer", newLevelTimer},
                        {"maxNumber", maxNumber},
                        {"newUserStep", newUserStep},
                        {"score", playerData ? playerData->curScore : 0},
                        {"twenty", playerData ? playerData->curTwentyCount : 0}};
}

}  // namespace board
