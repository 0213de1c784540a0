/*
 * Fills the scene dump with the current state, whether a change is under way, the visible panels
 * and the pause flag. It can be called at any stage of start-up: a missing root, UI manager or
 * facade gives null or false instead of an error.
 */
#include "app/SceneInfo.h"

#include "board/MergeGameLogic.h"
#include "engine/Engine.h"
#include "frame/GameManager.h"
#include "frame/SceneRefs.h"
#include "frame/UIFacade.h"
#include "frame/UIManger.h"
#include "rounds/StartSceneEventReceiver.h"

namespace quorbit {

void DescribeScene(nlohmann::json& out) {
  frame::GameManager* root = frame::GameManager::Instance();
  frame::UIManger* ui = root ? root->uiManager.get() : nullptr;
  frame::UIFacade* facade = ui ? ui->mUIFacade.get() : nullptr;
  out["state"] = facade && facade->currentSceneState ? nlohmann::json(facade->currentSceneState->Name())
                                                     : nlohmann::json(nullptr);
  out["changing"] = facade ? facade->isSceneChanging : false;

  // The list joins three sources: the UI manager's panels that are active in the hierarchy, the
  // board's popups and the start scene's popups. A source that does not exist adds nothing.
  nlohmann::json panels = nlohmann::json::array();
  if (ui)
    for (const auto& e : ui->currentScenePanelDict)
      if (engine::GameObject* g = e.go.get(); g && g->activeInHierarchy()) panels.push_back(e.name);
  if (board::MergeGameLogic* game = board::MergeGameLogic::instance)
    frame::AddActivePopups(board::MergeGameLogic::kSceneRefs, *game, panels);
  if (engine::Engine::HasCurrent())
    if (auto* receiver = engine::Engine::Current().FindObjectOfType<rounds::StartSceneEventReceiver>())
      frame::AddActivePopups(rounds::StartSceneEventReceiver::kSceneRefs, *receiver, panels);
  out["panels"] = panels;

  if (board::MergeGameLogic* game = board::MergeGameLogic::instance)
    out["paused"] = game->isGamePaused;
  else
    out["paused"] = nullptr;
}

}  // namespace quorbit
