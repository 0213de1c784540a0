#include "app/SceneInfo.h"

#include "board/MergeGameLogic.h"
#include "engine/Engine.h"
#include "frame/GameManager.h"
#include "frame/UIFacade.h"
#include "frame/UIManger.h"
#include "rounds/StartSceneEventReceiver.h"

namespace quorbit {

namespace {
void AddIfActive(nlohmann::json& panels, const engine::Ref<engine::GameObject>& ref) {
  if (engine::GameObject* g = ref.get())
    if (g->activeInHierarchy()) panels.push_back(g->name);
}
}  // namespace

void DescribeScene(nlohmann::json& out) {
  frame::GameManager* root = frame::GameManager::Instance();
  frame::UIManger* ui = root ? root->uiManager.get() : nullptr;
  frame::UIFacade* facade = ui ? ui->mUIFacade.get() : nullptr;
  out["state"] = facade && facade->currentSceneState ? nlohmann::json(facade->currentSceneState->Name())
                                                     : nlohmann::json(nullptr);
  out["changing"] = facade ? facade->isSceneChanging : false;

  nlohmann::json panels = nlohmann::json::array();
  if (ui)
    for (const auto& e : ui->currentScenePanelDict)
      if (engine::GameObject* g = e.go.get(); g && g->activeInHierarchy()) panels.push_back(e.name);
  if (board::MergeGameLogic* game = board::MergeGameLogic::instance) {
    for (const auto* ref :
         {&game->pnl_GameWaiting, &game->pnl_GamePause, &game->pnl_RewardAd, &game->pnl_Score,
          &game->pnl_NewScore, &game->pnl_RateUs, &game->pnl_CommonMsg, &game->pnl_GameReach15,
          &game->pnl_GameReach20, &game->pnl_AfterRvAd, &game->dailyChallengeWinPanel,
          &game->dailyChallengeFailPanel, &game->pnl_GameGuide})
      AddIfActive(panels, *ref);
  }
  if (engine::Engine::HasCurrent())
    if (auto* receiver = engine::Engine::Current().FindObjectOfType<rounds::StartSceneEventReceiver>())
      AddIfActive(panels, receiver->CommonMsgPanel);
  out["panels"] = panels;

  if (board::MergeGameLogic* game = board::MergeGameLogic::instance)
    out["paused"] = game->isGamePaused;
  else
    out["paused"] = nullptr;
}

}  // namespace quorbit
