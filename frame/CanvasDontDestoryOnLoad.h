#pragma once
#include "engine/Component.h"

namespace frame {

// Keeps the canvas of scene 0, and every panel under it, across scene loads. The canvas is the
// screen overlay, so after each scene load it is put back above the new scene's objects.
class CanvasDontDestoryOnLoad : public engine::Component {
  QB_COMPONENT(CanvasDontDestoryOnLoad)
 public:
  // At creation rather than on the first frame: a scene may be swapped in before any frame runs.
  void Awake() override;
};

}  // namespace frame
