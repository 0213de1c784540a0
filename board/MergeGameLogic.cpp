#include "board/MergeGameLogic.h"

#include <cmath>
#include <vector>

#include "board/BlockBgBuilder.h"
#include "board/BlockBuilder.h"
#include "board/BoardCells.h"
#include "board/RoundPanels.h"
#include "challenges/ChallengeKinds.h"
#include "engine/Drawables.h"
#include "engine/Engine.h"
#include "engine/Layout.h"
#include "player/PlayerData.h"
#include "player/PlayerManager.h"

namespace board {

using engine::Vec3;
using MC = MergeConstantManager;

MergeGameLogic* MergeGameLogic::instance = nullptr;

MergeGameLogic::MergeGameLogic() = default;
// The test keeps an old controller that goes away late from clearing the pointer of a newer one.
MergeGameLogic::~MergeGameLogic() {
  if (instance == this) instance = nullptr;
}

// ---------------------------------------------------------------- geometry

int MergeGameLogic::CalBlockIndex(Vec3 position) {
  // Positions are cell centres, so half a cell is added before dividing: x = -450 gives 90 / 180
  // and column 0, x = -360 gives column 1. Floor matters left of the board, where a cast would
  // round -0.33 up to column 0.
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
  // Cell 8 is column 2 of row 1, so its centre is 2 * 180 - 450 = -90 across and 180 - 740 = -560
  // up.
  return Vec3(static_cast<float>(CalBlockXColumn(blockIndex) * MC::BLOCKSPACEWIDTH + MC::LEFTBOTTOMX),
              static_cast<float>(CalBlockYRow(blockIndex) * MC::BLOCKSPACEHEIGHT + MC::LEFTBOTTOMY), 0);
}

// Walks the links breadth first. The result list is also the queue, and its contains test keeps a
// cell from entering twice, so rings of links end.
void MergeGameLogic::FindAllConnectIndexes(int oldIndex, IndexList& out) const {
  out.clear();
  out.push_back(oldIndex);
  for (int cursor = 0; cursor < out.size(); ++cursor) {
    const int cell = out[cursor];
    Block* b = InBoard(cell) ? blockRef[cell] : nullptr;
    // Only the starting cell can be empty, since linked cells are added only when occupied. The
    // list then holds just that cell, so callers still have to test blockRef.
    if (!b) break;
    for (int p : b->connectBlockIndexes)
      if (InBoard(p) && blockRef[p] && !out.contains(p)) out.push_back(p);
  }
}

// ---------------------------------------------------------------- main loop and round start

void MergeGameLogic::StartGame() {
  BoardClear(nullptr);
  CancelRoundTasks();
  mRoundWon = false;
  // A new round: nothing of the last one holds the board or stays on screen over it.
  for (int h = 0; h < static_cast<int>(PauseHolder::kCount); ++h)
    if (GameObjectRef* panel = PanelOfHolder(static_cast<PauseHolder>(h))) ShowObject(*panel, false);
  // The holders are dropped directly, not through ReleasePause, which would let play go on in the
  // middle of the reset. isGamePaused has to change with them.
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
  // Read before PrepareGameTarget, so the choice below rests on the record as it stood on entry.
  const bool wasInGaming = playerData->isInGaming;
  PrepareGameTarget();
  // A round in progress skips ResetGame, which would zero its score and twenty count, and it is
  // not logged as a new round. It opens behind the waiting panel.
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
    // The blocks are gathered first, so the loop over the children is over before DestoryBlock can
    // change that list.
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

namespace {
// The last seconds before a rise that would find the top row taken: the bar warns.
constexpr float kRiseWarningSeconds = 3.0f;
constexpr engine::Color kTimeBarWarning{1.0f, 0.36f, 0.26f, 1.0f};
}  // namespace

void MergeGameLogic::UpdateTimerSlider() {
  engine::GameObject* go = img_TimeProgress.get();
  engine::Image* img = go ? go->GetComponent<engine::Image>() : nullptr;
  if (!img) return;
  float fill = newLevelTimer > 0 ? 1.0f - curLevelTimer / newLevelTimer : 0.0f;
  if (!(fill >= 0)) fill = 0;  // also NaN
  img->fillAmount = Clampf(fill, 0, 1);
  if (timeBarRestColor.a < 0) timeBarRestColor = img->color;
  bool topTaken = false;
  for (int c = kCells - kColumns; c < kCells && !topTaken; ++c) topTaken = blockRef[c] != nullptr;
  img->color =
      topTaken && newLevelTimer - curLevelTimer <= kRiseWarningSeconds ? kTimeBarWarning : timeBarRestColor;
}

// Lets go of held blocks. The block and its group go idle and return to their cells before the
// drop check, which therefore starts from a settled group.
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
         challenges::IsTimedKind(playerData->curGameTarget.targetType);
}

void MergeGameLogic::Update(float dt) {
  ReleaseMessageHold();
  if (isGamePaused || !playerData) return;
  if (playerData->isNewUser) {
    UpdateGuideHint();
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
  // The delays spread the blocks over 1.5 seconds in cell order, bottom row first: three blocks
  // start at 0, 0.5 and 1 second. On an empty board the division is not reached.
  int k = 0;
  for (Block* b : blockRef) {
    if (!b) continue;
    b->PlayGrayAnimWithDelay(1.5f / static_cast<float>(n) * static_cast<float>(k));
    ++k;
  }
}

// ---------------------------------------------------------------- component

void MergeGameLogic::LoadFields(const nlohmann::json& fields, engine::LayoutContext& ctx) {
  frame::LoadSceneRefs(kSceneRefs, *this, fields, ctx);
  // A missing key or a value that is not a number leaves the field at its default.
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
  // The blocks' container is settled first because the other two fall back to it.
  if (!emp_Blocks) emp_Blocks = gameObject()->SelfRef();
  if (!emp_BlockBgs) emp_BlockBgs = emp_Blocks;
  if (!emp_Particles) emp_Particles = emp_Blocks;
}

void MergeGameLogic::OnDestroy() {
  if (instance == this) instance = nullptr;
}

}  // namespace board
