#pragma once
#include "engine/Component.h"

namespace frame {

// On screens at least twice as tall as wide, switches the view (the camera) and the canvas to
// the taller 1200 x 2640 layout. Acts once, on its first frame.
class CanvasViewportAdjuster : public engine::Component {
  QB_COMPONENT(CanvasViewportAdjuster)
 public:
  void Start() override;

  static constexpr float kTallRatio = 2.0f;
  static constexpr float kTallOrthographicSize = 1320.0f;  // half the view height
  static constexpr float kTallWidth = 1200.0f;
  static constexpr float kTallHeight = 2640.0f;
  // Whether a screen of that many pixels takes the tall layout.
  static bool IsTallScreen(int screenWidth, int screenHeight);
};

}  // namespace frame
