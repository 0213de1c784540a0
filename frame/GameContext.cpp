#include "frame/GameContext.h"

#include "frame/GameManager.h"
#include "frame/UIFacade.h"
#include "frame/UIManger.h"

namespace frame {

namespace {
player::PlayerManager* sPlayers = nullptr;
}

player::PlayerManager* GameContext::Players() {
  if (sPlayers) return sPlayers;
  GameManager* root = GameManager::Instance();
  return root ? root->playerManager.get() : nullptr;
}

UIFacade* GameContext::Facade() {
  GameManager* root = GameManager::Instance();
  return root && root->uiManager ? root->uiManager->mUIFacade.get() : nullptr;
}

void GameContext::SetPlayers(player::PlayerManager* pm) {
  sPlayers = pm;
}

}  // namespace frame
