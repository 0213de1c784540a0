/*
 * Switches to the start scene state, or does nothing without a facade.
 */
#include "frame/MergeGamePanel.h"

#include "frame/StartSceneState.h"
#include "frame/UIFacade.h"

namespace frame {

void MergeGamePanel::LoadNextScene() {
  if (mUIFacade) mUIFacade->ChangeSceneState<StartSceneState>();
}

}  // namespace frame
