/*
 * Runs the continue offer from its opening to one of two ends. OnEnable resets the ring and fills
 * in the player's numbers, and Update drains the ring unless a video is under way.
 * ClickGoOnPlaying asks the controller for a video, whose notifications then come back to the
 * OnRvAd handlers. A completed video goes to FinishWatchingRvAd and giving up goes to
 * ShowGameEndAnim, and both hide the panel first. The flag isShowingRvAd is shared with the
 * countdown number, which holds on it too.
 */
#include "rounds/GameRewardAdPanel.h"

#include <algorithm>

#include "board/MergeGameLogic.h"
#include "frame/GameContext.h"
#include "player/PlayerData.h"
#include "player/PlayerManager.h"
#include "rounds/PanelServices.h"
#include "rounds/PanelSupport.h"
#include "services/AdNotification.h"

namespace rounds {

const frame::SceneRef<GameRewardAdPanel> GameRewardAdPanel::kSceneRefs[] = {
    {"img_Life1", &GameRewardAdPanel::img_Life1},
    {"img_Life2", &GameRewardAdPanel::img_Life2},
    {"img_RoundCountDown", &GameRewardAdPanel::img_RoundCountDown},
    {"txt_Score", &GameRewardAdPanel::txt_Score},
    {"pnl_Score", &GameRewardAdPanel::pnl_Score},
    {"img_Crown", &GameRewardAdPanel::img_Crown},
};

void GameRewardAdPanel::LoadFields(const nlohmann::json& fields, engine::LayoutContext& ctx) {
  frame::LoadSceneRefs(kSceneRefs, *this, fields, ctx);
}

void GameRewardAdPanel::Awake() {
  engine::GameObject* self = gameObject();
  frame::ResolveSceneRefs(kSceneRefs, *this, self);
  PanelServices& s = PanelServices::Get();
  // Tied to the panel's life as well, so a notification after its end never reaches it.
  auto on = [this](services::AdNotification& n, void (GameRewardAdPanel::*handler)()) {
    // The subscriptions are kept so that OnDestroy can dispose of them itself.
    mAdSubs.push_back(
        n.Subscribe([this, handler](const services::AdNotice&) { (this->*handler)(); }).AddTo(Token()));
  };
  on(s.OnRewardedAdShowFailed(), &GameRewardAdPanel::OnRvAdShowFailed);
  on(s.OnRewardedAdCompleted(), &GameRewardAdPanel::OnRvAdCompleted);
  on(s.OnRewardedAdClosed(), &GameRewardAdPanel::OnRvAdClosed);
}

void GameRewardAdPanel::OnDestroy() {
  for (engine::Subscription& sub : mAdSubs) sub.Dispose();
  mAdSubs.clear();
}

// Also the first showing, right after Awake.
void GameRewardAdPanel::OnEnable() {
  initGameRewardAdPanel();
}

void GameRewardAdPanel::initGameRewardAdPanel() {
  // Reset before the player check, so a reopened offer starts with a full ring even without a
  // player manager.
  isShowingRvAd = false;
  curTime = 0;
  frame::ui::SetFill(img_RoundCountDown, 1);
  player::PlayerManager* pm = frame::GameContext::Players();
  if (!pm) return;
  const player::PlayerData& pd = *pm->GetPlayerData();
  frame::ui::SetText(txt_Score, std::to_string(pd.curScore));
  // With 3 continues left both lives show, with 2 only img_Life1, with 1 neither.
  frame::ui::Show(img_Life1, pd.curLeftRewardAdTimes > 1);
  frame::ui::Show(img_Life2, pd.curLeftRewardAdTimes > 2);
  frame::ui::Show(img_Crown, pd.isInChallenge);
  frame::ui::Show(pnl_Score, !pd.isInChallenge);
}

void GameRewardAdPanel::Update(float dt) {
  // The countdown holds while a video plays and goes on where it was.
  if (isShowingRvAd) return;
  // Capped at ten seconds, so the ring stays empty afterwards. At 2.5 s the fill is 0.75.
  curTime = std::min(curTime + dt, kCountDownSeconds);
  frame::ui::SetFill(img_RoundCountDown, std::clamp(1.0f - curTime / kCountDownSeconds, 0.0f, 1.0f));
}

namespace {
int CurScore() {
  player::PlayerManager* pm = frame::GameContext::Players();
  return pm ? pm->GetPlayerData()->curScore : 0;
}
}  // namespace

void GameRewardAdPanel::ClickGoOnPlaying() {
  panel::ButtonSound();
  if (board::MergeGameLogic* logic = panel::Controller(); logic && logic->IsRvAdReady()) {
    // Set before ShowRvAd, so a failure reported during that call clears the flag instead of being
    // overwritten by it.
    isShowingRvAd = true;
    logic->ShowRvAd();
    PanelServices::Get().CloseBGMusic();
  }
  panel::LogEvent("ClickRvButton", "CurScore", CurScore());
}

void GameRewardAdPanel::OnRvAdShowFailed() {
  isShowingRvAd = false;
}
void GameRewardAdPanel::OnRvAdClosed() {
  isShowingRvAd = false;
}

void GameRewardAdPanel::OnRvAdCompleted() {
  // The offer was closed meanwhile (the player gave up): nothing to continue.
  if (!gameObject() || !gameObject()->activeInHierarchy()) return;
  // The panel hides itself here; FinishWatchingRvAd then releases the hold that the offer has on
  // the board.
  frame::ui::HideSelf(this);
  PanelServices::Get().CloseBGMusic();
  if (board::MergeGameLogic* logic = panel::Controller()) logic->FinishWatchingRvAd();
}

void GameRewardAdPanel::ClickGameOver() {
  panel::ButtonSound();
  PanelServices::Get().CloseBGMusic();
  frame::ui::HideSelf(this);
  if (board::MergeGameLogic* logic = panel::Controller()) logic->ShowGameEndAnim();
  panel::LogEvent("ClickGameOverButton", "CurScore", CurScore());
}

}  // namespace rounds
