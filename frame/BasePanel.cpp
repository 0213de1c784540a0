/*
 * Gives a panel the running root's facade as a raw pointer it doesn't own.
 */
#include "frame/BasePanel.h"

#include "frame/GameManager.h"
#include "frame/UIManger.h"

namespace frame {

void BasePanel::Awake() {
  GameManager* root = GameManager::Instance();
  mUIFacade = root && root->uiManager ? root->uiManager->mUIFacade.get() : nullptr;
}

}  // namespace frame
