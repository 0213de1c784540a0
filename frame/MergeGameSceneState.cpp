/*
 * On entry adds two daily challenge panels and hides both before the base class's entry runs; on
 * exit runs the base exit first and then loads scene 1.
 */
#include "frame/MergeGameSceneState.h"

#include "engine/Engine.h"
#include "frame/StringManager.h"
#include "frame/UIFacade.h"

namespace frame {

void MergeGameSceneState::EnterScene() {
  mUIFacade->AddPanelToDict(StringManager::DailyChallengePanel);
  mUIFacade->AddPanelToDict(StringManager::DailyChallengeGuidePanel);
  mUIFacade->HidePanelInDict(StringManager::DailyChallengePanel);
  mUIFacade->HidePanelInDict(StringManager::DailyChallengeGuidePanel);
  BaseSceneState::EnterScene();
}

void MergeGameSceneState::ExitScene() {
  BaseSceneState::ExitScene();
  engine::Engine::Current().LoadScene(1);
}

}  // namespace frame
