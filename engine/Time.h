#pragma once
#include <cstdint>

namespace engine {

// Frame time of the running engine; advanced once per Engine::Tick.
struct Time {
  float deltaTime = 1.0f / 60.0f;
  double time = 0;  // seconds since start, sum of frame times
  uint64_t frameCount = 0;
  int targetFrameRate = 60;
};

}  // namespace engine
