/*
 * Moves a held block, alone or with its linked group, from cell to cell and limits where it is
 * drawn. UpdateNewIndex and UpdateNewIndexPlus walk toward the target through free cells, stop at
 * a matching number and only return a cell; CheckUpdateToNewIndex or UpdateToNewIndexPlus then
 * changes blockRef. LimitBlockPos works on drawn positions instead and holds a block near its
 * cell's centre when another number is in the way. The Plus methods treat the group as one rigid
 * shape, shifted by a single index offset.
 */
#include <cmath>

#include "board/BoardCells.h"
#include "board/MergeGameLogic.h"

// Dragging: the walk of a held block (or linked group) from cell to cell, and where it may go.

namespace board {

using engine::Vec3;
using MC = MergeConstantManager;

namespace {

// -1 below lo, +1 above hi, 0 within.
int Beyond(float v, float lo, float hi) {
  return v < lo ? -1 : (v > hi ? 1 : 0);
}

// What stops a block of `number` dragged out of cell `at`: a neighbour of another number; the
// cells of the dragged group itself never do.
struct DragStop {
  const MergeGameLogic& logic;
  int at, number;
  const IndexList* group;

  // The neighbour dc columns and dr rows away (each -1, 0 or +1); off the board stops nothing.
  bool Stops(int dc, int dr) const {
    const int col = MergeGameLogic::CalBlockXColumn(at), row = MergeGameLogic::CalBlockYRow(at);
    // The column has to be tested before the index is formed, because a step past the side lands
    // on a real cell of another row: 5 + 1 is 6, the first cell of row 1.
    if ((dc < 0 && col <= 0) || (dc > 0 && col >= MergeGameLogic::kColumns - 1)) return false;
    if ((dr < 0 && row <= 0) || (dr > 0 && row >= MC::BLOCKYROWCOUNT - 1)) return false;
    const int cell = at + dc + dr * MergeGameLogic::kColumns;
    if (!InBoard(cell)) return false;
    Block* o = logic.blockRef[cell];
    if (!o) return false;
    if (group && group->contains(cell)) return false;
    return o->blockNumber != number;
  }
};

}  // namespace

bool MergeGameLogic::CheckIndexCanMerge(int newIndex, int blockNumber) const {
  Block* b = InBoard(newIndex) ? blockRef[newIndex] : nullptr;
  return b && b->blockNumber == blockNumber;
}

bool MergeGameLogic::CheckIndexAvailable(int newIndex) const {
  return InBoard(newIndex) && !blockRef[newIndex];
}

// Moves only the blockRef entry. The block's own blockIndex and links stay as they were, unlike in
// UpdateBlockToNewIndex.
bool MergeGameLogic::CheckUpdateToNewIndex(int newIndex, int oldIndex) {
  if (!CheckIndexAvailable(newIndex) || !InBoard(oldIndex)) return false;
  blockRef[newIndex] = blockRef[oldIndex];
  blockRef[oldIndex] = nullptr;
  return true;
}

int MergeGameLogic::UpdateNewIndex(int newIndex, int oldIndex) {
  int col = CalBlockXColumn(oldIndex), row = CalBlockYRow(oldIndex);
  const int tcol = CalBlockXColumn(newIndex), trow = CalBlockYRow(newIndex);
  Block* moving = blockRef[oldIndex];
  if (!moving) return oldIndex;
  const int n = moving->blockNumber;
  // Each turn tries one step sideways and then one up or down from the column just reached. On an
  // empty board, cell 0 to cell 14 goes through 1, 7 and 8. Each step brings the target nearer, so
  // the loop ends on arrival or when no step is free.
  for (;;) {
    bool stepped = false;
    if (tcol < col) {
      const int cand = CalBlockIndex(col - 1, row);
      // The matching cell is returned although it is occupied, and the walk ends there even when
      // the target lies further on.
      if (CheckIndexCanMerge(cand, n)) return cand;
      if (CheckIndexAvailable(cand)) {
        --col;
        stepped = true;
      }
    } else if (col < tcol) {
      const int cand = CalBlockIndex(col + 1, row);
      if (CheckIndexCanMerge(cand, n)) return cand;
      if (CheckIndexAvailable(cand)) {
        ++col;
        stepped = true;
      }
    }
    if (row < trow) {
      const int cand = CalBlockIndex(col, row + 1);
      if (CheckIndexCanMerge(cand, n)) return cand;
      if (CheckIndexAvailable(cand)) {
        ++row;
        stepped = true;
      }
    } else if (trow < row) {
      const int cand = CalBlockIndex(col, row - 1);
      if (CheckIndexCanMerge(cand, n)) return cand;
      if (CheckIndexAvailable(cand)) {
        --row;
        stepped = true;
      }
    }
    if (!stepped) return CalBlockIndex(col, row);
  }
}

void MergeGameLogic::LimitBlockPos(float& x, float& y, float lastY, int i, int number,
                                   const IndexList* group) const {
  const Vec3 c = CalBlockPos(i);
  // Blocks are 160 wide in cells of 180, so 20 units off centre bring a block right up against its
  // neighbour. For cell 0, centred at x = -450, a stop on the right holds x at -430; without one,
  // x stays as asked.
  const float L = c.x - MC::BLOCKMOVESPACEX, R = c.x + MC::BLOCKMOVESPACEX;
  const float B = c.y - MC::BLOCKMOVESPACEY, T = c.y + MC::BLOCKMOVESPACEY;
  const DragStop stop{*this, i, number, group};
  // Past an edge, the neighbour on that side holds the block at the edge, and so does the corner
  // cell it heads for: sideways toward the row it came from, then upward or downward toward the
  // column it is in after the sideways limit.
  const int sx = Beyond(x, L, R), lastSy = Beyond(lastY, B, T);
  if (sx != 0 && (stop.Stops(sx, 0) || (lastSy != 0 && stop.Stops(sx, lastSy)))) x = sx < 0 ? L : R;
  // A block held sideways sits exactly on the edge, where Beyond gives 0, so the corner cell no
  // longer counts for y.
  const int sy = Beyond(y, B, T), nowSx = Beyond(x, L, R);
  if (sy != 0 && (stop.Stops(0, sy) || (nowSx != 0 && stop.Stops(nowSx, sy)))) y = sy < 0 ? B : T;
}

Vec3 MergeGameLogic::ModifyBlockPos(Vec3 blockPos, Vec3 lastBlockPos, int blockIndex) const {
  Block* b = InBoard(blockIndex) ? blockRef[blockIndex] : nullptr;
  float x = blockPos.x, y = blockPos.y;
  // An empty cell passes 0 as its number. No group is given, so linked blocks stop this one like
  // any others.
  LimitBlockPos(x, y, lastBlockPos.y, blockIndex, b ? b->blockNumber : 0, nullptr);
  return Vec3(x, y, 0);
}

bool MergeGameLogic::CheckIndexAvailablePlus(const IndexList& g, int deltaIndex) const {
  for (int m : g) {
    const int t = m + deltaIndex;
    if (!InBoard(t)) return false;
    // The group's own cells count as free because all its members move together: for cells 0 and 1
    // shifted by 1, only cell 2 must be empty.
    if (blockRef[t] && !g.contains(t)) return false;
  }
  return true;
}

// True when at least one member lands on an equal number and none lands on a different one. For
// cells 0 and 1 moving up, a match in 6 with 7 empty is enough, but another number in 7 refuses
// the move. With both empty it is false, and CheckIndexAvailablePlus decides.
bool MergeGameLogic::CheckIndexCanMergePlus(const IndexList& g, int deltaIndex) const {
  bool any = false;
  for (int m : g) {
    const int t = m + deltaIndex;
    if (!InBoard(t)) return false;
    Block* target = blockRef[t];
    if (!target || g.contains(t)) continue;
    Block* mover = blockRef[m];
    if (!mover || target->blockNumber != mover->blockNumber) return false;
    any = true;
  }
  return any;
}

// Tells whether some member, after the columns already walked, stands in column 0. One more step
// left would then carry its index into the row below, which a range test on the index alone can
// miss.
bool MergeGameLogic::CheckIndexLeftMostPlus(const IndexList& g, int deltaMoveXColumn) const {
  for (int m : g)
    if (CalBlockXColumn(m) + deltaMoveXColumn < 1) return true;
  return false;
}

// The same guard for the right side: kColumns - 2 is 4, so a member in column 5 forbids another
// step right.
bool MergeGameLogic::CheckIndexRightMostPlus(const IndexList& g, int deltaMoveXColumn) const {
  for (int m : g)
    if (CalBlockXColumn(m) + deltaMoveXColumn > kColumns - 2) return true;
  return false;
}

int MergeGameLogic::UpdateNewIndexPlus(int newIndex, int oldIndex) {
  IndexList g;
  FindAllConnectIndexes(oldIndex, g);
  const int col = CalBlockXColumn(oldIndex), row = CalBlockYRow(oldIndex);
  const int tcol = CalBlockXColumn(newIndex), trow = CalBlockYRow(newIndex);
  int dc = 0, dr = 0;
  // blockRef does not change during the walk. Each trial offset is applied to the group's starting
  // cells, so those cells stay open to it throughout.
  for (;;) {
    bool stepped = false;
    int k = col + dc;
    if (tcol < k && !CheckIndexLeftMostPlus(g, dc)) {
      const int s = (dc - 1) + dr * kColumns;
      if (CheckIndexCanMergePlus(g, s)) {
        // The merging step is counted before leaving, so the returned cell is where the held block
        // would be, even if the match lies under another member.
        dc -= 1;
        break;
      }
      if (CheckIndexAvailablePlus(g, s)) {
        dc -= 1;
        stepped = true;
      }
    }
    k = col + dc;
    if (k < tcol && !CheckIndexRightMostPlus(g, dc)) {
      const int s = (dc + 1) + dr * kColumns;
      if (CheckIndexCanMergePlus(g, s)) {
        dc += 1;
        break;
      }
      if (CheckIndexAvailablePlus(g, s)) {
        dc += 1;
        stepped = true;
      }
    }
    // Rows need no edge guard like the columns: a step past the top or bottom gives an index off
    // the board, which both checks refuse.
    if (row + dr < trow) {
      const int s = dc + (dr + 1) * kColumns;
      if (CheckIndexCanMergePlus(g, s)) {
        dr += 1;
        break;
      }
      if (CheckIndexAvailablePlus(g, s)) {
        dr += 1;
        stepped = true;
      }
    }
    if (trow < row + dr) {
      const int s = dc + (dr - 1) * kColumns;
      if (CheckIndexCanMergePlus(g, s)) {
        dr -= 1;
        break;
      }
      if (CheckIndexAvailablePlus(g, s)) {
        dr -= 1;
        stepped = true;
      }
    }
    if (!stepped) break;
  }
  return ClampIndex(col + dc + (row + dr) * kColumns);
}

void MergeGameLogic::UpdateBlockToNewIndex(int blockIndex, int deltaIndex) {
  const int t = blockIndex + deltaIndex;
  if (!InBoard(t) || !InBoard(blockIndex)) return;
  Block* b = blockRef[blockIndex];
  // An occupied target leaves the block where it is, so the caller has to move the cells in an
  // order that frees each target first.
  if (blockRef[t] || !b) return;
  blockRef[t] = b;
  blockRef[blockIndex] = nullptr;
  b->blockIndex = t;
  // Links are stored as cell indexes, so they hold only if every linked block shifts by the same
  // delta.
  b->UpdateConnectIndexes(deltaIndex);
}

void MergeGameLogic::UpdateToNewIndexPlus(int newIndex, int oldIndex) {
  const int d = newIndex - oldIndex;
  IndexList g;
  FindAllConnectIndexes(oldIndex, g);
  // The leading cells go first. For cells 0 and 1 moving by 1, block 1 goes to 2 and then 0 to 1;
  // the other way round, block 0 would find cell 1 taken.
  g.SortAscending();
  if (d > 0) g.Reverse();
  for (int m : g) UpdateBlockToNewIndex(m, d);
  // A separate loop, because the drop check needs the whole group moved. The list still holds the
  // old cells, whose upper neighbours may have lost their support.
  for (int m : g) CheckUpBlockNeedDrop(m);
}

void MergeGameLogic::ModifyBlockPosPlus(Vec3 blockPos, Vec3 lastBlockPos, int blockIndex) {
  float dx = blockPos.x - lastBlockPos.x, dy = blockPos.y - lastBlockPos.y;
  float bestX = 10000, bestY = 10000;
  IndexList g;
  FindAllConnectIndexes(blockIndex, g);
  for (int k : g) {
    Block* b = blockRef[k];
    if (!b) continue;
    const Vec3 f = b->gameObject()->localPosition;
    const Vec3 c = CalBlockPos(k);
    float x = f.x + dx, y = f.y + dy;
    LimitBlockPos(x, y, f.y, k, b->blockNumber, &g);
    // The outer limits lie 30 units beyond the centres of the outermost cells, such as 480 against
    // 450 on the right.
    x = Clampf(x, MC::LEFTBOTTOMEDGEX, MC::RIGHTUPEDGEX);
    y = Clampf(y, MC::LEFTBOTTOMEDGEY, MC::RIGHTUPEDGEY);
    // The member that ends nearest its own centre sets the shift for all. If two members stand 10
    // right of centre and the drag asks for 30, one held at 20 cuts the shift to 10 for both.
    if (std::fabs(x - c.x) < std::fabs(bestX)) {
      bestX = x - c.x;
      dx = x - f.x;
    }
    if (std::fabs(y - c.y) < std::fabs(bestY)) {
      bestY = y - c.y;
      dy = y - f.y;
    }
  }
  // The shift is applied only after every member has been tried, so the group keeps its shape.
  for (int k : g) {
    Block* b = blockRef[k];
    if (!b) continue;
    Vec3& p = b->gameObject()->localPosition;
    p = Vec3(p.x + dx, p.y + dy, 0);
  }
}

void MergeGameLogic::SetConnectBlockMoving(int blockIndex) {
  IndexList g;
  FindAllConnectIndexes(blockIndex, g);
  // The held block is left out and keeps its own status; only the blocks pulled along are marked.
  for (int m : g)
    if (m != blockIndex && blockRef[m]) blockRef[m]->blockStatus = BlockStatus::MOVING_CONNECT;
}

}  // namespace board
