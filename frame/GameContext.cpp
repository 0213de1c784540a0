/*
 * Process-wide access point built on plain static pointers and one shared round record. The
 * setters store the pointers without owning them, so whoever sets one must keep the object alive
 * or set null before it goes.
 */
#include "frame/GameContext.h"

#include "frame/GameManager.h"
#include "frame/UIFacade.h"
#include "frame/UIManger.h"

namespace frame {

namespace {
player::PlayerManager* sPlayers = nullptr;
board::RoundServices* sBoardServices = nullptr;
rounds::PanelServices* sPanelServices = nullptr;
}  // namespace

player::PlayerManager* GameContext::Players() {
  if (sPlayers) return sPlayers;
  GameManager* root = GameManager::Instance();
  return root ? root->playerManager.get() : nullptr;
}

UIFacade* GameContext::Facade() {
  GameManager* root = GameManager::Instance();
  // Both the root and its UI manager are checked, since the root exists before its UI manager is
  // made.
  return root && root->uiManager ? root->uiManager->mUIFacade.get() : nullptr;
}

void GameContext::SetPlayers(player::PlayerManager* pm) {
  sPlayers = pm;
}

board::RoundServices* GameContext::BoardServices() {
  return sBoardServices;
}

rounds::PanelServices* GameContext::PanelServices() {
  return sPanelServices;
}

void GameContext::SetBoardServices(board::RoundServices* services) {
  sBoardServices = services;
}

void GameContext::SetPanelServices(rounds::PanelServices* services) {
  sPanelServices = services;
}

RoundControl& GameContext::Round() {
  static RoundControl round;
  return round;
}

bool GameContext::RoundRunning() {
  // Calling an empty std::function throws, so a round without a board is answered here with false.
  return Round().running && Round().running();
}

}  // namespace frame
