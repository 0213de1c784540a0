// The round-flow half of MergeGameLogic: opening and closing of the game screen, pause and resume,
// the end of a round, the continue after a video, the score panels and the rate prompt, the
// celebrations, the message box, the logs, sound and vibration, the challenge round rules and the
// tutorial. The board half is board/MergeGameLogic*.cpp.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "board/Block.h"
#include "board/BlockBgBuilder.h"
#include "board/BlockBuilder.h"
#include "board/MergeGameLogic.h"
#include "board/RoundPanels.h"
#include "challenges/ChallengeKinds.h"
#include "challenges/DailyChallengeManager.h"
#include "challenges/GameTarget.h"
#include "engine/Clock.h"
#include "engine/Drawables.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "frame/BackKey.h"
#include "frame/EventManager.h"
#include "frame/FactoryManager.h"
#include "frame/GameContext.h"
#include "frame/GameManager.h"
#include "frame/LogManager.h"
#include "frame/NexmoorEvents.h"
#include "frame/PopupMotion.h"
#include "frame/UIFacade.h"
#include "frame/UIManger.h"
#include "player/PlayerData.h"
#include "player/PlayerManager.h"
#include "rounds/GameServices.h"
#include "services/AdsManager.h"
#include "services/Attribution2Service.h"
#include "services/AudioManager.h"
#include "services/GPGSIds.h"
#include "services/NativeManager.h"
#include "services/PlayGamesManager.h"

namespace board {

using engine::Vec3;

namespace {

// The game's own services behind the controller.
class GameRoundServices : public RoundServices {
 public:
  // The clip name is looked up through the factory manager. Without one the sound is skipped
  // silently.
  void PlayEffectMusic(const std::string& clip) override {
    if (auto* f = frame::FactoryManager::Instance())
      services::AudioManager::Instance()->PlayEffectMusic(f->GetAudioClip(clip));
  }
  void PlayBGMusic(const std::string& clip) override {
    if (auto* f = frame::FactoryManager::Instance())
      services::AudioManager::Instance()->PlayBGMusic(f->GetAudioClip(clip));
  }
  bool IsVibrateOpen() override { return services::AudioManager::Instance()->IsVibrateOpen(); }
  void MergeVibrate() override { rounds::RootNative().MergeVibrate(); }
  bool IsRewardedAdReady() override { return services::AdsManager::Instance()->IsRewardedAdReady(); }
  void ShowRewardedAd() override { services::AdsManager::Instance()->ShowRewardedAd(); }
  void LogCommonEvent(const std::string& name, const std::string& key, int value) override {
    frame::LogManager::LogCommonEvent(name, key, value);
  }
  void LogTenjinCommonEvent(const std::string& name, const std::string& key, int value) override {
    frame::LogManager::LogTenjinCommonEvent(name, key, value);
  }
  void SendStartTrialEvent(const std::string& name, const std::string& key, int value) override {
    services::Attribution2Service::Current().SendStartTrialEvent(name, key, value);
  }
  void SendCustomEvent(const std::string& name, const std::string& key, int value) override {
    services::Attribution2Service::Current().SendCustomEvent(name, key, value);
  }
  void LogError(const std::string& text) override { frame::LogManager::LogError(text); }
  // Maps the board's achievement names to the Play Games ids. Without a PlayGamesManager the
  // unlock is dropped and not kept for later.
  void UnlockAchievement(Achievement which) override {
    auto* pg = services::PlayGamesManager::Instance();
    if (!pg) return;
    switch (which) {
      case Achievement::achievement_first_twenty:
        pg->UnlockAchievement(services::GPGSIds::achievement_first_twenty());
        break;
      case Achievement::achievement_on_the_road:
        pg->UnlockAchievement(services::GPGSIds::achievement_on_the_road());
        break;
      case Achievement::achievement_first_challenge_star:
        pg->UnlockAchievement(services::GPGSIds::achievement_first_challenge_star());
        break;
    }
  }
  void GameShare() override {
    if (frame::GameManager* root = frame::GameManager::Instance()) root->GameShare();
  }
  // The name is the panel's key in the facade's dictionary. Without a facade nothing opens.
  void ShowPanel(const std::string& name) override {
    if (frame::UIFacade* facade = frame::GameContext::Facade()) facade->ShowPanelInDict(name);
  }
  void HandleChallengeWin(challenges::GameTarget& target) override {
    challenges::DailyChallengeManager::Instance()->HandleChallengeWin(target);
  }
};

}  // namespace

// Looked up on every call, so services installed later take effect at once. The fallback is a
// static object, so callers always get a valid reference.
RoundServices& MergeGameLogic::Services() {
  if (RoundServices* s = frame::GameContext::BoardServices()) return *s;
  return rounds::GameBoardServices();
}

void MergeGameLogic::ShowObject(const GameObjectRef& ref, bool on) {
  if (engine::GameObject* go = ref.get()) go->SetActive(on);
}

// ---------------------------------------------------------------- lifecycle

void MergeGameLogic::Awake() {
  instance = this;
  if (!playerManager) playerManager = frame::GameContext::Players();
  playerData = playerManager ? playerManager->GetPlayerData() : nullptr;
  if (!playerManager) engine::Log::Error("MergeGameLogic: no player manager; the board stays empty");
  ResolveMissingSceneRefs();
  // Every popup, and the mask behind them, comes and goes with a short motion of its picture.
  for (const frame::SceneRef<MergeGameLogic>& r : kSceneRefs) {
    engine::GameObject* g = (this->*r.member).get();
    const bool mask = r.member == &MergeGameLogic::pnl_PopupMask;
    if (!g || (r.role != frame::SceneRefRole::Popup && !mask) || g->GetComponent<frame::PopupMotion>())
      continue;
    g->AddComponent<frame::PopupMotion>()->scales = !mask;
  }
  InitEvents();
  // The game screen's back control is the pause button, and only while the round runs: a board
  // held by anything (a grey-out, a flight, the way home) is not paused again by a key.
  if (auto* key = gameObject()->GetComponent<frame::BackKey>()) {
    auto self = SelfRef<MergeGameLogic>();
    key->onlyWhile = [self] { return self && !self->isGamePaused; };
  }
}

void MergeGameLogic::Start() {
  blockBgBuilder = std::make_unique<BlockBgBuilder>();
  blockBuilder = std::make_unique<BlockBuilder>();
  // A non-null entry means that a block stands in the cell, as CreateNewUserBlock reads it. So
  // both tables are emptied before StartGame.
  blockRef.fill(nullptr);
  newLevelBlockRef.fill(nullptr);
  AddLoginLog();
  CreateBlockBg();
  StartGame();
  CheckNeedShowDailyChallengeGuidePanel();
}

void MergeGameLogic::InitEvents() {
  // The callback uses this, so the subscription is tied to the controller's token and ends with
  // it.
  frame::EventManager::Register<frame::NexmoorEvents::CommonMessagePanel>()
      .Subscribe([this](const frame::NexmoorEvents::CommonMessagePanel& e) {
        if (e.IsShow)
          ShowCommonMessagePanel(e.Title, e.Content, e.Callback);
        else
          HideCommonMessagePanel();
      })
      .AddTo(Token());
}

void MergeGameLogic::InitUI() {
  if (engine::GameObject* go = img_TimeProgress.get())
    if (auto* img = go->GetComponent<engine::Image>()) img->fillAmount = 1;
  // The two title panels exclude each other: one is hidden before the other is shown and filled.
  // The icon of the visible one becomes the place where a finished top number flies to.
  engine::GameObject* flyTarget = nullptr;
  if (playerData && playerData->isInChallenge) {
    ShowObject(normalGameTitlePanel, false);
    ShowObject(dailyChallengeTitlePanel, true);
    if (auto* t = PanelOf<IDailyChallengeTitlePanel>(dailyChallengeTitlePanel)) t->UpdateTitleData();
    flyTarget = img_CurTargetNumber.get();
  } else {
    ShowObject(dailyChallengeTitlePanel, false);
    ShowObject(normalGameTitlePanel, true);
    if (auto* t = PanelOf<INormalGameTitlePanel>(normalGameTitlePanel)) t->UpdateTitleData();
    flyTarget = img_NormalTwenty.get();
  }
  if (flyTarget) {
    // Only x and y are taken, with depth set to 0. Without a target the earlier end position
    // stays.
    const Vec3 p = flyTarget->WorldPosition();
    maxNumberFlyEndPos = Vec3(p.x, p.y, 0);
  }
}

// ---------------------------------------------------------------- what holds the board

MergeGameLogic::GameObjectRef* MergeGameLogic::PanelOfHolder(PauseHolder h) {
  // Returns the address of the reference, not the object, so the caller resolves it at the moment
  // of use. Holders without a panel of their own give null. A new holder needs a case here and in
  // PauseHolderName, or it ends as null and "?".
  switch (h) {
    case PauseHolder::PausePanel:
      return &pnl_GamePause;
    case PauseHolder::Waiting:
      return &pnl_GameWaiting;
    case PauseHolder::ContinueOffer:
      return &pnl_RewardAd;
    case PauseHolder::AfterVideo:
      return &pnl_AfterRvAd;
    case PauseHolder::Reach15:
      return &pnl_GameReach15;
    case PauseHolder::Reach20:
      return &pnl_GameReach20;
    case PauseHolder::ChallengeWin:
      return &dailyChallengeWinPanel;
    case PauseHolder::ChallengeFail:
      return &dailyChallengeFailPanel;
    case PauseHolder::Score:
      return &pnl_Score;
    case PauseHolder::NewScore:
      return &pnl_NewScore;
    case PauseHolder::Scene:
    case PauseHolder::Leaving:
    case PauseHolder::LastFlight:
    case PauseHolder::RoundOver:
    case PauseHolder::kCount:
      return nullptr;
    case PauseHolder::Message:
      return &pnl_CommonMsg;
  }
  return nullptr;
}

const char* MergeGameLogic::PauseHolderName(PauseHolder h) {
  switch (h) {
    case PauseHolder::PausePanel:
      return "PausePanel";
    case PauseHolder::Waiting:
      return "Waiting";
    case PauseHolder::ContinueOffer:
      return "ContinueOffer";
    case PauseHolder::AfterVideo:
      return "AfterVideo";
    case PauseHolder::Reach15:
      return "Reach15";
    case PauseHolder::Reach20:
      return "Reach20";
    case PauseHolder::ChallengeWin:
      return "ChallengeWin";
    case PauseHolder::ChallengeFail:
      return "ChallengeFail";
    case PauseHolder::Score:
      return "Score";
    case PauseHolder::NewScore:
      return "NewScore";
    case PauseHolder::Scene:
      return "Scene";
    case PauseHolder::Leaving:
      return "Leaving";
    case PauseHolder::LastFlight:
      return "LastFlight";
    case PauseHolder::RoundOver:
      return "RoundOver";
    case PauseHolder::Message:
      return "Message";
    case PauseHolder::kCount:
      break;
  }
  return "?";
}

namespace {
// Each holder has its own bit, at the position of its enum value: a holder with value 3 gives 8.
// The values must therefore stay below the number of bits in an unsigned.
constexpr unsigned Bit(MergeGameLogic::PauseHolder h) {
  return 1u << static_cast<int>(h);
}
// Holders that want no popup mask: the grey-out, the last flight, and the message box, which is
// drawn over everything on its own.
constexpr unsigned kNoMask = Bit(MergeGameLogic::PauseHolder::LastFlight) |
                             Bit(MergeGameLogic::PauseHolder::RoundOver) |
                             Bit(MergeGameLogic::PauseHolder::Message);
}  // namespace

// Holds are bits and not a counter: taking the same hold twice still needs only one release, while
// different holders each need their own.
void MergeGameLogic::HoldPause(PauseHolder h) {
  mPauseHolders |= Bit(h);
  isGamePaused = true;
}

// The mask and the pause end separately. If PausePanel and Message are both held, releasing
// PausePanel hides the mask, because Message wants none, but the board stays paused. Only when the
// last bit is gone does play resume and UpdateAllBlocks run. That also happens when the bit was
// not set and nothing else holds, so a caller that may come without a hold should check first.
void MergeGameLogic::ReleasePause(PauseHolder h) {
  mPauseHolders &= ~Bit(h);
  if (!AnyPopupHeld()) HidePopupMask();
  if (mPauseHolders != 0) return;
  isGamePaused = false;
  UpdateAllBlocks();
}

bool MergeGameLogic::AnyPopupHeld() const {
  return (mPauseHolders & ~kNoMask) != 0;
}

void MergeGameLogic::DecideRound() {
  // This hold keeps the board paused whichever panels close afterwards, because ReleasePause
  // resumes only when no bit is left.
  HoldPause(PauseHolder::RoundOver);
  if (playerData) {
    playerData->isInGaming = false;
    playerData->snapshotTwentyCount = -1;
  }
}

void MergeGameLogic::CancelRoundTasks() {
  // What the round still had under way must not land in the next one: a top-number flight
  // would count for it, the reach-15 delay would celebrate in it, the end timer would end it.
  auto& eng = engine::Engine::Current();
  if (engine::GameObject* img = sprite_Merge20Anim.get()) {
    // The tween is killed before the image is reset, so it cannot write the scale again. The next
    // flight then starts from a hidden image of normal size.
    eng.tweens.KillTweensOf(img);
    img->SetActive(false);
    img->localScale = Vec3(1, 1, 1);
  }
  if (engine::GameObject* delay = obj_ForDelay.get()) eng.tweens.KillTweensOf(delay);
  // An id of 0 means that no end timer is running; the timer's own callback sets it back as well.
  if (mEndRoundTimer) {
    eng.scheduler.Cancel(mEndRoundTimer);
    mEndRoundTimer = 0;
  }
  for (engine::TaskId t : mRoundTimers) eng.scheduler.Cancel(t);
  mRoundTimers.clear();
  mTwentiesInFlight = 0;
  // Delayed callbacks remember the serial of their round. One made under serial 4 finds 5 after
  // this and does nothing, even if it still gets to run.
  ++mRoundSerial;
}

void MergeGameLogic::LeaveForStartScreen() {
  // The round's timers go first, so none of them opens a panel while the player is leaving. The
  // Leaving hold then keeps the board still under the mask.
  CancelRoundTasks();
  HoldPause(PauseHolder::Leaving);
  ShowPopupMask();
}

// ---------------------------------------------------------------- pause and resume

void MergeGameLogic::ShowGamePausedPanel() {
  PlayButtonAudioClip();
  HoldPause(PauseHolder::PausePanel);
  ShowPopupMask();
  ShowObject(pnl_GamePause, true);
  Services().LogCommonEvent("ClickPauseButton", "", 0);
}

void MergeGameLogic::GamePaused() {
  HoldPause(PauseHolder::Scene);
  ShowPopupMask();
}

// The resume of the scene and of the pause panel; what else holds the board goes on holding it.
void MergeGameLogic::GameResumed() {
  // This bit is cleared directly so that ReleasePause runs once, with both bits gone. Two releases
  // in a row could run UpdateAllBlocks twice. The pause panel itself is not hidden here.
  mPauseHolders &= ~Bit(PauseHolder::PausePanel);
  ReleasePause(PauseHolder::Scene);
}

void MergeGameLogic::ShowGameWaitingPanel() {
  HoldPause(PauseHolder::Waiting);
  ShowPopupMask();
  ShowObject(pnl_GameWaiting, true);
}

void MergeGameLogic::GameWaitingContinue() {
  // The panel is hidden before the hold goes, so the blocks do not start moving under it.
  ShowObject(pnl_GameWaiting, false);
  ReleasePause(PauseHolder::Waiting);
}

void MergeGameLogic::ShowPopupMask() {
  ShowObject(pnl_PopupMask, true);
}
void MergeGameLogic::HidePopupMask() {
  ShowObject(pnl_PopupMask, false);
}

// ---------------------------------------------------------------- end of round and continue

void MergeGameLogic::ShowGameEndAnim() {
  if (IsRoundOver()) return;  // a round ends once
  DecideRound();
  ShowObject(pnl_RewardAd, false);
  ReleasePause(PauseHolder::ContinueOffer);
  if (!AnyPopupHeld()) HidePopupMask();
  ShowGrayAnim();
  Services().PlayEffectMusic("roundOver");
  bool newBest = false;
  if (playerData && !playerData->isInChallenge && playerData->curScore > playerData->maxScore) {
    playerData->maxScore = playerData->curScore;
    newBest = true;
  }
  // Saved at once: the new best, or a stored record that would offer the lost round again.
  if (playerManager && (newBest || playerManager->StoredRoundInProgress())) playerManager->SaveData();
  const int serial = mRoundSerial;
  mEndRoundTimer = engine::Engine::Current().scheduler.After(
      3.5f,
      [this, newBest, serial] {
        if (serial != mRoundSerial) return;
        mEndRoundTimer = 0;
        if (!playerData) return;
        if (playerData->isInChallenge)
          CheckChallengeFailed();
        else if (newBest)
          ShowGameNewScorePanel();
        else
          ShowGameScorePanel();
      },
      gameObject());
}

void MergeGameLogic::ShowGameRewardAdPanel() {
  // A decided round gets no offer, since there is nothing left to continue.
  if (IsRoundOver()) return;
  HoldPause(PauseHolder::ContinueOffer);
  ShowPopupMask();
  // Showing the panel enables it, which resets its ring and its countdown number.
  ShowObject(pnl_RewardAd, true);
  Services().PlayBGMusic("countDown");
}

bool MergeGameLogic::IsRvAdReady() {
  return Services().IsRewardedAdReady();
}
void MergeGameLogic::ShowRvAd() {
  Services().ShowRewardedAd();
}

void MergeGameLogic::FinishWatchingRvAd() {
  // The current controller does the work if there is one, otherwise this object. Everything below
  // must go through live, or the hold and the record could belong to different controllers.
  MergeGameLogic* live = instance ? instance : this;
  // A video that ends after the player gave up continues nothing.
  if (live->IsRoundOver()) return;
  live->ReleasePause(PauseHolder::ContinueOffer);
  player::PlayerData* pd = live->playerData;
  // A timed challenge that ran out of time needs seconds, not space: a left time of -0.2 becomes
  // 29.8, and the rows stay. Other rounds, and timed ones with time left, go on to
  // DestoryFourRows.
  if (pd && pd->isInChallenge && challenges::IsTimedKind(pd->curGameTarget.targetType) &&
      pd->challengeLeftTime <= 0) {
    pd->challengeLeftTime += 30.0f;
    return;
  }
  live->DestoryFourRows();
}

void MergeGameLogic::ShowAfterRvAdPanel() {
  HoldPause(PauseHolder::AfterVideo);
  ShowPopupMask();
  ShowObject(pnl_AfterRvAd, true);
}

// ---------------------------------------------------------------- score panels and prompts

void MergeGameLogic::ShowGameScorePanel() {
  HoldPause(PauseHolder::Score);
  ShowPopupMask();
  ShowObject(pnl_Score, true);
  // Without a record the panel still opens, but there is no rate prompt and no log.
  if (!playerData) return;
  playerData->isInGaming = false;
  // The prompt comes after round 4 if it was never shown, and after round 15 if it was shown at
  // most once. A player who saw it at round 4 can thus see it once more at 15.
  const int round = playerData->userRoundCount, shown = playerData->rateShowTimes;
  if ((round == 4 && shown <= 0) || (round == 15 && shown <= 1)) ShowRateUsPanel();
  Services().LogCommonEvent("FinishOneRound", "CurScore", playerData->curScore);
  Services().SendCustomEvent("FinishOneRound", "curScore", playerData->curScore);
}

void MergeGameLogic::ShowGameNewScorePanel() {
  HoldPause(PauseHolder::NewScore);
  ShowPopupMask();
  ShowObject(pnl_NewScore, true);
  if (!playerData) return;
  playerData->isInGaming = false;
  // A new best prompts more readily: in rounds 2 to 4 for the first time, and in rounds 6 to 15
  // while it was shown at most once. The second range also needs three rounds since the last
  // prompt. If that was round 4, round 6 is only two on and is passed over, while round 7 prompts.
  const int round = playerData->userRoundCount, shown = playerData->rateShowTimes;
  if ((round >= 2 && round <= 4 && shown <= 0) ||
      (round >= 6 && round <= 15 && shown <= 1 && round - playerData->rateLastShowRoundCount >= 3))
    ShowRateUsPanel();
  Services().LogCommonEvent("FinishOneRound", "CurScore", playerData->curScore);
  Services().LogCommonEvent("HasNewScore", "CurRound", playerData->userRoundCount);
  Services().SendCustomEvent("FinishOneRound", "curScore", playerData->curScore);
}

// The callers decide whether a prompt is due; nothing is checked again here.
void MergeGameLogic::ShowRateUsPanel() {
  if (engine::GameObject* go = pnl_RateUs.get()) {
    go->SetActive(true);
    go->SetAsLastSibling();  // above the score panel
  }
  if (playerManager) playerManager->AddRateShowTimes();
  if (playerData) Services().LogCommonEvent("ShowRatePanel", "CurRound", playerData->userRoundCount);
}

void MergeGameLogic::ShareScore() {
  PlayButtonAudioClip();
  Services().GameShare();
}

// ---------------------------------------------------------------- celebrations

void MergeGameLogic::ShowReach15PanelDelay() {
  // The helper object serves as a clock: its 0.8 s move only delays the callback. Without it a
  // scheduler timer does the same and is kept in mRoundTimers. CancelRoundTasks stops either kind,
  // and the serial check catches a callback that still arrives in a later round.
  engine::GameObject* go = obj_ForDelay.get();
  const int serial = mRoundSerial;
  auto show = [this, serial] {
    if (serial == mRoundSerial) ShowReach15Panel();
  };
  if (!go) {
    mRoundTimers.push_back(engine::Engine::Current().scheduler.After(0.8f, show, gameObject()));
    return;
  }
  engine::Engine::Current().tweens.Move(go, Vec3(0, 0, 0), 0.8f).OnComplete(show);
}

// No celebration over a decided round: it would only stack on the grey-out or the result.
void MergeGameLogic::ShowReach15Panel() {
  if (!playerData || !playerData->isFirstMerge15 || IsRoundOver()) return;
  // Cleared as the panel opens, so later merges do not celebrate again while the flag stays down.
  // A call refused above leaves it set, and the celebration can still come in a later round.
  playerData->isFirstMerge15 = false;
  HoldPause(PauseHolder::Reach15);
  ShowPopupMask();
  ShowObject(pnl_GameReach15, true);
}

void MergeGameLogic::ShowReach20Panel() {
  if (!playerData || !playerData->isFirstMerge20 || IsRoundOver()) return;
  playerData->isFirstMerge20 = false;
  HoldPause(PauseHolder::Reach20);
  ShowPopupMask();
  ShowObject(pnl_GameReach20, true);
}

void MergeGameLogic::ReachPanelContinue() {
  // One continue serves three panels, so all of them are hidden whichever was open. Two bits are
  // cleared directly and the third through ReleasePause, which then judges the mask and the pause
  // once. After a challenge win the RoundOver hold from DecideRound still keeps the board paused.
  PlayButtonAudioClip();
  ShowObject(pnl_GameReach15, false);
  ShowObject(pnl_GameReach20, false);
  ShowObject(dailyChallengeWinPanel, false);
  mPauseHolders &= ~(Bit(PauseHolder::Reach15) | Bit(PauseHolder::Reach20));
  ReleasePause(PauseHolder::ChallengeWin);
}

void MergeGameLogic::LogForFirstMerge15() {
  // The log has its own flag, apart from the one for the celebration, so the event is recorded
  // even when the panel is held back.
  if (!playerData || !playerData->isFirstMerge15ForLog) return;
  playerData->isFirstMerge15ForLog = false;
  Services().LogCommonEvent("FirstMerge15", "CurRound", playerData->userRoundCount);
}

void MergeGameLogic::LogForFirstMerge20() {
  if (!playerData || !playerData->isFirstMerge20ForLog) return;
  playerData->isFirstMerge20ForLog = false;
  Services().LogCommonEvent("FirstMerge20", "CurRound", playerData->userRoundCount);
  // Behind the same flag as the log, so later merges do not send the unlock again.
  Services().UnlockAchievement(Achievement::achievement_first_twenty);
}

// ---------------------------------------------------------------- message box

void MergeGameLogic::ShowCommonMessagePanel(const std::string& title, const std::string& content,
                                            std::function<void()> callback) {
  // Init takes the content before the title, the reverse of this method's own order. The callback
  // is moved into the box and must not be used here afterwards.
  if (auto* p = PanelOf<ICommonMsgPanel>(pnl_CommonMsg)) p->Init(content, title, std::move(callback));
  ShowObject(pnl_CommonMsg, true);
  // The hold is taken only when there is a box. Without one the player would have nothing to
  // close, and the board would stay paused.
  if (pnl_CommonMsg.get()) HoldPause(PauseHolder::Message);
}

void MergeGameLogic::HideCommonMessagePanel() {
  ShowObject(pnl_CommonMsg, false);
  ReleaseMessageHold();
}

void MergeGameLogic::ReleaseMessageHold() {
  // The box also closes itself (its OK) and leaves with its scene; whichever way, play goes on.
  if (!IsPauseHeld(PauseHolder::Message)) return;
  engine::GameObject* box = pnl_CommonMsg.get();
  // A box still on screen keeps its hold. One that is gone, or hidden along with a parent, gives
  // it up.
  if (!box || !box->activeInHierarchy()) ReleasePause(PauseHolder::Message);
}

// ---------------------------------------------------------------- logs, sounds, vibration

namespace {
// Seconds between two local date-times.
double SecondsBetween(const engine::LocalDateTime& a, const engine::LocalDateTime& b) {
  // Both times are turned into seconds on one day count, so month and year ends need no special
  // case: 23:59:30 to 00:00:30 on the next day gives 60. The result is negative when b is the
  // earlier one.
  auto secs = [](const engine::LocalDateTime& t) {
    return static_cast<double>(engine::DaysFromCivil(t.year, t.month, t.day)) * 86400.0 + t.hour * 3600.0 +
           t.minute * 60.0 + t.second + t.fraction;
  };
  return secs(b) - secs(a);
}
}  // namespace

void MergeGameLogic::AddLoginLog() {
  if (!playerData) return;
  const engine::LocalDateTime now = player::PlayerData::Now();
  // The first login only stores its time; later ones are measured against it.
  if (!playerData->has1DLogin) {
    playerData->has1DLogin = true;
    playerData->time1DLogin = now;
    return;
  }
  if (playerData->has7DLogin) return;
  const double hours = SecondsBetween(playerData->time1DLogin, now) / 3600.0;
  // The window is the seventh day, from 6 times 24 to 7 times 24 hours after the first login. A
  // login after 150 hours is logged once, and one after 200 hours is not.
  if (hours >= 144.0 && hours <= 168.0) {
    playerData->has7DLogin = true;
    Services().LogTenjinCommonEvent("login_7D", "", 0);
  }
}

void MergeGameLogic::StartOneNewRoundLog() {
  if (!playerData) return;
  // Counted before it is logged, so a count of 49 logs StartRound50. From round 51 on only the
  // common StartOneRound event is sent.
  playerData->userRoundCount += 1;
  if (playerData->userRoundCount <= 50)
    Services().LogCommonEvent("StartRound" + std::to_string(playerData->userRoundCount), "", 0);
  Services().LogCommonEvent("StartOneRound", "StartNumber", playerData->gameStartNumber);
}

void MergeGameLogic::CheckNeedShowDailyChallengeGuidePanel() {
  if (!playerManager || !playerData) return;
  // One flag sits on the manager and limits the guide to one showing while that manager lives. The
  // count sits in the record: 0, 1 and 2 still pass, 3 does not. New users are left out, as they
  // have the tutorial.
  if (playerManager->hasShownDailyChallengeGuidePanel || playerData->dailyChallengeShowTimes > 2 ||
      playerData->isNewUser)
    return;
  playerManager->hasShownDailyChallengeGuidePanel = true;
  playerData->dailyChallengeShowTimes += 1;
  Services().ShowPanel("DailyChallengeGuidePanel");
}

void MergeGameLogic::PlayButtonAudioClip() {
  Services().PlayEffectMusic("buttonPress");
}
void MergeGameLogic::PlayMergeAudioClip(int made) {
  if (made >= maxNumber) {
    Services().PlayEffectMusic("topNumber");
    return;
  }
  // One clip per number up to 24, the most a merge leaves on the board.
  Services().PlayEffectMusic("merge" + std::to_string(std::clamp(made, 2, 24)));
}

void MergeGameLogic::PlayMergeVibrate() {
  // The player's switch is read at each merge, so a change in the pause panel works at once.
  if (Services().IsVibrateOpen()) Services().MergeVibrate();
}

// ---------------------------------------------------------------- challenge round rules

void MergeGameLogic::PrepareGameTarget() {
  if (!playerData || !playerData->isInChallenge) {
    // Outside a challenge only the top number is set. The target fields keep their old values, so
    // code that reads them must first know that a challenge is running.
    maxNumber = 20;
    return;
  }
  const challenges::GameTarget& t = playerData->curGameTarget;
  maxNumber = targetNumber = t.targetNumber;
  targetCount = t.targetCount;
  // Plain pace is set before the kind is looked up, so an unknown kind and one that is not paced
  // both run at normal speed with one row at a time.
  timeScale = 1.0f;
  upRowCount = 1;
  const challenges::ChallengeKind* kind = challenges::FindKind(t.targetType);
  if (!kind) return;
  if (kind->timed) {
    // A round already in progress keeps the time it had left; only a fresh one gets the full time.
    // The limit itself is set in both cases.
    if (!playerData->isInGaming) playerData->challengeLeftTime = t.targetTime;
    targetTimeLimited = t.targetTime;
  }
  if (kind->paced) {
    timeScale = t.timeScale;
    upRowCount = t.upRowCount;
  }
}

void MergeGameLogic::CheckIfNeedStopTimeLimitedChallenge() {
  // Only a challenge whose target is the top number itself can be completed by a flight.
  if (!IsChallengeTimeLimited() || maxNumber != targetNumber) return;
  // Counting the 20s still flying: two flights at once may bring the last one needed.
  if (playerData->curTwentyCount + mTwentiesInFlight >= targetCount) HoldPause(PauseHolder::LastFlight);
}

// Only numbers that have landed count here, unlike in CheckIfNeedStopTimeLimitedChallenge. With 3
// needed, 1 landed and 2 flying, the board is already held, but the win waits for the last
// landing.
void MergeGameLogic::CheckChallengeFinish() {
  if (!playerData || !playerData->isInChallenge || maxNumber != targetNumber) return;
  if (playerData->curTwentyCount >= targetCount) ShowChallengeFinish();
}

void MergeGameLogic::CheckChallengeFailed() {
  // A won round cannot fail afterwards, even if the end timer still gets here.
  if (mRoundWon || !playerData || !playerData->isInChallenge || maxNumber != targetNumber) return;
  if (playerData->curTwentyCount < targetCount) ShowChallengeFailed();
}

// The win panel names the day when the crown is not today's: "You won the crown of March 3!".
void MergeGameLogic::ShowWinDay() {
  engine::GameObject* panel = dailyChallengeWinPanel.get();
  engine::GameObject* go = panel ? panel->FindDeep("txt_Message") : nullptr;
  auto* text = go ? go->GetComponent<engine::Text>() : nullptr;
  if (!text || !playerData) return;
  const std::string& key = playerData->curGameTarget.dateKey;
  const engine::LocalDateTime now = engine::Engine::Current().clock.Now();
  char today[16];
  std::snprintf(today, sizeof today, "%04d%02d%02d", now.year, now.month, now.day);
  if (key.size() != 8 || key == today) {
    text->SetText("You won today's crown!");
    return;
  }
  const int month = std::atoi(key.substr(4, 2).c_str()), day = std::atoi(key.substr(6, 2).c_str());
  text->SetText(std::string("You won the crown of ") + engine::Clock::MonthName(month) + " " +
                std::to_string(day) + "!");
}

void MergeGameLogic::ShowChallengeFinish() {
  if (mRoundWon) return;  // a second flight landing after the win records nothing more
  mRoundWon = true;
  DecideRound();
  HoldPause(PauseHolder::ChallengeWin);
  ShowPopupMask();
  HandleChallengeWinData();
  if (playerManager && playerManager->StoredRoundInProgress()) playerManager->SaveData();
  ShowObject(dailyChallengeWinPanel, true);
  ShowWinDay();
  AddChallengeWinLog();
  Services().UnlockAchievement(Achievement::achievement_first_challenge_star);
}

void MergeGameLogic::HandleChallengeWinData() {
  if (playerData) Services().HandleChallengeWin(playerData->curGameTarget);
}

void MergeGameLogic::ShowChallengeFailed() {
  ShowObject(dailyChallengeFailPanel, true);
  // The fail panel is given the highest number now on the board for its picture.
  if (auto* p = PanelOf<IDailyChallengeFailPanel>(dailyChallengeFailPanel))
    p->InitNumberImage(GetCurrentMaxNumber());
  HoldPause(PauseHolder::ChallengeFail);
  ShowPopupMask();
  AddChallengeFailLog();
}

void MergeGameLogic::AddChallengeWinLog() {
  if (!playerData) return;
  // The event name comes from the kind, so a new challenge kind needs no change here. An unknown
  // kind logs nothing.
  if (const challenges::ChallengeKind* kind = challenges::FindKind(playerData->curGameTarget.targetType))
    Services().LogCommonEvent(kind->FinishEvent(), "", 0);
}

void MergeGameLogic::AddChallengeFailLog() {
  if (!playerData) return;
  if (const challenges::ChallengeKind* kind = challenges::FindKind(playerData->curGameTarget.targetType))
    Services().LogCommonEvent(kind->FailEvent(), "", 0);
}

// ---------------------------------------------------------------- tutorial

namespace {

// One leg of the hint's path: the cell it moves to and how long that takes.
struct GuideMove {
  int col, row;
  float seconds;
};

// One tutorial step: where the hint image starts, up to three legs of its path, and which block
// becomes free or locked. Only the first moveCount entries of moves are used.
struct GuideStep {
  const char* firstLog;  // logged once, guarded by a flag of the record
  int sprite;            // number of the hint image
  int startCol, startRow;
  GuideMove moves[3];
  int moveCount;
  int unlockCell;    // -1 none
  int lockCell;      // -1 none
  const char* text;  // nullptr = unchanged
  bool hidePanel;
};

// The steps follow the blocks laid by CreateNewUserBlock. The 2 in cell 0 goes onto the 2 in cell
// 2, the 4 in cell 11 moves away to column 3, and the 3 in cell 5 goes onto cell 2. The resulting
// 4 then joins the 4 in column 3, the 5 from cell 1 follows, and last the 6 goes onto the 6 in
// column 4. Cells, numbers and hint paths depend on each other and must be changed together.
const GuideStep kGuideSteps[] = {
    {nullptr,
     2,
     0,
     0,
     {{0, 1, 0.5f}, {2, 1, 1.0f}, {2, 0, 0.5f}},
     3,
     -1,
     -1,
     "Drag and merge the same number",
     false},
    {"FinishNewUserStep1", 4, 5, 1, {{3, 1, 1.0f}, {3, 0, 0.5f}}, 2, 11, -1, "Move the number away", false},
    {nullptr,
     3,
     5,
     0,
     {{5, 1, 0.5f}, {2, 1, 1.3f}, {2, 0, 0.5f}},
     3,
     5,
     3,
     "Drag and merge the same number",
     false},
    {"FinishNewUserStep3", 4, 2, 0, {{3, 0, 0.5f}}, 1, 2, -1, nullptr, false},
    {nullptr, 5, 1, 0, {{3, 0, 1.0f}}, 1, 1, -1, nullptr, true},
    {nullptr, 6, 3, 0, {{4, 0, 0.5f}}, 1, 3, -1, nullptr, false},
};

Vec3 GuideCellPos(int col, int row) {
  return MergeGameLogic::CalBlockPos(MergeGameLogic::CalBlockIndex(col, row));
}

}  // namespace

void MergeGameLogic::CreateNewUserBlock() {
  // Each pair is a cell and the number placed in it.
  static const int kCellsAndNumbers[][2] = {{0, 2}, {1, 5}, {2, 2}, {4, 6}, {5, 3}, {11, 4}};
  for (const auto& cn : kCellsAndNumbers) CreateNewBlockWithNumber(cn[0], cn[1]);
  // Cell 0 is left out on purpose: its block is the only one free to move in the first step. The
  // later steps unlock the others as they are needed.
  for (int cell : {1, 2, 4, 5, 11})
    if (blockRef[cell]) blockRef[cell]->cantMoveForNewUser = true;
  ShowGameGuidePanel(true);
  CreateGuideAnim();
}

void MergeGameLogic::CreateGuideAnim() {
  engine::GameObject* hint = img_NewUserGuide.get();
  if (hint) hint->SetActive(false);
  guideHintOn = false;
  if (newUserStep < 1 || newUserStep > 6) return;
  const GuideStep& s = kGuideSteps[newUserStep - 1];
  if (s.firstLog && playerData) {
    bool* flag = newUserStep == 2 ? &playerData->isFirstNewUserStep1 : &playerData->isFirstNewUserStep3;
    if (*flag) {
      *flag = false;
      Services().LogCommonEvent(s.firstLog, "", 0);
    }
  }
  if (s.unlockCell >= 0 && blockRef[s.unlockCell]) blockRef[s.unlockCell]->cantMoveForNewUser = false;
  if (s.lockCell >= 0 && blockRef[s.lockCell]) blockRef[s.lockCell]->cantMoveForNewUser = true;
  if (s.text)
    if (auto* p = PanelOf<IGameGuidePanel>(pnl_GameGuide)) p->SetGuideText(s.text);
  if (s.hidePanel) HideGameGuidePanel();
  if (!hint) return;
  if (newUserStep >= 2 && guideSeq.IsActive()) guideSeq.Kill();
  if (blockBuilder) blockBuilder->SetNumberSprite(hint, s.sprite);
  hint->localPosition = GuideCellPos(s.startCol, s.startRow);
  auto& tw = engine::Engine::Current().tweens;
  guideSeq = tw.Sequence();
  for (int i = 0; i < s.moveCount; ++i)
    guideSeq.Append(tw.LocalMove(hint, GuideCellPos(s.moves[i].col, s.moves[i].row), s.moves[i].seconds)
                        .SetEase(engine::Ease::InOutQuad));
  guideSeq.AppendInterval(1.0f);
  // Each loop starts again from the start cell.
  const Vec3 start = GuideCellPos(s.startCol, s.startRow);
  engine::Ref<engine::GameObject> hintRef = hint->SelfRef();
  guideSeq.AppendCallback([hintRef, start] {
    if (engine::GameObject* h = hintRef.get()) h->localPosition = start;
  });
  guideSeq.SetLoops(-1, engine::LoopType::Restart);
  hint->SetActive(true);
  guideHintOn = true;
}

void MergeGameLogic::UpdateGuideHint() {
  engine::GameObject* hint = img_NewUserGuide.get();
  if (!hint || !guideHintOn) return;
  bool held = false;
  for (Block* b : blockRef)
    if (b && b->blockStatus == BlockStatus::MOVING) held = true;
  if (hint->activeSelf() == held) hint->SetActive(!held);
}

// The first tip leaves the board uncovered, because the player has to drag blocks under it. The
// last tip comes with the mask. Neither takes a pause hold here.
void MergeGameLogic::ShowGameGuidePanel(bool isFirstGuide) {
  ShowObject(pnl_GameGuide, true);
  auto* p = PanelOf<IGameGuidePanel>(pnl_GameGuide);
  if (isFirstGuide) {
    if (p) p->ShowFirstGuideTip();
  } else {
    if (p) p->ShowLastGuideTip();
    ShowPopupMask();
  }
}

void MergeGameLogic::HideGameGuidePanel() {
  ShowObject(pnl_GameGuide, false);
}

void MergeGameLogic::NewGameStartAfterGuide() {
  HideGameGuidePanel();
  // Only the Scene hold is given up; if something else still holds the board, it stays paused.
  ReleasePause(PauseHolder::Scene);
  if (!AnyPopupHeld()) HidePopupMask();
  curLevelTimer = 100;
  // From now on the daily challenge guide no longer passes this player over as a new user.
  if (playerData) playerData->isNewUser = false;
}

}  // namespace board

namespace rounds {

board::RoundServices& GameBoardServices() {
  // Built on the first call and shared by all callers from then on. It has no fields of its own
  // and looks up each manager when it is called.
  static board::GameRoundServices services;
  return services;
}

}  // namespace rounds
