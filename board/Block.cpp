#include "board/Block.h"

#include <algorithm>
#include <cmath>

#include "board/BlockAnimator.h"
#include "board/BlockBuilder.h"
#include "board/MergeConstantManager.h"
#include "board/MergeGameLogic.h"
#include "engine/Drawables.h"
#include "engine/Engine.h"
#include "engine/Layout.h"
#include "engine/Log.h"

namespace board {

using engine::Vec3;
using MC = MergeConstantManager;

const char* BlockStatusName(BlockStatus s) {
  switch (s) {
    case BlockStatus::IDLE:
      return "IDLE";
    case BlockStatus::MOVING:
      return "MOVING";
    case BlockStatus::MOVING_CONNECT:
      return "MOVING_CONNECT";
    case BlockStatus::MERGING:
      return "MERGING";
    case BlockStatus::DROPPING:
      return "DROPPING";
    case BlockStatus::DROPPING_CONNECT:
      return "DROPPING_CONNECT";
    case BlockStatus::UPMOVING:
      return "UPMOVING";
    case BlockStatus::UPMOVINGFINISH:
      return "UPMOVINGFINISH";
    case BlockStatus::DESTORY:
      return "DESTORY";
  }
  // Reached only by a value outside the enum, such as a cast integer. With no default label,
  // compilers can warn when a new status has no case.
  return "?";
}

const char* BlockTypeName(BlockType t) {
  switch (t) {
    case BlockType::NUMBER:
      return "NUMBER";
    case BlockType::STAR:
      return "STAR";
    case BlockType::BOMB:
      return "BOMB";
    case BlockType::TAKEPLACE:
      return "TAKEPLACE";
  }
  return "?";
}

namespace {
void SetActiveRef(const engine::Ref<engine::GameObject>& r, bool on) {
  if (engine::GameObject* g = r.get()) g->SetActive(on);
}
}  // namespace

bool Block::HasConnect(int index) const {
  return std::find(connectBlockIndexes.begin(), connectBlockIndexes.end(), index) !=
         connectBlockIndexes.end();
}

// Turns a neighbour's cell index into the side it lies on. Rows are numbered upwards, so adding
// BLOCKXCOLUMNCOUNT means one cell up: for block 7, index 6 is kLeft, 8 is kRight and 7 +
// BLOCKXCOLUMNCOUNT is kUp. Any other distance gives kNoBar.
Block::Bar Block::BarFor(int index, bool logWhenNone) const {
  if (blockIndex == index + 1) return kLeft;
  if (index == blockIndex + MC::BLOCKXCOLUMNCOUNT) return kUp;
  if (index == blockIndex + 1) return kRight;
  if (blockIndex == index + MC::BLOCKXCOLUMNCOUNT) return kBottom;
  if (logWhenNone) engine::Log::Info("传入的连接Index数据有误！");
  return kNoBar;
}

engine::GameObject* Block::BarObject(Bar bar) const {
  if (bar == kNoBar) return nullptr;
  // The pointer cached by Awake wins; a bar outside this block's tree was not cached and is
  // resolved through its handle on each call.
  if (mBars[bar]) return mBars[bar];
  switch (bar) {
    case kLeft:
      return leftConnectSprite.get();
    case kRight:
      return rightConnectSprite.get();
    case kUp:
      return upConnectSprite.get();
    case kBottom:
      return bottomConnectSprite.get();
    case kNoBar:
      break;
  }
  return nullptr;
}

void Block::ShowBar(Bar bar, bool on) {
  if (engine::GameObject* g = BarObject(bar)) g->SetActive(on);
}

// Links one way only: the neighbour's own list is not touched here. The block itself, a duplicate
// or a cell that is not adjacent leaves both the list and the bars unchanged.
void Block::AddConnectBlock(int index) {
  if (index == blockIndex || HasConnect(index)) return;
  const Bar bar = BarFor(index, true);
  if (bar == kNoBar) return;
  ShowBar(bar, true);
  connectBlockIndexes.push_back(index);
}

void Block::RemoveConnectBlock(int index) {
  auto it = std::find(connectBlockIndexes.begin(), connectBlockIndexes.end(), index);
  if (it == connectBlockIndexes.end()) return;
  connectBlockIndexes.erase(it);
  // The side is worked out from the current blockIndex, so a link must be removed while blockIndex
  // and the stored index still describe the same placement.
  ShowBar(BarFor(index, false), false);
}

void Block::ClearAllConnectBlock() {
  connectBlockIndexes.clear();
  for (Bar b : {kLeft, kRight, kUp, kBottom}) ShowBar(b, false);
}

// Shifts the stored links when the whole group moves. The bars need no change as long as
// blockIndex moves by the same delta: block 7 linked to 8, shifted by 1, becomes 8 linked to 9,
// still on the right.
void Block::UpdateConnectIndexes(int deltaIndex) {
  for (int& i : connectBlockIndexes) i += deltaIndex;
}

void Block::ResetLocalPosition() {
  gameObject()->localPosition = MergeGameLogic::CalBlockPos(blockIndex);
}

// Aims one row up without touching blockIndex; Update does the travelling. Without a live board
// the target is computed directly from the cell above.
void Block::UpMovingBlock() {
  blockStatus = BlockStatus::UPMOVING;
  if (MergeGameLogic* logic = MergeGameLogic::instance)
    upMovingTargetPos = logic->GetBlockUpMovingTargetPos(blockIndex);
  else
    upMovingTargetPos = MergeGameLogic::CalBlockPos(blockIndex + MC::BLOCKXCOLUMNCOUNT);
}

// Here the target is the tile's own cell, so it rises into place from wherever it was put.
void Block::SetNewLevelUpMovingBlock() {
  blockStatus = BlockStatus::UPMOVING;
  upMovingTargetPos = MergeGameLogic::CalBlockPos(blockIndex);
}

// Holds the tile in MERGING for 0.15 s, then sets it IDLE and lets CheckBlockNeedDrop decide
// whether it falls.
void Block::SetBlockMergingStatus() {
  blockStatus = BlockStatus::MERGING;
  auto& sched = engine::Engine::Current().scheduler;
  // A second merge into the same block restarts the pause; the earlier timer must not end it.
  if (mMergeTimer) sched.Cancel(mMergeTimer);
  const unsigned gen = mGeneration;
  Block* self = this;  // the task dies with the block's object, and the generation tells reuse
  mMergeTimer = sched.After(
      0.15f,
      [self, gen] {
        Block* b = self;
        // A different generation means the object has been returned or reused. mMergeTimer is left
        // alone then, because it may already belong to the new use.
        if (b->mGeneration != gen) return;
        // Cleared before the other checks, so that a later merge or DestoryBlock does not try to
        // cancel a task that has already run.
        b->mMergeTimer = 0;
        MergeGameLogic* logic = MergeGameLogic::instance;
        // The range test must come before the blockRef lookup, and the cell must still hold this
        // very tile.
        const bool onBoard = logic && b->blockIndex >= 0 && b->blockIndex < MergeGameLogic::kCells &&
                             logic->blockRef[b->blockIndex] == b;
        if (!onBoard || b->blockStatus != BlockStatus::MERGING) return;
        b->blockStatus = BlockStatus::IDLE;
        // Staying put means resting in its cell, wherever the merge caught it.
        if (!b->CheckBlockNeedDrop(true) && b->blockStatus == BlockStatus::IDLE) b->ResetLocalPosition();
      },
      gameObject());
}

// Both statuses are set before the positions; the linked tiles are handled through the logic,
// starting from this tile's cell.
void Block::PutAtRestWithGroup(MergeGameLogic& logic) {
  blockStatus = BlockStatus::IDLE;
  logic.SetConnectBlockIdle(blockIndex);
  ResetLocalPosition();
  logic.ResetConnectBlockLocalPosition(blockIndex);
}

// Starts a fall if the tile is IDLE and has room, and returns true only when it did. With
// isMerging set, a tile that is being dragged, or whose fall is over, is first put at rest so that
// it can be judged afresh. A tile in any other state keeps it, and the result is false.
bool Block::CheckBlockNeedDrop(bool isMerging) {
  MergeGameLogic* logic = MergeGameLogic::instance;
  if (!logic || IsTakePlaceBlock()) return false;
  if (isMerging) {
    bool rest = false;
    if (blockStatus == BlockStatus::MOVING || blockStatus == BlockStatus::MOVING_CONNECT)
      rest = true;
    else if (blockStatus == BlockStatus::DROPPING_CONNECT &&
             logic->IsAllBlockDroppingConnectStatus(blockIndex))
      rest = true;
    else if (blockStatus == BlockStatus::DROPPING && !logic->CheckBlockNeedDropPlus(blockIndex))
      rest = true;
    if (rest) PutAtRestWithGroup(*logic);
  }
  // This also covers a DROPPING tile that still has room below: it was not put at rest above, so
  // its running fall goes on undisturbed.
  if (blockStatus != BlockStatus::IDLE) return false;
  if (!logic->CheckBlockNeedDropPlus(blockIndex)) {
    // The tile stays where it is, but the merge may have opened space, so the tiles above are
    // checked instead.
    if (isMerging) logic->CheckUpBlockNeedDropPlus(blockIndex);
    return false;
  }
  // The fall is set up in the same sequence here, in BlockRelease and in LandDropping: own status,
  // linked tiles, target, then SetTakePlaceBlock. Keep the three alike.
  blockStatus = BlockStatus::DROPPING;
  logic->SetConnectBlockDropping(blockIndex);
  dropTargetPos = logic->GetBlockDropTargetPos(blockIndex);
  logic->SetTakePlaceBlock(blockIndex);
  return true;
}

void Block::BlockMoving(Vec3 p) {
  MergeGameLogic* logic = MergeGameLogic::instance;
  if (!logic) return;
  const Vec3 q = gameObject()->localPosition;
  p.x = std::clamp(p.x, static_cast<float>(MC::LEFTBOTTOMEDGEX), static_cast<float>(MC::RIGHTUPEDGEX));
  p.y = std::clamp(p.y, static_cast<float>(MC::LEFTBOTTOMEDGEY), static_cast<float>(MC::RIGHTUPEDGEY));
  p.z = 0;
  const int target = MergeGameLogic::CalBlockIndex(p);
  if (connectBlockIndexes.empty()) {
    const int end = logic->UpdateNewIndex(target, blockIndex);
    if (end != blockIndex) {
      if (logic->CheckMergePlus(end, blockIndex)) return;
      if (logic->CheckUpdateToNewIndex(end, blockIndex)) {
        const int old = blockIndex;
        blockIndex = end;
        logic->CheckUpBlockNeedDrop(old);
      }
    }
    if (blockStatus != BlockStatus::IDLE) {
      gameObject()->localPosition = logic->ModifyBlockPos(p, q, blockIndex);
      NoteWalk(target, blockIndex);
    }
  } else {
    const int end = logic->UpdateNewIndexPlus(target, blockIndex);
    if (end != blockIndex) {
      if (logic->CheckMergePlus(end, blockIndex)) return;
      logic->UpdateToNewIndexPlus(end, blockIndex);
    }
    if (blockStatus != BlockStatus::IDLE) {
      logic->ModifyBlockPosPlus(p, q, blockIndex);
      NoteWalk(target, blockIndex);
    }
  }
}

// Ends a drag by snapping the tile and its group to their cells, then either starts a fall or
// rests them. The tiles above are checked only in the resting case; for a fall, LandDropping does
// it on arrival.
void Block::BlockRelease() {
  MergeGameLogic* logic = MergeGameLogic::instance;
  if (!logic) return;
  ResetLocalPosition();
  logic->ResetConnectBlockLocalPosition(blockIndex);
  if (logic->CheckBlockNeedDropPlus(blockIndex)) {
    blockStatus = BlockStatus::DROPPING;
    logic->SetConnectBlockDropping(blockIndex);
    dropTargetPos = logic->GetBlockDropTargetPos(blockIndex);
    logic->SetTakePlaceBlock(blockIndex);
  } else {
    blockStatus = BlockStatus::IDLE;
    logic->SetConnectBlockIdle(blockIndex);
    logic->CheckUpBlockNeedDropPlus(blockIndex);
  }
}

void Block::DestoryBlock() {
  blockStatus = BlockStatus::DESTORY;
  ClearAllConnectBlock();
  gameObject()->localScale = Vec3(1, 1, 1);
  if (mBlockGo) mBlockGo->localScale = Vec3(1, 1, 1);
  // Outdates any callback that captured the earlier generation, even if it runs before the object
  // is used again.
  ++mGeneration;
  if (mMergeTimer) {
    engine::Engine::Current().scheduler.Cancel(mMergeTimer);
    mMergeTimer = 0;
  }
  // Comes last, once links, scales and timer are cleared, so the pool receives an object with
  // nothing left over from this use.
  BlockBuilder::ReturnBlock(gameObject());
}

void Block::ResetAnim() {
  if (mMergeLight) mMergeLight->SetActive(false);
  if (mWhiteCube) mWhiteCube->SetActive(false);
  gameObject()->localScale = Vec3(1, 1, 1);
  if (mBlockGo) mBlockGo->localScale = Vec3(1, 1, 1);
}

namespace {
constexpr float kLiftScale = 1.08f;
constexpr float kWobbleDegrees = 7.0f;
constexpr float kWobbleSeconds = 0.3f;
constexpr float kTau = 6.2831853f;
}  // namespace

void Block::Lift(bool up) {
  mLifted = up;
  if (mShadow) mShadow->SetActive(up);
  mLiftTween.Kill();
  engine::GameObject* go = gameObject();
  auto set = [go](float s) { go->drawScale = s; };
  const float to = up ? kLiftScale : 1.0f;
  mLiftTween = engine::Engine::Current().tweens.Float(go->drawScale, to, up ? 0.08f : 0.12f, set, go);
  mLiftTween.OnComplete([go, to] { go->drawScale = to; });
}

void Block::RefuseTouch() {
  MergeGameLogic::Services().PlayEffectMusic("refuse");
  engine::GameObject* pic = mBlockGo ? mBlockGo : gameObject();
  mWobbleTween.Kill();
  pic->drawTurn = 0;
  auto set = [pic](float t) { pic->drawTurn = kWobbleDegrees * std::sin(t * 3 * kTau) * (1 - t); };
  mWobbleTween = engine::Engine::Current()
                     .tweens.Float(0, 1, kWobbleSeconds, set, pic)
                     .SetEase(engine::Ease::Linear)
                     .OnComplete([pic] { pic->drawTurn = 0; });
}

void Block::ClearTouchLook() {
  mLiftTween.Kill();
  mWobbleTween.Kill();
  mLifted = false;
  mStoppedAt = -1;
  if (mShadow) mShadow->SetActive(false);
  gameObject()->drawScale = 1;
  if (mBlockGo) mBlockGo->drawTurn = 0;
}

void Block::NoteWalk(int target, int end) {
  if (end == target) {
    mStoppedAt = -1;
    return;
  }
  if (target == mStoppedAt) return;
  mStoppedAt = target;
  RefuseTouch();
}

// The two flash children are switched on for each run because BlockAnimator hides them at the end
// of the previous one.
void Block::PlayMergeAnim() {
  if (mAnimator) mAnimator->SetEnabled(false);
  if (mBlockGo) mBlockGo->localScale = Vec3(1, 1, 1);
  gameObject()->localScale = Vec3(1, 1, 1);
  if (mMergeLight) mMergeLight->SetActive(true);
  if (mWhiteCube) mWhiteCube->SetActive(true);
  if (mAnimator) {
    mAnimator->SetEnabled(true);
    mAnimator->Play(BlockAnimator::kLightScaleAnim);
  }
}

void Block::PlayGrayAnim() {
  engine::GameObject* gray = mGray ? mGray : grayBlock.get();
  if (!gray) return;
  MergeGameLogic* logic = MergeGameLogic::instance;
  // With a cached image the builder's remembered lookup is used; otherwise the sprite is set by
  // path, which asks the sprite cache each time.
  if (logic && logic->blockBuilder && mGrayImage)
    logic->blockBuilder->SetGraySprite(this, blockNumber);
  else
    BlockBuilder::SetSpriteOf(gray, BlockBuilder::GrayNumberPath(blockNumber));
  gray->SetActive(true);
}

// Only arms the countdown; Update shows the overlay once the elapsed time exceeds the delay. With
// a delay of 0.5 and frames of 0.2 it appears on the third frame, at 0.6. Calling again starts the
// count over.
void Block::PlayGrayAnimWithDelay(float delayTime) {
  startShowGrayAnim = true;
  showGrayAnimDelayTime = delayTime;
  curShowGrayAnimTime = 0;
}

void Block::HideGrayAnim() {
  // Also drops a pending delayed show, which would otherwise bring the overlay back.
  startShowGrayAnim = false;
  if (mGray)
    mGray->SetActive(false);
  else
    SetActiveRef(grayBlock, false);
}

namespace {
// `g` if it belongs to the block's own tree (and so lives exactly as long), else null.
engine::GameObject* OwnedBy(engine::GameObject* g, const engine::GameObject* owner) {
  // The walk starts at the parent, so the owner itself does not count as part of its own tree.
  for (const engine::GameObject* p = g ? g->parent() : nullptr; p; p = p->parent())
    if (p == owner) return g;
  return nullptr;
}
}  // namespace

void Block::Awake() {
  blockStatus = BlockStatus::IDLE;
  blockType = BlockType::NUMBER;
  engine::GameObject* go = gameObject();
  mBars[kLeft] = OwnedBy(leftConnectSprite.get(), go);
  mBars[kRight] = OwnedBy(rightConnectSprite.get(), go);
  mBars[kUp] = OwnedBy(upConnectSprite.get(), go);
  mBars[kBottom] = OwnedBy(bottomConnectSprite.get(), go);
  mGray = OwnedBy(grayBlock.get(), go);
  mGrayImage = mGray ? mGray->GetComponent<engine::Image>() : nullptr;
  HideGrayAnim();
  mMergeLight = go->Find("MergeLight");
  mWhiteCube = go->Find("WhiteCube");
  mBlockGo = go->Find("sprite");
  mShadow = go->Find("Shadow");
  if (mShadow) mShadow->SetActive(false);
  mSpriteImage = mBlockGo ? mBlockGo->GetComponent<engine::Image>() : nullptr;
  mAnimator = go->GetComponent<BlockAnimator>();
  ResetAnim();
  cantMoveForNewUser = false;
}

void Block::OnEnable() {
  ++mGeneration;
  blockStatus = BlockStatus::IDLE;
  blockType = BlockType::NUMBER;
  HideGrayAnim();
  ResetAnim();
  ClearTouchLook();
}

void Block::OnDestroy() {
  // A block object torn down with the screen must not stay referenced by a live board.
  MergeGameLogic* logic = MergeGameLogic::instance;
  if (!logic) return;
  // Both boards are searched in full rather than at blockIndex, so a stale index cannot leave a
  // pointer behind.
  for (auto& r : logic->blockRef)
    if (r == this) r = nullptr;
  for (auto& r : logic->newLevelBlockRef)
    if (r == this) r = nullptr;
}

void Block::Update(float dt) {
  const bool held = blockStatus == BlockStatus::MOVING || blockStatus == BlockStatus::MOVING_CONNECT;
  if (held != mLifted) Lift(held);
  if (startShowGrayAnim) {
    curShowGrayAnimTime += dt;
    if (curShowGrayAnimTime > showGrayAnimDelayTime) {
      startShowGrayAnim = false;
      PlayGrayAnim();
    }
  }
  MergeGameLogic* logic = MergeGameLogic::instance;
  if (!logic || logic->isGamePaused) return;
  engine::GameObject* go = gameObject();
  if (blockStatus == BlockStatus::DROPPING) {
    const float y = go->localPosition.y;
    const float ny = engine::MoveTowards(y, dropTargetPos.y, dt * static_cast<float>(MC::BLOCKDROPSPEED));
    go->localPosition = Vec3(go->localPosition.x, ny, 0);
    logic->UpdateConnectBlockDropping(blockIndex, ny - y);
    if (std::fabs(ny - dropTargetPos.y) <= 2.0f) LandDropping(*logic);
  } else if (blockStatus == BlockStatus::UPMOVING) {
    const float y = go->localPosition.y;
    const float ny = engine::MoveTowards(y, upMovingTargetPos.y, dt * static_cast<float>(MC::BLOCKUPSPEED));
    go->localPosition = Vec3(go->localPosition.x, ny, 0);
    if (std::fabs(ny - upMovingTargetPos.y) <= 2.0f) {
      go->localPosition = upMovingTargetPos;
      blockStatus = BlockStatus::UPMOVINGFINISH;
      logic->CheckAllUpMovingFinish();
    }
  }
}

// Tries a merge with the cell below first, and stops there if it happens. Otherwise the logic
// records the landing, the group snaps to its cells and may fall again at once if there is still
// room.
void Block::LandDropping(MergeGameLogic& logic) {
  if (logic.CheckMergePlus(blockIndex - MC::BLOCKXCOLUMNCOUNT, blockIndex)) return;
  logic.UpdateDropFinishPlus(blockIndex);
  ResetLocalPosition();
  logic.ResetConnectBlockLocalPosition(blockIndex);
  if (logic.CheckBlockNeedDropPlus(blockIndex)) {
    blockStatus = BlockStatus::DROPPING;
    logic.SetConnectBlockDropping(blockIndex);
    dropTargetPos = logic.GetBlockDropTargetPos(blockIndex);
    logic.SetTakePlaceBlock(blockIndex);
  } else {
    blockStatus = BlockStatus::IDLE;
    logic.SetConnectBlockIdle(blockIndex);
  }
  logic.CheckUpBlockNeedDropPlus(blockIndex);
}

void Block::OnPointerDown(engine::Vec2 world) {
  MergeGameLogic* logic = MergeGameLogic::instance;
  if (!logic || logic->isGamePaused || blockStatus != BlockStatus::IDLE) return;
  if (cantMoveForNewUser) {
    RefuseTouch();
    return;
  }
  blockStatus = BlockStatus::MOVING;
  mStoppedAt = -1;
  logic->SetConnectBlockMoving(blockIndex);
  BlockMoving(Vec3(world.x, world.y, 0));
}

void Block::OnPointerDrag(engine::Vec2 world) {
  MergeGameLogic* logic = MergeGameLogic::instance;
  // Requiring MOVING ends the drag as soon as a merge or fall changes the status, even with the
  // finger still down.
  if (!logic || logic->isGamePaused || blockStatus != BlockStatus::MOVING || cantMoveForNewUser) return;
  BlockMoving(Vec3(world.x, world.y, 0));
}

void Block::OnPointerUp(engine::Vec2 /*world*/) {
  MergeGameLogic* logic = MergeGameLogic::instance;
  // A tutorial lock set while the block is held stops the drag, not the letting go: otherwise it
  // would hang where the finger left it.
  if (!logic || logic->isGamePaused || blockStatus != BlockStatus::MOVING) return;
  BlockRelease();
}

void Block::LoadFields(const nlohmann::json& fields, engine::LayoutContext& ctx) {
  ctx.RefObject(fields, "leftConnectSprite", leftConnectSprite);
  ctx.RefObject(fields, "rightConnectSprite", rightConnectSprite);
  ctx.RefObject(fields, "upConnectSprite", upConnectSprite);
  ctx.RefObject(fields, "bottomConnectSprite", bottomConnectSprite);
  ctx.RefObject(fields, "grayBlock", grayBlock);
}

void Block::DescribeInto(nlohmann::json& out) const {
  out["block"] = {{"n", blockNumber}, {"cell", blockIndex}, {"status", BlockStatusName(blockStatus)}};
}

}  // namespace board
