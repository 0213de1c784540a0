#pragma once
#include "engine/Engine.h"

namespace servicetest {

// Runs whole frames of a fixed frame time.
inline void RunFor(engine::Engine& e, double seconds, float dt = 1.0f / 60.0f) {
  int frames = static_cast<int>(seconds / dt + 0.5);
  for (int i = 0; i < frames; ++i) e.Tick(dt);
}

}  // namespace servicetest
