#pragma once
#include "frame/IBaseSceneState.h"

namespace frame {

class UIFacade;

// Entering places and initialises the panels the state added; leaving returns them to the pool.
class BaseSceneState : public IBaseSceneState {
 public:
  explicit BaseSceneState(UIFacade* uiFacade) : mUIFacade(uiFacade) {}
  void EnterScene() override;
  void ExitScene() override;

 protected:
  UIFacade* mUIFacade;
};

}  // namespace frame
