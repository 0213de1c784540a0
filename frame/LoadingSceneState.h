/*
 * Scene state of the loading screen, constructed through the inherited base constructors.
 */
#pragma once
#include "frame/BaseSceneState.h"

namespace frame {

class LoadingSceneState : public BaseSceneState {
 public:
  using BaseSceneState::BaseSceneState;
  void EnterScene() override;
  void ExitScene() override;
  const char* Name() const override { return "LoadingSceneState"; }
};

}  // namespace frame
