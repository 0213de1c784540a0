/*
 * A scene state whose entry prepares the start panels and whose exit loads another scene.
 */
#pragma once
#include "frame/BaseSceneState.h"

namespace frame {

class StartSceneState : public BaseSceneState {
 public:
  using BaseSceneState::BaseSceneState;
  void EnterScene() override;
  void ExitScene() override;
  const char* Name() const override { return "StartSceneState"; }
};

}  // namespace frame
