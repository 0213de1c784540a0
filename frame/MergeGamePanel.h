#pragma once
#include "frame/BasePanel.h"

namespace frame {

// A panel whose one operation leads back to the start screen; bound to a control of a scene
// that holds it.
class MergeGamePanel : public BasePanel {
  QB_COMPONENT(MergeGamePanel)
 public:
  void LoadNextScene();
};

}  // namespace frame
