#include "frame/LoadingSceneState.h"

#include "engine/Engine.h"
#include "frame/StringManager.h"
#include "frame/UIFacade.h"

namespace frame {

void LoadingSceneState::EnterScene() {
  mUIFacade->AddPanelToDict(StringManager::LoadingPanel);
  BaseSceneState::EnterScene();
}

void LoadingSceneState::ExitScene() {
  BaseSceneState::ExitScene();
  // A round to resume or a tutorial to play opens the board; anyone else starts at home.
  engine::Engine::Current().LoadScene(mUIFacade->NeedsGameScene() ? 2 : 1);
}

}  // namespace frame
