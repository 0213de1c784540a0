#include "rounds/PanelServices.h"

#include "board/MergeGameLogic.h"
#include "frame/FactoryManager.h"
#include "frame/GameManager.h"
#include "frame/LogManager.h"
#include "frame/StartSceneState.h"
#include "frame/UIFacade.h"
#include "frame/UIManger.h"
#include "player/PlayerManager.h"
#include "rounds/PanelSupport.h"
#include "services/AdsManager.h"
#include "services/AudioManager.h"
#include "services/GPGSIds.h"
#include "services/NativeManager.h"
#include "services/PlayGamesManager.h"

namespace rounds {

namespace {

frame::UIFacade* Facade() {
  frame::GameManager* root = frame::GameManager::Instance();
  return root && root->uiManager ? root->uiManager->mUIFacade.get() : nullptr;
}

services::NativeManager& Native() {
  if (frame::GameManager* root = frame::GameManager::Instance())
    if (root->nativeManager) return *root->nativeManager;
  static services::NativeManager fallback;
  return fallback;
}

// The game's own services behind the panels.
class GamePanelServices : public PanelServices {
 public:
  player::PlayerManager* RootPlayerManager() override {
    frame::GameManager* root = frame::GameManager::Instance();
    return root ? root->playerManager.get() : nullptr;
  }
  void PlayButtonAudioClip() override {
    if (frame::UIFacade* f = Facade()) {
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
  void SendEmail() override { Native().SendEmail(); }
  void RateUs() override { Native().RateUs(); }
  void ReportScoreToLeaderboard(Leaderboard board, int64_t score) override {
    auto* pg = services::PlayGamesManager::Instance();
    if (!pg) return;
    pg->ReportScoreToLeaderboard(board == Leaderboard::leaderboard_best_score
                                     ? services::GPGSIds::leaderboard_best_score()
                                     : services::GPGSIds::leaderboard_max_twenty(),
                                 score);
  }
  void Log(const std::string& text) override { frame::LogManager::Log(text); }
  void ChangeToStartScene() override {
    if (frame::UIFacade* f = Facade()) f->ChangeSceneState<frame::StartSceneState>();
  }
  services::Callback& OnRewardedAdShowFailed() override {
    return services::AdsManager::Instance()->OnRewardedAdShowFailed;
  }
  services::Callback& OnRewardedAdCompleted() override {
    return services::AdsManager::Instance()->OnRewardedAdCompleted;
  }
  services::Callback& OnRewardedAdClosed() override {
    return services::AdsManager::Instance()->OnRewardedAdClosed;
  }
};

PanelServices* sServices = nullptr;

}  // namespace

PanelServices& PanelServices::Get() {
  if (sServices) return *sServices;
  static GamePanelServices services;
  return services;
}

void PanelServices::Set(PanelServices* services) {
  sServices = services;
}

player::PlayerManager* CurrentPlayerManager() {
  if (player::PlayerManager* pm = PanelServices::Get().RootPlayerManager()) return pm;
  board::MergeGameLogic* logic = board::MergeGameLogic::instance;
  return logic ? logic->playerManager : nullptr;
}

namespace panel {

board::MergeGameLogic* Controller() {
  return board::MergeGameLogic::instance;
}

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
  if (board::MergeGameLogic* logic = Controller()) logic->LeaveForStartScreen();
  PanelServices::Get().ChangeToStartScene();
}

void RetrySameKind() {
  board::MergeGameLogic* logic = Controller();
  player::PlayerManager* pm = CurrentPlayerManager();
  if (pm) {
    if (pm->GetPlayerData()->isInChallenge)
      pm->SetDailyChallengeStatus();
    else
      pm->SetNormalGameStatus();
  }
  if (logic) logic->StartGame();
}

void RetryClassic() {
  if (player::PlayerManager* pm = CurrentPlayerManager()) pm->SetNormalGameStatus();
  if (board::MergeGameLogic* logic = Controller()) logic->StartGame();
}

}  // namespace panel

}  // namespace rounds
