#pragma once
#include <cstdint>

#include "engine/DrawList.h"
#include "engine/Math.h"

namespace engine {

// Tells whether a frame would show anything new, so an unchanged screen is neither drawn nor
// presented. What a frame shows is its draw list (every drawn property of every shown object, in
// order), the view and the screen size: their signature is compared with the one last drawn.
// What the list cannot see (a window exposed or resized, render targets lost) asks for a redraw.
class RedrawTracker {
 public:
  static uint64_t Signature(const DrawList& list, Vec2 viewSize, int screenW, int screenH);

  // True when a picture of signature `sig` differs from the one on screen, or a redraw was asked for.
  bool Changed(uint64_t sig) const { return mInvalid || !mDrawn || sig != mLast; }
  void Drawn(uint64_t sig) {
    mLast = sig;
    mDrawn = true;
    mInvalid = false;
  }
  void Invalidate() { mInvalid = true; }

 private:
  uint64_t mLast = 0;
  bool mDrawn = false;
  bool mInvalid = false;
};

}  // namespace engine
