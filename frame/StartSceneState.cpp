/*
 * Registers the start scene's panels on entry and hides both daily challenge panels before the
 * base class's entry step runs; on exit, the base step finishes before the next scene is
 * requested.
 */
#include "frame/StartSceneState.h"

#include "engine/Engine.h"
#include "frame/StringManager.h"
#include "frame/UIFacade.h"

namespace frame {

void StartSceneState::EnterScene() {
  mUIFacade->AddPanelToDict(StringManager::StartPanel);
  mUIFacade->AddPanelToDict(StringManager::DailyChallengePanel);
  mUIFacade->AddPanelToDict(StringManager::DailyChallengeGuidePanel);
  mUIFacade->HidePanelInDict(StringManager::DailyChallengePanel);
  mUIFacade->HidePanelInDict(StringManager::DailyChallengeGuidePanel);
  BaseSceneState::EnterScene();
}

void StartSceneState::ExitScene() {
  BaseSceneState::ExitScene();
  engine::Engine::Current().LoadScene(2);
}

}  // namespace frame
