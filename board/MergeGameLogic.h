#pragma once
#include <array>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "board/Block.h"
#include "board/IndexList.h"
#include "board/MergeConstantManager.h"
#include "board/RoundServices.h"
#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Math.h"
#include "engine/Ref.h"
#include "engine/Scheduler.h"
#include "engine/Tween.h"
#include "frame/SceneRefs.h"

namespace player {
class PlayerData;
class PlayerManager;
}  // namespace player

namespace board {

class BlockBgBuilder;
class BlockBuilder;

// The one controller of the game screen. The board half lives in board/, one file per concern:
// MergeGameLogic.cpp (geometry, the frame loop and round start, visuals, the component),
// MergeGameLogicDrag.cpp, MergeGameLogicMerge.cpp, MergeGameLogicGravity.cpp,
// MergeGameLogicRows.cpp (rising rows) and MergeGameLogicSnapshot.cpp (the record's copy of the
// board, the driver's view); the round flow (opening, pause, end of round, continue, score
// panels, celebrations, logs, challenge hooks, tutorial) in rounds/MergeGameLogicRound.cpp.
class MergeGameLogic : public engine::Component {
  QB_COMPONENT(MergeGameLogic)
 public:
  using Vec3 = engine::Vec3;
  using GameObjectRef = engine::Ref<engine::GameObject>;
  static constexpr int kCells = MergeConstantManager::BLOCKMAXCOUNT;
  static constexpr int kColumns = MergeConstantManager::BLOCKXCOLUMNCOUNT;

  MergeGameLogic();
  ~MergeGameLogic() override;

  // The live controller of the open game screen; null when none is open.
  static MergeGameLogic* instance;

  // The services the controller reaches: the game context's, else the game's own. A fixture sets
  // its own there before the screen opens.
  static RoundServices& Services();

  player::PlayerManager* playerManager = nullptr;
  player::PlayerData* playerData = nullptr;

  // ---- board model ----
  std::array<Block*, kCells> blockRef{};
  std::array<Block*, kColumns> newLevelBlockRef{};

  // ---- scene references ----
  GameObjectRef emp_Blocks, emp_BlockBgs, emp_Particles, obj_ForDelay;
  GameObjectRef img_TimeProgress, sprite_Merge20Anim;
  GameObjectRef pnl_PopupMask, pnl_GameWaiting, pnl_GamePause, pnl_RewardAd, pnl_Score, pnl_NewScore,
      pnl_RateUs, pnl_CommonMsg, pnl_GameReach15, pnl_GameReach20, pnl_AfterRvAd;
  GameObjectRef dailyChallengeWinPanel, dailyChallengeFailPanel;
  GameObjectRef pnl_GameGuide, img_NewUserGuide;
  GameObjectRef normalGameTitlePanel, dailyChallengeTitlePanel, img_NormalTwenty, img_CurTargetNumber;
  Vec3 maxNumberFlyEndPos{0, 0, 0};

  // ---- board fields ----
  float newLevelTimer = 0;
  float curLevelTimer = 0;
  // The time bar's colour as laid out (alpha -1 until first read); a warning replaces it.
  engine::Color timeBarRestColor{0, 0, 0, -1};
  float playerDataSaveTime = 1.0f;
  float curPlayerDataSaveTimer = 0;
  float refreshBlockTime = 0.05f;
  float curRefreshBlockTime = 0;
  bool isGamePaused = false;
  int newUserStep = 1;
  int maxNumber = 20;
  int targetNumber = 20;
  int targetCount = 1;
  float timeScale = 1.0f;
  int upRowCount = 1;
  int curUpRowCount = 0;
  float targetTimeLimited = 0;
  std::unique_ptr<BlockBuilder> blockBuilder;
  std::unique_ptr<BlockBgBuilder> blockBgBuilder;
  engine::TweenHandle guideSeq;
  bool guideHintOn = false;  // the current tutorial step shows the moving hint

  // ---- geometry ----
  static int CalBlockIndex(Vec3 position);
  static int CalBlockIndex(int xColumn, int yRow);
  static int CalBlockXColumn(int blockIndex) { return blockIndex % kColumns; }
  static int CalBlockYRow(int blockIndex) { return blockIndex / kColumns; }
  static Vec3 CalBlockPos(int blockIndex);
  void FindAllConnectIndexes(int oldIndex, IndexList& out) const;
  IndexList FindAllConnectIndexes(int oldIndex) const {
    IndexList l;
    FindAllConnectIndexes(oldIndex, l);
    return l;
  }
  // The player record's copy of the board (MergeGameLogicSnapshot.cpp).
  void SaveBlockToPlayerData();
  void LoadBlockFromPlayerData();

  // ---- drag (MergeGameLogicDrag.cpp) ----
  int UpdateNewIndex(int newIndex, int oldIndex);
  bool CheckIndexCanMerge(int newIndex, int blockNumber) const;
  bool CheckIndexAvailable(int newIndex) const;
  bool CheckUpdateToNewIndex(int newIndex, int oldIndex);
  Vec3 ModifyBlockPos(Vec3 blockPos, Vec3 lastBlockPos, int blockIndex) const;
  int UpdateNewIndexPlus(int newIndex, int oldIndex);
  bool CheckIndexAvailablePlus(const IndexList& connectIndexes, int deltaIndex) const;
  bool CheckIndexCanMergePlus(const IndexList& connectIndexes, int deltaIndex) const;
  bool CheckIndexLeftMostPlus(const IndexList& connectIndexes, int deltaMoveXColumn) const;
  bool CheckIndexRightMostPlus(const IndexList& connectIndexes, int deltaMoveXColumn) const;
  void UpdateToNewIndexPlus(int newIndex, int oldIndex);
  void UpdateBlockToNewIndex(int blockIndex, int deltaIndex);
  void ModifyBlockPosPlus(Vec3 blockPos, Vec3 lastBlockPos, int blockIndex);
  void SetConnectBlockMoving(int blockIndex);

  // ---- merge (MergeGameLogicMerge.cpp) ----
  bool CheckMergePlus(int newIndex, int oldIndex);
  // The steps of CheckMergePlus: group g moving by d, the block in cell m merging into cell t,
  // the target groups' cells collected in targets.
  void ClearReservationsUnder(const IndexList& g);
  int mMergeMade = 0;  // the highest number the merge under way made (for its sound)
  bool MergeGroupInto(const IndexList& g, int d, IndexList& targets);
  void MergeBlockInto(int m, int t, IndexList& targets);
  void MergeIntoTwenty(int m, int t);
  void MergeIntoNext(int m, int t);
  void SettleAfterMerge(IndexList& g, int d, const IndexList& targets);
  void AdvanceTutorialAfterMerge();
  int GetCurrentMaxNumber() const;
  void AddGameScore(int addScore);
  void AddTwentyNumber();
  void CreateOneTwentyBlock(int blockIndex);
  void TwentyFlyAnimFinish();
  void ShowMergeAnim(int index);
  void CheckHasSameBlock();
  void DestoryFourRows();

  // ---- gravity (MergeGameLogicGravity.cpp) ----
  bool CheckBlockNeedDropPlus(int blockIndex);
  void SetConnectBlockIdle(int blockIndex);
  void SetConnectBlockDropping(int blockIndex);
  void ResetConnectBlockLocalPosition(int blockIndex);
  bool IsAllBlockDroppingConnectStatus(int blockIndex) const;
  Vec3 GetBlockDropTargetPos(int blockIndex) const;
  void SetTakePlaceBlock(int blockIndex);
  void UpdateConnectBlockDropping(int blockIndex, float deltaY);
  void UpdateDropFinishPlus(int blockIndex);
  void CheckUpBlockNeedDropPlus(int blockIndex);
  void CheckUpBlockNeedDrop(int blockIndex);
  void BreakBlockConnect(int blockIndex);
  void RefreshAllBlock();

  // ---- rising rows (MergeGameLogicRows.cpp) ----
  void CreateBlock();
  void CreateBlockWithStartNumber(int startNumber, int createRowNumber, int connectNumber);
  void CreateConnectWithStartNumber(int startNumber, int createRowNumber, int connectNumber);
  Block* CreateNewBlockWithNumber(int index, int number);
  int GetNewLevelBlockRandomNumber();
  void CreateNewLevelBlock();
  bool NewLevelUpMoving();
  Vec3 GetBlockUpMovingTargetPos(int blockIndex) const;
  void CheckAllUpMovingFinish();
  void FinishUpMoving();
  void CreateConnect();
  bool CreateConnectWithTwoBlocks(int index1, int index2, int curMaxNumber);
  int NextLevelTime() const;
  bool CheckGameOver();

  // ---- main loop and round start ----
  void StartGame();
  void ResetGame();
  void CreateBlockBg();
  void UpdateTimerSlider();
  void UpdateAllBlocks();
  bool IsGamePaused() const { return isGamePaused; }

  // ---- visuals ----
  void PlayBlockParticle(int index);
  void ShowGrayAnim();

  // ---- round flow (rounds/MergeGameLogicRound.cpp) ----
  // Everything that can hold the board still. `isGamePaused` is true exactly while one of them
  // holds it, so closing one panel leaves the board paused while another is still open.
  enum class PauseHolder : int {
    PausePanel,
    Waiting,
    ContinueOffer,
    AfterVideo,
    Reach15,
    Reach20,
    ChallengeWin,
    ChallengeFail,
    Score,
    NewScore,
    Scene,       // GamePaused(), the scene's own
    Leaving,     // on the way to the start screen
    LastFlight,  // the last needed top number of a time-limited challenge is flying
    RoundOver,   // won or lost: nothing resumes this round, only a new one starts
    Message,     // the message box: a notice must not cost the player the round behind it
    kCount
  };
  // The popup that goes with a holder; null for the ones that have none.
  GameObjectRef* PanelOfHolder(PauseHolder h);
  static const char* PauseHolderName(PauseHolder h);
  void HoldPause(PauseHolder h);
  // Lets go of one holder; when nothing holds the board any more, play goes on (the popup mask
  // hidden, a block caught in a drag released).
  void ReleasePause(PauseHolder h);
  bool IsPauseHeld(PauseHolder h) const { return (mPauseHolders >> static_cast<int>(h)) & 1u; }
  unsigned PauseHolders() const { return mPauseHolders; }
  // The round has been decided (won or lost); only StartGame begins another.
  bool IsRoundOver() const { return IsPauseHeld(PauseHolder::RoundOver); }
  // Top-number blocks made and not yet landed in the title bar.
  int TwentiesInFlight() const { return mTwentiesInFlight; }
  // Going home from a panel: the board stays paused and nothing of the round fires any more.
  void LeaveForStartScreen();

  void InitEvents();
  void InitUI();
  void ShowGamePausedPanel();
  void GamePaused();
  void GameResumed();
  void ShowGameWaitingPanel();
  void GameWaitingContinue();
  void ShowPopupMask();
  void HidePopupMask();
  void ShowGameEndAnim();
  void ShowGameRewardAdPanel();
  bool IsRvAdReady();
  void ShowRvAd();
  void FinishWatchingRvAd();
  void ShowAfterRvAdPanel();
  void ShowGameScorePanel();
  void ShowGameNewScorePanel();
  void ShowRateUsPanel();
  void ShareScore();
  void ShowReach15PanelDelay();
  void ShowReach15Panel();
  void ShowReach20Panel();
  void ReachPanelContinue();
  void LogForFirstMerge15();
  void LogForFirstMerge20();
  void ShowCommonMessagePanel(const std::string& title, const std::string& content,
                              std::function<void()> callback);
  void HideCommonMessagePanel();
  void ReleaseMessageHold();
  void AddLoginLog();
  void StartOneNewRoundLog();
  void CheckNeedShowDailyChallengeGuidePanel();
  void PlayButtonAudioClip();
  // The clip of a merge that made `made`: a step higher per number, its own for the top number.
  void PlayMergeAudioClip(int made);
  void PlayMergeVibrate();
  // Challenge round rules.
  void ShowWinDay();  // the win panel's line names an earlier day
  void PrepareGameTarget();
  void CheckIfNeedStopTimeLimitedChallenge();
  void CheckChallengeFinish();
  void CheckChallengeFailed();
  void ShowChallengeFinish();
  void HandleChallengeWinData();
  void ShowChallengeFailed();
  void AddChallengeWinLog();
  void AddChallengeFailLog();
  // Tutorial.
  void CreateNewUserBlock();
  void CreateGuideAnim();
  // The moving hint is hidden while a block is held, so it never doubles the dragged block.
  void UpdateGuideHint();
  void ShowGameGuidePanel(bool isFirstGuide);
  void HideGameGuidePanel();
  void NewGameStartAfterGuide();

  // ---- driver support (`board clear|put|link`, `dump board`; MergeGameLogicSnapshot.cpp) ----
  bool BoardClear(std::string* error);
  bool BoardPut(int cell, int number, std::string* error);
  bool BoardLink(int cellA, int cellB, std::string* error);
  nlohmann::json DumpBoard() const;

  // ---- component ----
  void Awake() override;
  void Start() override;
  void Update(float dt) override;
  void OnDestroy() override;
  void LoadFields(const nlohmann::json& fields, engine::LayoutContext& ctx) override;

  // The single-block position limit for cell i (a drag), with `group` cells never blocking.
  void LimitBlockPos(float& x, float& y, float lastY, int i, int number, const IndexList* group) const;
  // Every scene reference with its name in the layout and the scene; the table is below.
  static const frame::SceneRef<MergeGameLogic> kSceneRefs[];

 private:
  bool IsChallengeTimeLimited() const;
  void ResolveMissingSceneRefs();
  void DestroyCell(int index);  // particles, links, back to the pool
  Block* MakeTakePlaceBlock(int cell);
  void ShowObject(const GameObjectRef& ref, bool on);
  bool AnyPopupHeld() const;
  // The round is decided: it holds the board for good and the record no longer says in progress.
  void DecideRound();
  // Cancels every timer, delay and flight the current round still has under way.
  void CancelRoundTasks();
  template <class T>
  T* PanelOf(const GameObjectRef& ref) const;

  // The pending end-of-round timer; a new round must not get the old round's panel.
  engine::TaskId mEndRoundTimer = 0;
  // Stand-in timers for a missing flight image or delay object, cancelled the same way.
  std::vector<engine::TaskId> mRoundTimers;
  unsigned mPauseHolders = 0;
  // Counts the rounds started on this controller; a late callback of an older round does nothing.
  int mRoundSerial = 0;
  int mTwentiesInFlight = 0;
  bool mRoundWon = false;
};

// The game screen's scene references: loading, the lookup by name, `dump scene` (its popups, in
// this order) and the tests all read this one table. A new popup is its field and one row here.
inline const frame::SceneRef<MergeGameLogic> MergeGameLogic::kSceneRefs[] = {
    {"emp_Blocks", &MergeGameLogic::emp_Blocks},
    {"emp_BlockBgs", &MergeGameLogic::emp_BlockBgs},
    {"emp_Particles", &MergeGameLogic::emp_Particles},
    {"obj_ForDelay", &MergeGameLogic::obj_ForDelay},
    {"img_TimeProgress", &MergeGameLogic::img_TimeProgress},
    {"sprite_Merge20Anim", &MergeGameLogic::sprite_Merge20Anim},
    {"pnl_PopupMask", &MergeGameLogic::pnl_PopupMask},
    {"pnl_GameWaiting", &MergeGameLogic::pnl_GameWaiting, frame::SceneRefRole::Popup},
    {"pnl_GamePause", &MergeGameLogic::pnl_GamePause, frame::SceneRefRole::Popup},
    {"pnl_RewardAd", &MergeGameLogic::pnl_RewardAd, frame::SceneRefRole::Popup},
    {"pnl_Score", &MergeGameLogic::pnl_Score, frame::SceneRefRole::Popup},
    {"pnl_NewScore", &MergeGameLogic::pnl_NewScore, frame::SceneRefRole::Popup},
    {"pnl_RateUs", &MergeGameLogic::pnl_RateUs, frame::SceneRefRole::Popup},
    {"pnl_CommonMsg", &MergeGameLogic::pnl_CommonMsg, frame::SceneRefRole::Popup},
    {"pnl_GameReach15", &MergeGameLogic::pnl_GameReach15, frame::SceneRefRole::Popup},
    {"pnl_GameReach20", &MergeGameLogic::pnl_GameReach20, frame::SceneRefRole::Popup},
    {"pnl_AfterRvAd", &MergeGameLogic::pnl_AfterRvAd, frame::SceneRefRole::Popup},
    {"dailyChallengeWinPanel", &MergeGameLogic::dailyChallengeWinPanel, frame::SceneRefRole::Popup},
    {"dailyChallengeFailPanel", &MergeGameLogic::dailyChallengeFailPanel, frame::SceneRefRole::Popup},
    {"pnl_GameGuide", &MergeGameLogic::pnl_GameGuide, frame::SceneRefRole::Popup},
    {"img_NewUserGuide", &MergeGameLogic::img_NewUserGuide},
    {"normalGameTitlePanel", &MergeGameLogic::normalGameTitlePanel},
    {"dailyChallengeTitlePanel", &MergeGameLogic::dailyChallengeTitlePanel},
    {"img_NormalTwenty", &MergeGameLogic::img_NormalTwenty},
    {"img_CurTargetNumber", &MergeGameLogic::img_CurTargetNumber},
};

template <class T>
T* MergeGameLogic::PanelOf(const GameObjectRef& ref) const {
  engine::GameObject* go = ref.get();
  return go ? go->GetComponent<T>() : nullptr;
}

}  // namespace board
