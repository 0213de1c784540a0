#pragma once
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Ref.h"
#include "engine/Scheduler.h"
#include "engine/Tween.h"

namespace engine {
class GameObject;
class Image;
}  // namespace engine

namespace board {

class BlockAnimator;
class MergeGameLogic;

enum class BlockStatus : int {
  IDLE = 0,
  MOVING = 1,
  MOVING_CONNECT = 2,
  MERGING = 3,
  DROPPING = 4,
  DROPPING_CONNECT = 5,
  UPMOVING = 6,
  UPMOVINGFINISH = 7,
  DESTORY = 8,
};

enum class BlockType : int { NUMBER = 0, STAR = 1, BOMB = 2, TAKEPLACE = 3 };

const char* BlockStatusName(BlockStatus s);
const char* BlockTypeName(BlockType t);

// One numbered tile of the board: its number, cell, motion status and links. Takes the touches
// that begin on it and moves itself while it falls or rises; decisions that involve more than
// one block belong to MergeGameLogic.
class Block : public engine::Component {
  QB_COMPONENT(Block)
 public:
  engine::Ref<engine::GameObject> leftConnectSprite;
  engine::Ref<engine::GameObject> rightConnectSprite;
  engine::Ref<engine::GameObject> upConnectSprite;
  engine::Ref<engine::GameObject> bottomConnectSprite;
  engine::Ref<engine::GameObject> grayBlock;  // may be absent
  BlockStatus blockStatus = BlockStatus::IDLE;
  BlockType blockType = BlockType::NUMBER;
  int blockNumber = 0;
  int blockIndex = 0;
  std::vector<int> connectBlockIndexes;
  engine::Vec3 dropTargetPos{0, 0, 0};
  engine::Vec3 upMovingTargetPos{0, 0, 0};
  bool startShowGrayAnim = false;
  float showGrayAnimDelayTime = 0;
  float curShowGrayAnimTime = 0;
  engine::GameObject* mMergeLight = nullptr;
  engine::GameObject* mWhiteCube = nullptr;
  engine::GameObject* mBlockGo = nullptr;
  BlockAnimator* mAnimator = nullptr;
  bool cantMoveForNewUser = false;
  // The images of "sprite" and of the grey overlay, found when the block first wakes.
  engine::Image* mSpriteImage = nullptr;
  engine::Image* mGrayImage = nullptr;

  int GetBlockNumber() const { return blockNumber; }
  void SetBlockNumber(int n) { blockNumber = n; }
  void PlusBlockNumber() { ++blockNumber; }
  int GetBlockIndex() const { return blockIndex; }
  void SetBlockIndex(int i) { blockIndex = i; }
  BlockStatus GetBlockStatus() const { return blockStatus; }
  void SetBlockStatus(BlockStatus s) { blockStatus = s; }
  void SetBlockType(BlockType t) { blockType = t; }
  std::vector<int>& GetConnectIndexes() { return connectBlockIndexes; }
  void SetCantMoveForNewUser(bool on) { cantMoveForNewUser = on; }

  bool IsTakePlaceBlock() const { return blockType == BlockType::TAKEPLACE; }
  bool IsDroppingBlock() const {
    return blockStatus == BlockStatus::DROPPING || blockStatus == BlockStatus::DROPPING_CONNECT;
  }
  bool IsMovingBlock() const { return blockStatus == BlockStatus::MOVING; }
  bool IsMergingBlock() const { return blockStatus == BlockStatus::MERGING; }
  bool HasConnect(int index) const;

  void AddConnectBlock(int index);
  void RemoveConnectBlock(int index);
  void ClearAllConnectBlock();
  void UpdateConnectIndexes(int deltaIndex);

  void ResetLocalPosition();
  void UpMovingBlock();
  void SetNewLevelUpMovingBlock();
  void SetBlockMergingStatus();
  bool CheckBlockNeedDrop(bool isMerging);
  void BlockMoving(engine::Vec3 position);
  void BlockRelease();
  void DestoryBlock();

  void ResetAnim();
  // A refused touch: the picture wobbles (its cell and position stay) and a soft sound plays.
  void RefuseTouch();
  bool IsLifted() const { return mLifted; }
  void PlayMergeAnim();
  void PlayGrayAnim();
  void PlayGrayAnimWithDelay(float delayTime);
  void HideGrayAnim();

  // Bumped every time the object is activated or returned, so late callbacks can tell that the
  // block they were meant for has gone.
  unsigned Generation() const { return mGeneration; }

  void Awake() override;
  void OnEnable() override;
  void OnDestroy() override;
  void Update(float dt) override;
  void OnPointerDown(engine::Vec2 world) override;
  void OnPointerDrag(engine::Vec2 world) override;
  void OnPointerUp(engine::Vec2 world) override;
  void LoadFields(const nlohmann::json& fields, engine::LayoutContext& ctx) override;
  void DescribeInto(nlohmann::json& out) const override;

 private:
  enum Bar { kLeft, kRight, kUp, kBottom, kNoBar };
  void LandDropping(MergeGameLogic& logic);
  Bar BarFor(int index, bool logWhenNone) const;
  void ShowBar(Bar bar, bool on);
  void PutAtRestWithGroup(MergeGameLogic& logic);
  engine::GameObject* BarObject(Bar bar) const;
  // Held (or carried with the held one): drawn a little larger, over a shadow.
  void Lift(bool up);
  void ClearTouchLook();
  // The walk toward the finger stopped short of its cell: refused once per cell it is stopped at.
  void NoteWalk(int target, int end);

  // Bars that are children of this block are held directly; others through their handles.
  engine::GameObject* mBars[4] = {nullptr, nullptr, nullptr, nullptr};
  engine::GameObject* mGray = nullptr;
  unsigned mGeneration = 0;
  engine::TaskId mMergeTimer = 0;
  engine::GameObject* mShadow = nullptr;
  bool mLifted = false;
  int mStoppedAt = -1;
  engine::TweenHandle mLiftTween, mWobbleTween;
};

}  // namespace board
