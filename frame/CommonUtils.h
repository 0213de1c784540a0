#pragma once
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/Tween.h"
#include "frame/TimeTool.h"

namespace NexmoorFramework {

class CommonUtils {
 public:
  // frac(sin(seed) * 10000) in [0, 1), the same on every device: the sine is our own,
  // correctly rounded to the nearest double, because the day's challenges hang on the
  // 15th digit of this number and C libraries differ in the last bit of sin.
  static double GetFixedDouble(int32_t seed);
  // The day's fixed random number: seed 380 * Year + 31 * Month + Day (32-bit arithmetic).
  static double GetFixedRandom(const TimeTool::Date& date);
  static int32_t FixedSeed(const TimeTool::Date& date);

  // Calls callback once, after every tween of the list has completed; handles that name
  // no tween are skipped (with none left, callback runs at once). Each tween's completion
  // callback is taken over, replacing any it had.
  static void WhenAllComplete(const std::vector<engine::TweenHandle>& tweens, std::function<void()> callback);
};

// The sine behind GetFixedDouble. The 32-bit argument is reduced exactly against 256 bits of
// 2/pi; the reduced argument is then evaluated in double-double arithmetic, and only when
// that result lies too near a rounding boundary to decide, again in 256-bit fixed point.
namespace FixedSine {

// sin(n) correctly rounded to the nearest double.
double Sin(int32_t n);

// The double-double evaluation: sin(n) ~ hi + lo (|lo| <= half an ulp of hi) with a
// relative error below 2^-95. False when hi might not be the correctly rounded result.
bool SinDoubleDouble(int32_t n, double& hi, double& lo);

// Whether every value within 2^-95 (relative) of hi + lo rounds to hi, counting the smaller
// gap below a power of two.
bool RoundsSafely(double hi, double lo);

// The fixed-point evaluation (absolute error near 2^-220), rounded to nearest.
double SinFixedPoint(int32_t n);

}  // namespace FixedSine

}  // namespace NexmoorFramework
