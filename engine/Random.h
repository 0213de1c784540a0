#pragma once
#include <cstdint>

namespace engine {

// The one seedable generator of the game (PCG32). Same seed, same sequence on every
// platform: nothing here depends on the standard library's distributions.
class Random {
 public:
  static constexpr uint64_t kDefaultStream = 0xda3e39cb94b95bdbULL;

  explicit Random(uint64_t seed = 0x853c49e6748fea9bULL) { Seed(seed); }
  void Seed(uint64_t seed) { Seed(seed, kDefaultStream); }
  // PCG's two-part seed: the start state and the stream (any value; its low bit is ignored).
  void Seed(uint64_t seed, uint64_t stream);
  uint32_t NextU32();
  // Uniform integer in [minInclusive, maxExclusive); returns minInclusive when the range is empty.
  int Range(int minInclusive, int maxExclusive);
  // Uniform float in [0, 1): 24 random bits, so every value is a multiple of 2^-24.
  float Value();
  // Uniform float in [minInclusive, maxInclusive]; returns minInclusive when max <= min.
  float Range(float minInclusive, float maxInclusive);

 private:
  uint64_t mState = 0, mInc = 0;
};

}  // namespace engine
