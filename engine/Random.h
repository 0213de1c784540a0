#pragma once
#include <cstdint>

namespace engine {

// The one seedable generator of the game (PCG32). Same seed, same sequence on every
// platform: nothing here depends on the standard library's distributions.
class Random {
 public:
  explicit Random(uint64_t seed = 0x853c49e6748fea9bULL) { Seed(seed); }
  void Seed(uint64_t seed);
  uint32_t NextU32();
  // Uniform integer in [minInclusive, maxExclusive); returns minInclusive when the range is empty.
  int Range(int minInclusive, int maxExclusive);
  // Uniform float in [0, 1).
  float Value();
  float Range(float minInclusive, float maxInclusive);

 private:
  uint64_t mState = 0, mInc = 0;
};

}  // namespace engine
