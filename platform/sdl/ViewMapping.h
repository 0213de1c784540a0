#pragma once
#include <algorithm>

#include "engine/Math.h"

namespace quorbit {

// The view (world units, origin at the centre, y up) fitted into a pixel target keeping its
// aspect; what is left over on either side is the letterbox.
struct ViewMapping {
  float scale = 1;                 // pixels per world unit
  float offsetX = 0, offsetY = 0;  // pixel position of the view's top-left corner
  engine::Vec2 view{1080, 1920};

  static ViewMapping Fit(int pixelW, int pixelH, engine::Vec2 viewSize) {
    ViewMapping m;
    m.view = viewSize;
    if (viewSize.x <= 0 || viewSize.y <= 0 || pixelW <= 0 || pixelH <= 0) return m;
    m.scale = std::min(pixelW / viewSize.x, pixelH / viewSize.y);
    m.offsetX = (pixelW - viewSize.x * m.scale) / 2;
    m.offsetY = (pixelH - viewSize.y * m.scale) / 2;
    return m;
  }
  engine::Vec2 WorldToPixel(float x, float y) const {
    return {offsetX + (x + view.x / 2) * scale, offsetY + (view.y / 2 - y) * scale};
  }
  engine::Vec2 PixelToWorld(float px, float py) const {
    return {(px - offsetX) / scale - view.x / 2, view.y / 2 - (py - offsetY) / scale};
  }
};

}  // namespace quorbit
