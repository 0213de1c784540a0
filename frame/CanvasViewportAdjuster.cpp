#include "frame/CanvasViewportAdjuster.h"

#include "engine/Engine.h"

namespace frame {

bool CanvasViewportAdjuster::IsTallScreen(int screenWidth, int screenHeight) {
  if (screenWidth <= 0) return false;
  return static_cast<double>(screenHeight) / static_cast<double>(screenWidth) >= kTallRatio;
}

void CanvasViewportAdjuster::Start() {
  engine::Engine& eng = engine::Engine::Current();
  if (!IsTallScreen(eng.screenWidth, eng.screenHeight)) return;
  // The camera's half height, and the canvas matched to the height of its reference: on a view
  // letterboxed to the reference the canvas is the reference itself.
  eng.viewSize = {kTallWidth, kTallOrthographicSize * 2};
  gameObject()->size = {kTallWidth, kTallHeight};
}

}  // namespace frame
