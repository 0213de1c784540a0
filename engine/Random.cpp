#include "engine/Random.h"

#include <cmath>

namespace engine {

namespace {
constexpr uint64_t kMultiplier = 6364136223846793005ULL;
}

void Random::Seed(uint64_t seed, uint64_t stream) {
  mState = 0;
  mInc = (stream << 1u) | 1u;
  NextU32();
  mState += seed;
  NextU32();
}

uint32_t Random::NextU32() {
  uint64_t old = mState;
  mState = old * kMultiplier + mInc;
  // XSH RR: xorshift the high bits down, then rotate by the top five bits.
  uint32_t xorshifted = static_cast<uint32_t>(((old >> 18u) ^ old) >> 27u);
  uint32_t rot = static_cast<uint32_t>(old >> 59u);
  return (xorshifted >> rot) | (xorshifted << ((32u - rot) & 31u));
}

int Random::Range(int minInclusive, int maxExclusive) {
  if (maxExclusive <= minInclusive) return minInclusive;
  // The span of two ints always fits 32 unsigned bits.
  uint32_t span = static_cast<uint32_t>(static_cast<int64_t>(maxExclusive) - minInclusive);
  // Multiply-shift with rejection of the few low products that would favour some results.
  uint64_t m = static_cast<uint64_t>(NextU32()) * span;
  uint32_t low = static_cast<uint32_t>(m);
  if (low < span) {
    uint32_t threshold = static_cast<uint32_t>(-span) % span;
    while (low < threshold) {
      m = static_cast<uint64_t>(NextU32()) * span;
      low = static_cast<uint32_t>(m);
    }
  }
  return static_cast<int>(static_cast<int64_t>(minInclusive) + static_cast<int64_t>(m >> 32));
}

float Random::Value() {
  // 24 bits fill a float's mantissa exactly, so the conversion and the scaling do not round.
  return static_cast<float>(NextU32() >> 8) * (1.0f / 16777216.0f);
}

float Random::Range(float minInclusive, float maxInclusive) {
  if (!(maxInclusive > minInclusive)) return minInclusive;
  uint32_t bits = NextU32() >> 8;
  if (bits == 0xffffffu) return maxInclusive;
  float t = static_cast<float>(bits) * (1.0f / 16777215.0f);
  // Separate statements: a compiler may not fuse these into an fma, which would round
  // differently on some targets.
  float span = maxInclusive - minInclusive;
  float result;
  if (std::isfinite(span)) {
    float offset = span * t;
    result = minInclusive + offset;
  } else {  // the bounds are too far apart to subtract
    float fromMin = minInclusive * (1.0f - t);
    float fromMax = maxInclusive * t;
    result = fromMin + fromMax;
  }
  return result > maxInclusive ? maxInclusive : result;
}

}  // namespace engine
