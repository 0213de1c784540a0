#include "board/MergeGameLogic.h"

#include <cmath>
#include <cstdint>
#include <vector>

#include "board/BlockBgBuilder.h"
#include "board/BlockBuilder.h"
#include "board/RoundPanels.h"
#include "engine/Drawables.h"
#include "engine/Engine.h"
#include "engine/Layout.h"
#include "engine/Log.h"
#include "frame/NexmoorAPIExtension.h"
#include "player/PlayerData.h"
#include "player/PlayerManager.h"

namespace board {

using engine::Vec3;
using MC = MergeConstantManager;

namespace {

inline int ClampIndex(int i) {
  return i < 0 ? 0 : (i > MC::BLOCKMAXCOUNT - 1 ? MC::BLOCKMAXCOUNT - 1 : i);
}
inline bool InBoard(int i) {
  return i >= 0 && i < MC::BLOCKMAXCOUNT;
}
inline float Clampf(float v, float lo, float hi) {
  return v < lo ? lo : (v > hi ? hi : v);
}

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
    int j = Draw(0, count - i);
    int v = order[static_cast<size_t>(j)];
    order.erase(order.begin() + j);
    order.push_back(v);
  }
}

}  // namespace

MergeGameLogic* MergeGameLogic::instance = nullptr;
RoundServices* MergeGameLogic::sServices = nullptr;

MergeGameLogic::MergeGameLogic() = default;
MergeGameLogic::~MergeGameLogic() {
  if (instance == this) instance = nullptr;
}

// ---------------------------------------------------------------- geometry

int MergeGameLogic::CalBlockIndex(Vec3 position) {
  const float col = std::floor(
      (position.x + static_cast<float>(MC::BLOCKSPACEWIDTH_HALF) - static_cast<float>(MC::LEFTBOTTOMX)) /
      static_cast<float>(MC::BLOCKSPACEWIDTH));
  const float row = std::floor(
      (position.y + static_cast<float>(MC::BLOCKSPACEHEIGHT_HALF) - static_cast<float>(MC::LEFTBOTTOMY)) /
      static_cast<float>(MC::BLOCKSPACEHEIGHT));
  return ClampIndex(static_cast<int>(col) + static_cast<int>(row) * kColumns);
}

int MergeGameLogic::CalBlockIndex(int xColumn, int yRow) {
  return ClampIndex(xColumn + yRow * kColumns);
}

Vec3 MergeGameLogic::CalBlockPos(int blockIndex) {
  return Vec3(static_cast<float>(CalBlockXColumn(blockIndex) * MC::BLOCKSPACEWIDTH + MC::LEFTBOTTOMX),
              static_cast<float>(CalBlockYRow(blockIndex) * MC::BLOCKSPACEHEIGHT + MC::LEFTBOTTOMY), 0);
}

void MergeGameLogic::FindAllConnectIndexes(int oldIndex, IndexList& out) const {
  out.clear();
  out.push_back(oldIndex);
  for (int cursor = 0; cursor < out.size(); ++cursor) {
    const int cell = out[cursor];
    Block* b = InBoard(cell) ? blockRef[cell] : nullptr;
    if (!b) break;
    for (int p : b->connectBlockIndexes)
      if (InBoard(p) && blockRef[p] && !out.contains(p)) out.push_back(p);
  }
}

void MergeGameLogic::SaveBlockToPlayerData() {
  if (!playerData) return;
  playerData->ClearBlockData();
  for (int i = 0; i < kCells; ++i) {
    Block* b = blockRef[i];
    if (!b) continue;
    playerData->blockData[i] = b->blockNumber;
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
    if (!blockRef[i]) CreateNewBlockWithNumber(i, n);
  }
  for (int i = 0; i < kCells; ++i) {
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
  UpdateTimerSlider();
}

// ---------------------------------------------------------------- drag

bool MergeGameLogic::CheckIndexCanMerge(int newIndex, int blockNumber) const {
  Block* b = InBoard(newIndex) ? blockRef[newIndex] : nullptr;
  return b && b->blockNumber == blockNumber;
}

bool MergeGameLogic::CheckIndexAvailable(int newIndex) const {
  return InBoard(newIndex) && !blockRef[newIndex];
}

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
  for (;;) {
    bool stepped = false;
    if (tcol < col) {
      const int cand = CalBlockIndex(col - 1, row);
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
  const float L = c.x - MC::BLOCKMOVESPACEX, R = c.x + MC::BLOCKMOVESPACEX;
  const float B = c.y - MC::BLOCKMOVESPACEY, T = c.y + MC::BLOCKMOVESPACEY;
  const int col = CalBlockXColumn(i), row = CalBlockYRow(i);
  auto blocks = [&](int cell) {
    if (!InBoard(cell)) return false;
    Block* o = blockRef[cell];
    if (!o) return false;
    if (group && group->contains(cell)) return false;
    return o->blockNumber != number;
  };
  if (x < L) {
    if (col > 0 && blocks(i - 1)) x = L;
    if (lastY < B) {
      if (row > 0 && col > 0 && blocks(i - 7)) x = L;
    } else if (lastY > T) {
      if (row < 7 && col > 0 && blocks(i + 5)) x = L;
    }
  } else if (x > R) {
    if (col < 5 && blocks(i + 1)) x = R;
    if (lastY < B) {
      if (row > 0 && col < 5 && blocks(i - 5)) x = R;
    } else if (lastY > T) {
      if (row < 7 && col < 5 && blocks(i + 7)) x = R;
    }
  }
  if (y < B) {
    if (row > 0 && blocks(i - 6)) y = B;
    if (x < L) {
      if (row > 0 && col > 0 && blocks(i - 7)) y = B;
    } else if (x > R) {
      if (row > 0 && col < 5 && blocks(i - 5)) y = B;
    }
  } else if (y > T) {
    if (row < 7 && blocks(i + 6)) y = T;
    if (x < L) {
      if (row < 7 && col > 0 && blocks(i + 5)) y = T;
    } else if (x > R) {
      if (row < 7 && col < 5 && blocks(i + 7)) y = T;
    }
  }
}

Vec3 MergeGameLogic::ModifyBlockPos(Vec3 blockPos, Vec3 lastBlockPos, int blockIndex) const {
  Block* b = InBoard(blockIndex) ? blockRef[blockIndex] : nullptr;
  float x = blockPos.x, y = blockPos.y;
  LimitBlockPos(x, y, lastBlockPos.y, blockIndex, b ? b->blockNumber : 0, nullptr);
  return Vec3(x, y, 0);
}

bool MergeGameLogic::CheckIndexAvailablePlus(const IndexList& g, int deltaIndex) const {
  for (int m : g) {
    const int t = m + deltaIndex;
    if (!InBoard(t)) return false;
    if (blockRef[t] && !g.contains(t)) return false;
  }
  return true;
}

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

bool MergeGameLogic::CheckIndexLeftMostPlus(const IndexList& g, int deltaMoveXColumn) const {
  for (int m : g)
    if (CalBlockXColumn(m) + deltaMoveXColumn < 1) return true;
  return false;
}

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
  for (;;) {
    bool stepped = false;
    int k = col + dc;
    if (tcol < k && !CheckIndexLeftMostPlus(g, dc)) {
      const int s = (dc - 1) + dr * kColumns;
      if (CheckIndexCanMergePlus(g, s)) {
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
  if (blockRef[t] || !b) return;
  blockRef[t] = b;
  blockRef[blockIndex] = nullptr;
  b->blockIndex = t;
  b->UpdateConnectIndexes(deltaIndex);
}

void MergeGameLogic::UpdateToNewIndexPlus(int newIndex, int oldIndex) {
  const int d = newIndex - oldIndex;
  IndexList g;
  FindAllConnectIndexes(oldIndex, g);
  g.SortAscending();
  if (d > 0) g.Reverse();
  for (int m : g) UpdateBlockToNewIndex(m, d);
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
    x = Clampf(x, MC::LEFTBOTTOMEDGEX, MC::RIGHTUPEDGEX);
    y = Clampf(y, MC::LEFTBOTTOMEDGEY, MC::RIGHTUPEDGEY);
    if (std::fabs(x - c.x) < std::fabs(bestX)) {
      bestX = x - c.x;
      dx = x - f.x;
    }
    if (std::fabs(y - c.y) < std::fabs(bestY)) {
      bestY = y - c.y;
      dy = y - f.y;
    }
  }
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
  for (int m : g)
    if (m != blockIndex && blockRef[m]) blockRef[m]->blockStatus = BlockStatus::MOVING_CONNECT;
}

// ---------------------------------------------------------------- merge

bool MergeGameLogic::CheckMergePlus(int newIndex, int oldIndex) {
  IndexList g, targets;
  FindAllConnectIndexes(oldIndex, g);
  const int d = newIndex - oldIndex;

  // A falling group's reservations under it go, merge or not.
  for (int m : g) {
    if (CalBlockYRow(m) > 0 && blockRef[m] && blockRef[m - kColumns] &&
        blockRef[m - kColumns]->IsTakePlaceBlock()) {
      blockRef[m - kColumns]->DestoryBlock();
      blockRef[m - kColumns] = nullptr;
    }
  }

  bool merged = false;
  for (int m : g) {
    const int t = m + d;
    if (!InBoard(t) || g.contains(t)) continue;
    Block* target = blockRef[t];
    Block* mover = blockRef[m];
    if (!target || !mover || target->blockNumber != mover->blockNumber) continue;
    IndexList tg;
    FindAllConnectIndexes(t, tg);
    for (int c : tg)
      if (!targets.contains(c)) targets.push_back(c);
    if (target->blockNumber + 1 == maxNumber) {
      LogForFirstMerge20();
      CreateOneTwentyBlock(t);
      CheckIfNeedStopTimeLimitedChallenge();
      BreakBlockConnect(m);
      BreakBlockConnect(t);
      target->DestoryBlock();
      blockRef[t] = nullptr;
    } else {
      if (target->blockNumber == 14) {
        LogForFirstMerge15();
        ShowReach15PanelDelay();
      }
      target->PlusBlockNumber();
      target->SetBlockMergingStatus();
      // A target caught falling or held by the finger merges in its own cell, where the flash is.
      target->ResetLocalPosition();
      if (blockBuilder) blockBuilder->UpdateBlockNumber(target, target->blockNumber);
      BreakBlockConnect(m);
      BreakBlockConnect(t);
      ShowMergeAnim(t);
    }
    AddGameScore(mover->blockNumber);
    mover->DestoryBlock();
    blockRef[m] = nullptr;
    merged = true;
  }
  if (!merged) return false;

  PlayMergeAudioClip();
  PlayMergeVibrate();

  g.SortAscending();
  if (d > 0) g.Reverse();
  for (int m : g) UpdateBlockToNewIndex(m, d);
  for (int m : g) {
    if (!blockRef[m]) CheckUpBlockNeedDrop(m);
    const int t = m + d;
    if (InBoard(t) && blockRef[t] && !blockRef[t]->IsMergingBlock() && !blockRef[t]->IsTakePlaceBlock())
      blockRef[t]->CheckBlockNeedDrop(true);
  }
  for (int c : targets) {
    if (blockRef[c] && !blockRef[c]->IsMergingBlock() && !blockRef[c]->IsTakePlaceBlock())
      blockRef[c]->CheckBlockNeedDrop(true);
    else
      CheckUpBlockNeedDrop(c);
  }

  if (playerData && playerData->isNewUser) {
    newUserStep += 1;
    CreateGuideAnim();
    if (newUserStep == 7) {
      if (playerData->isFirstAllNewUserStep) {
        playerData->isFirstAllNewUserStep = false;
        Services().LogCommonEvent("FinishAllNewUserSteps", "", 0);
        Services().UnlockAchievement(Achievement::achievement_on_the_road);
      }
      if (blockRef[4]) blockRef[4]->cantMoveForNewUser = false;
      ShowGameGuidePanel(false);
    }
  }

  CheckHasSameBlock();
  return true;
}

int MergeGameLogic::GetCurrentMaxNumber() const {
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
  if (mTwentiesInFlight > 0) --mTwentiesInFlight;
  AddTwentyNumber();
  if (engine::GameObject* img = sprite_Merge20Anim.get()) {
    img->SetActive(false);
    img->localScale = Vec3(1, 1, 1);
  }
  Services().LogError("TwentyFlyAnimFinish playing...");
  CheckChallengeFinish();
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
  for (Block* b : blockRef) {
    if (!b) continue;
    const int n = b->blockNumber;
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
  if (first >= 0 && CalBlockYRow(first) >= 4) {
    for (int i = 0; i < half; ++i) DestroyCell(i);
    for (int col = 0; col < kColumns; ++col)
      for (int row = 4; row < MC::BLOCKYROWCOUNT; ++row) {
        Block* b = blockRef[col + row * kColumns];
        if (b && !b->IsTakePlaceBlock()) b->CheckBlockNeedDrop(false);
      }
  } else {
    for (int i = half; i < kCells; ++i) DestroyCell(i);
  }
}

// ---------------------------------------------------------------- gravity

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
  b->blockNumber = 0;
  b->blockIndex = cell;  // not relied on; keeps a rise's target sane
  return b;
}

void MergeGameLogic::SetTakePlaceBlock(int blockIndex) {
  IndexList g;
  FindAllConnectIndexes(blockIndex, g);
  for (int m : g) {
    const int c = m - kColumns;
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
  for (int k = 0; k < n; ++k)
    if (InBoard(partners[k]) && blockRef[partners[k]]) blockRef[partners[k]]->RemoveConnectBlock(blockIndex);
  b->ClearAllConnectBlock();
}

void MergeGameLogic::RefreshAllBlock() {
  for (int i = 0; i < kCells; ++i) {
    Block* b = blockRef[i];
    if (!b || !b->IsTakePlaceBlock()) continue;
    const int above = i + kColumns;
    if (above >= kCells || !blockRef[above] || !blockRef[above]->IsDroppingBlock()) {
      b->DestoryBlock();
      blockRef[i] = nullptr;
    }
  }
}

// ---------------------------------------------------------------- rising rows

void MergeGameLogic::CreateBlock() {
  if (!playerData) return;
  playerData->isFirstMerge15 = true;
  playerData->isFirstMerge20 = true;
  using challenges::GameTargetType;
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
  if (!playerData->isInChallenge) {
    classic();
  } else {
    switch (playerData->curGameTarget.targetType) {
      case GameTargetType::TimeLimitedTarget:
        start = 15, rows = 4, links = 10, startsAt15 = true;
        break;
      case GameTargetType::SurvivalTarget:
        start = 15, rows = 6, links = 10, startsAt15 = true;
        break;
      case GameTargetType::UpMoreRowsOneTime:
        start = 5, rows = 2, links = 0;
        break;
      case GameTargetType::NumberTarget:
      default:
        classic();
        break;
    }
  }
  CreateBlockWithStartNumber(start, rows, links);
  if (startsAt15) playerData->isFirstMerge15 = false;
}

void MergeGameLogic::CreateBlockWithStartNumber(int startNumber, int createRowNumber, int connectNumber) {
  for (int r = 0; r < createRowNumber && r < MC::BLOCKYROWCOUNT; ++r) {
    for (int col = 0; col < kColumns; ++col) {
      const int cell = col + r * kColumns;
      int n = Draw(1, startNumber + 1);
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
  const int codes = 11 * createRowNumber - 6;
  if (codes <= 0) return;
  std::vector<int> order;
  ShuffleCodes(order, codes);
  int made = 0;
  for (int k : order) {
    const int c = k / 2;
    int second;
    if (k % 2 == 1) {
      if (k % 6 == 5) continue;
      second = c + 1;
    } else {
      second = c + kColumns;
    }
    if (!InBoard(c) || !InBoard(second)) continue;
    if (!blockRef[c] || !blockRef[second] || blockRef[c]->IsTakePlaceBlock() ||
        blockRef[second]->IsTakePlaceBlock())
      continue;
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
  return pos < 0 ? 1 : m - 1 - pos;
}

void MergeGameLogic::CreateNewLevelBlock() {
  const int m = GetCurrentMaxNumber();
  for (int i = 0; i < kColumns; ++i) {
    int n = GetNewLevelBlockRandomNumber();
    Block* above = blockRef[i];
    if (above) {
      const int left = (i > 0 && newLevelBlockRef[i - 1]) ? newLevelBlockRef[i - 1]->blockNumber : -1;
      auto excluded = [&](int v) { return v == above->blockNumber || v == left; };
      // Redraw only while some candidate can pass; with none (tiny numbers) the first draw stands.
      bool anyAllowed = false;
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
    b->blockIndex = i;
    b->HideGrayAnim();
    b->SetNewLevelUpMovingBlock();
  }
}

bool MergeGameLogic::NewLevelUpMoving() {
  for (Block* b : blockRef)
    if (b && b->blockStatus != BlockStatus::IDLE) return false;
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
  for (Block* b : blockRef)
    if (b && !b->IsTakePlaceBlock() && b->blockStatus != BlockStatus::UPMOVINGFINISH) return;
  for (Block* b : newLevelBlockRef)
    if (b && b->blockStatus != BlockStatus::UPMOVINGFINISH) return;
  FinishUpMoving();
}

void MergeGameLogic::FinishUpMoving() {
  for (int k = kCells - kColumns - 1; k >= 0; --k) {
    Block* b = blockRef[k];
    if (!b || blockRef[k + kColumns]) continue;
    blockRef[k + kColumns] = b;
    blockRef[k] = nullptr;
    b->blockStatus = BlockStatus::IDLE;
    b->blockIndex = k + kColumns;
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
  CreateConnect();
  curUpRowCount += 1;
  if (playerData && playerData->isInChallenge && curUpRowCount < upRowCount) NewLevelUpMoving();
}

void MergeGameLogic::CreateConnect() {
  const int m = GetCurrentMaxNumber();
  if (m < 10) return;
  const int twenty = playerData ? playerData->curTwentyCount : 0;
  std::vector<int> keys, weights;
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
  bool bad = g.size() > limit;
  if (!bad) {
    uint64_t seen = 0;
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
  if (playerData && playerData->curTwentyCount > 0) return 10;
  const int m = GetCurrentMaxNumber();
  if (m < 10) return 13;
  if (m < 15) return 12;
  return 11;
}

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

// ---------------------------------------------------------------- main loop and round start

void MergeGameLogic::StartGame() {
  BoardClear(nullptr);
  CancelRoundTasks();
  mRoundWon = false;
  // A new round: nothing of the last one holds the board or stays on screen over it.
  for (int h = 0; h < static_cast<int>(PauseHolder::kCount); ++h)
    if (GameObjectRef* panel = PanelOfHolder(static_cast<PauseHolder>(h))) ShowObject(*panel, false);
  mPauseHolders = 0;
  isGamePaused = false;
  HidePopupMask();
  if (playerData) playerData->snapshotTwentyCount = -1;
  if (!playerData) return;
  if (playerData->isNewUser) {
    PrepareGameTarget();
    ResetGame();
    InitUI();
    newUserStep = 1;
    CreateNewUserBlock();
    if (playerData->isFirstNewUserTeach) {
      playerData->isFirstNewUserTeach = false;
      Services().LogCommonEvent("EnterNewUserTeach", "", 0);
      Services().SendStartTrialEvent("EnterNewUserTeach", "trailStep", 0);
    }
    StartOneNewRoundLog();
    return;
  }
  const bool wasInGaming = playerData->isInGaming;
  PrepareGameTarget();
  if (wasInGaming) {
    InitUI();
    LoadBlockFromPlayerData();
    ShowGameWaitingPanel();
    return;
  }
  ResetGame();
  InitUI();
  CreateBlock();
  StartOneNewRoundLog();
}

void MergeGameLogic::ResetGame() {
  curLevelTimer = 0;
  newLevelTimer = timeScale * 13.0f;
  if (playerData) {
    playerData->curScore = 0;
    playerData->curTwentyCount = 0;
    playerData->curLeftRewardAdTimes = 3;
  }
  if (engine::GameObject* root = emp_Blocks.get()) {
    std::vector<Block*> active;
    for (auto& ch : root->children())
      if (ch->activeSelf())
        if (Block* b = ch->GetComponent<Block>()) active.push_back(b);
    for (Block* b : active) b->DestoryBlock();
  }
  blockRef.fill(nullptr);
}

void MergeGameLogic::CreateBlockBg() {
  if (!blockBgBuilder) return;
  for (int row = 0; row < MC::BLOCKYROWCOUNT; ++row)
    for (int col = 0; col < kColumns; ++col) {
      engine::GameObject* bg = blockBgBuilder->CreateOneBlockBg();
      if (!bg) continue;
      bg->SetParent(emp_BlockBgs.get(), false);
      bg->localPosition = CalBlockPos(col + row * kColumns);
    }
}

void MergeGameLogic::UpdateTimerSlider() {
  engine::GameObject* go = img_TimeProgress.get();
  engine::Image* img = go ? go->GetComponent<engine::Image>() : nullptr;
  if (!img) return;
  float fill = newLevelTimer > 0 ? 1.0f - curLevelTimer / newLevelTimer : 0.0f;
  if (!(fill >= 0)) fill = 0;  // also NaN
  img->fillAmount = Clampf(fill, 0, 1);
}

void MergeGameLogic::UpdateAllBlocks() {
  for (int i = 0; i < kCells; ++i) {
    Block* b = blockRef[i];
    if (!b || !b->IsMovingBlock()) continue;
    b->blockStatus = BlockStatus::IDLE;
    SetConnectBlockIdle(i);
    b->ResetLocalPosition();
    ResetConnectBlockLocalPosition(i);
    b->CheckBlockNeedDrop(false);
  }
}

bool MergeGameLogic::IsChallengeTimeLimited() const {
  return playerData && playerData->isInChallenge &&
         playerData->curGameTarget.targetType == challenges::GameTargetType::TimeLimitedTarget;
}

void MergeGameLogic::Update(float dt) {
  ReleaseMessageHold();
  if (isGamePaused || !playerData) return;
  if (playerData->isNewUser) {
    Block* b = blockRef[3];
    if (newUserStep == 2 && b && b->blockNumber == 4 && b->blockStatus == BlockStatus::IDLE) {
      newUserStep = 3;
      CreateGuideAnim();
    }
    return;
  }
  curLevelTimer += dt;
  UpdateTimerSlider();
  if (curLevelTimer > newLevelTimer) {
    curUpRowCount = 0;
    if (NewLevelUpMoving()) {
      curLevelTimer = 0;
      newLevelTimer = static_cast<float>(upRowCount) * 0.2f + timeScale * static_cast<float>(NextLevelTime());
    }
  }
  // The round may have just ended above; a second end in the same frame would double it.
  if (IsChallengeTimeLimited() && !isGamePaused) {
    playerData->challengeLeftTime -= dt;
    if (auto* t = PanelOf<IDailyChallengeTitlePanel>(dailyChallengeTitlePanel))
      t->UpdateCurTimeLeft(playerData->challengeLeftTime);
    if (playerData->challengeLeftTime <= 0) {
      if (playerData->curLeftRewardAdTimes >= 1) {
        ShowGameRewardAdPanel();
      } else {
        ShowGameEndAnim();
      }
    }
  }
  curPlayerDataSaveTimer += dt;
  if (curPlayerDataSaveTimer > playerDataSaveTime) {
    curPlayerDataSaveTimer = 0;
    bool allIdle = true;
    for (Block* b : blockRef)
      if (b && b->blockStatus != BlockStatus::IDLE) {
        allIdle = false;
        break;
      }
    if (allIdle) SaveBlockToPlayerData();
  }
  curRefreshBlockTime += dt;
  if (curRefreshBlockTime > refreshBlockTime) {
    curRefreshBlockTime = 0;
    RefreshAllBlock();
  }
}

// ---------------------------------------------------------------- visuals

void MergeGameLogic::PlayBlockParticle(int index) {
  Block* b = InBoard(index) ? blockRef[index] : nullptr;
  if (!b || b->IsTakePlaceBlock() || !blockBuilder) return;
  engine::GameObject* burst = blockBuilder->CreateBlockParticle(b->blockNumber);
  if (!burst) return;
  burst->localRotation = 0;
  burst->SetWorldPosition(CalBlockPos(index));
  burst->SetParent(emp_Particles.get(), true);
}

void MergeGameLogic::ShowGrayAnim() {
  int n = 0;
  for (Block* b : blockRef)
    if (b) ++n;
  int k = 0;
  for (Block* b : blockRef) {
    if (!b) continue;
    b->PlayGrayAnimWithDelay(1.5f / static_cast<float>(n) * static_cast<float>(k));
    ++k;
  }
}

// ---------------------------------------------------------------- driver support

bool MergeGameLogic::BoardClear(std::string* /*error*/) {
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

bool MergeGameLogic::BoardLink(int cellA, int cellB, std::string* error) {
  auto fail = [&](const std::string& why) {
    if (error) *error = why;
    return false;
  };
  if (!InBoard(cellA) || !InBoard(cellB)) return fail("cells must be 0-47");
  const int d = cellB - cellA;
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

// ---------------------------------------------------------------- component

void MergeGameLogic::LoadFields(const nlohmann::json& fields, engine::LayoutContext& ctx) {
  frame::LoadSceneRefs(kSceneRefs, *this, fields, ctx);
  auto num = [&](const char* key, float& out) {
    auto it = fields.find(key);
    if (it != fields.end() && it->is_number()) out = it->get<float>();
  };
  num("playerDataSaveTime", playerDataSaveTime);
  num("refreshBlockTime", refreshBlockTime);
}

void MergeGameLogic::ResolveMissingSceneRefs() {
  // References the layout did not set are looked up by their names in this screen's tree.
  engine::GameObject* top = gameObject();
  while (top && top->parent()) top = top->parent();
  for (const frame::SceneRef<MergeGameLogic>& r : kSceneRefs) {
    GameObjectRef& ref = this->*r.member;
    const char* key = r.name;
    if (ref) continue;
    engine::GameObject* found = top ? (top->name == key ? top : top->FindDeep(key)) : nullptr;
    if (!found && engine::Engine::HasCurrent()) {
      for (auto& r : engine::Engine::Current().Roots()) {
        found = r->name == key ? r.get() : r->FindDeep(key);
        if (found) break;
      }
    }
    if (found) ref = found->SelfRef();
  }
  if (!emp_Blocks) emp_Blocks = gameObject()->SelfRef();
  if (!emp_BlockBgs) emp_BlockBgs = emp_Blocks;
  if (!emp_Particles) emp_Particles = emp_Blocks;
}

void MergeGameLogic::OnDestroy() {
  if (instance == this) instance = nullptr;
}

}  // namespace board
