/*
 * Forwards scene entry and exit to the facade; without one, both do nothing.
 */
#include "frame/BaseSceneState.h"

#include "frame/UIFacade.h"

namespace frame {

void BaseSceneState::EnterScene() {
  if (mUIFacade) mUIFacade->InitDict();
}

void BaseSceneState::ExitScene() {
  if (mUIFacade) mUIFacade->ClearDict();
}

}  // namespace frame
