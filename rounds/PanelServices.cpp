/*
 * Connects the panels to the game's audio, native, leaderboard, ad and scene services, and holds
 * the round actions their buttons share. Panels reach the services through PanelServices::Get(),
 * which prefers the set installed in the game context and otherwise uses the one built here. The
 * functions in the panel namespace work on the live board controller when there is one, and each
 * handles its absence in its own way.
 */
#include "rounds/PanelServices.h"

#include "board/MergeGameLogic.h"
#include "frame/FactoryManager.h"
#include "frame/GameContext.h"
#include "frame/GameManager.h"
#include "frame/LogManager.h"
#include "frame/StartSceneState.h"
#include "frame/UIFacade.h"
#include "frame/UIManger.h"
#include "player/PlayerManager.h"
#include "rounds/GameServices.h"
#include "rounds/PanelSupport.h"
#include "services/AdsManager.h"
#include "services/AudioManager.h"
#include "services/GPGSIds.h"
#include "services/NativeManager.h"
#include "services/PlayGamesManager.h"

namespace rounds {

// Prefers the manager owned by the root. Without a root, or with none set on it, a single fallback
// is built on first need, so callers get a reference in either case.
services::NativeManager& RootNative() {
  if (frame::GameManager* root = frame::GameManager::Instance())
    if (root->nativeManager) return *root->nativeManager;
  static services::NativeManager fallback;
  return fallback;
}

namespace {

// The game's own services behind the panels.
class GamePanelServices : public PanelServices {
 public:
  // The facade plays the sound when there is one. Otherwise the clip is fetched from the factory
  // and played directly, and with neither present the press stays silent.
  void PlayButtonAudioClip() override {
    if (frame::UIFacade* f = frame::GameContext::Facade()) {
      f->PlayButtonAudioClip();
      return;
    }
    if (auto* f = frame::FactoryManager::Instance())
      services::AudioManager::Instance()->PlayEffectMusic(f->GetAudioClip("buttonPress"));
  }
  void CloseOrOpenEffectMusic() override { services::AudioManager::Instance()->CloseOrOpenEffectMusic(); }
  bool IsEffectOpen() override { return services::AudioManager::Instance()->IsEffectOpen(); }
  void OpenOrCloseVibrate() override { services::AudioManager::Instance()->OpenOrCloseVibrate(); }
  bool IsVibrateOpen() override { return services::AudioManager::Instance()->IsVibrateOpen(); }
  void CloseBGMusic() override { services::AudioManager::Instance()->CloseBGMusic(); }
  void SendEmail() override { RootNative().SendEmail(); }
  void RateUs() override { RootNative().RateUs(); }
  void ReportScoreToLeaderboard(Leaderboard board, int64_t score) override {
    auto* pg = services::PlayGamesManager::Instance();
    if (!pg) return;
    // Anything other than the best score goes to the twenties board, so a third Leaderboard value
    // would need its own branch here.
    pg->ReportScoreToLeaderboard(board == Leaderboard::leaderboard_best_score
                                     ? services::GPGSIds::leaderboard_best_score()
                                     : services::GPGSIds::leaderboard_max_twenty(),
                                 score);
  }
  void Log(const std::string& text) override { frame::LogManager::Log(text); }
  void ChangeToStartScene() override {
    if (frame::UIFacade* f = frame::GameContext::Facade()) f->ChangeSceneState<frame::StartSceneState>();
  }
  // The three ad getters return the ads manager's own notification by reference, so a panel acts
  // on the shared object and not on a copy.
  services::AdNotification& OnRewardedAdShowFailed() override {
    return services::AdsManager::Instance()->OnRewardedAdShowFailed;
  }
  services::AdNotification& OnRewardedAdCompleted() override {
    return services::AdsManager::Instance()->OnRewardedAdCompleted;
  }
  services::AdNotification& OnRewardedAdClosed() override {
    return services::AdsManager::Instance()->OnRewardedAdClosed;
  }
};

}  // namespace

// The object is built on the first call and shared by every later one, so its address can be
// stored in the context.
PanelServices& GameOwnPanelServices() {
  static GamePanelServices services;
  return services;
}

void InstallGameServices() {
  frame::GameContext::SetBoardServices(&GameBoardServices());
  frame::GameContext::SetPanelServices(&GameOwnPanelServices());
}

// The context is asked on each call, so a newly installed set takes effect at the next use. Don't
// hold on to the reference across a change of services.
PanelServices& PanelServices::Get() {
  if (PanelServices* s = frame::GameContext::PanelServices()) return *s;
  return GameOwnPanelServices();
}

namespace panel {

board::MergeGameLogic* Controller() {
  return board::MergeGameLogic::instance;
}

// This and PlayButtonAudioClip are separate paths: an open board plays the sound itself and the
// panel services are not asked.
void ButtonSound() {
  if (board::MergeGameLogic* logic = Controller())
    logic->PlayButtonAudioClip();
  else
    PanelServices::Get().PlayButtonAudioClip();
}

void LogEvent(const std::string& name, const std::string& key, int value) {
  board::MergeGameLogic::Services().LogCommonEvent(name, key, value);
}

void Resume() {
  if (board::MergeGameLogic* logic = Controller()) logic->GameResumed();
}

void GoHome() {
  // The board is told before the scene change is requested. With no board open, only the request
  // is made.
  if (board::MergeGameLogic* logic = Controller()) logic->LeaveForStartScreen();
  PanelServices::Get().ChangeToStartScene();
}

void RetrySameKind() {
  board::MergeGameLogic* logic = Controller();
  player::PlayerManager* pm = frame::GameContext::Players();
  // The status is set before StartGame so that the new round begins with it in place. Without a
  // player manager the round still starts, with the status left as it was.
  if (pm) {
    if (pm->GetPlayerData()->isInChallenge)
      pm->SetDailyChallengeStatus();
    else
      pm->SetNormalGameStatus();
  }
  if (logic) logic->StartGame();
}

void RetryClassic() {
  // Unlike RetrySameKind, this doesn't look at isInChallenge, so a retry from a challenge also
  // leads to a classic round.
  if (player::PlayerManager* pm = frame::GameContext::Players()) pm->SetNormalGameStatus();
  if (board::MergeGameLogic* logic = Controller()) logic->StartGame();
}

}  // namespace panel

}  // namespace rounds
