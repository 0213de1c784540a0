#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "engine/Clock.h"
#include "engine/Engine.h"
#include "engine/Random.h"
#include "frame/CommonUtils.h"
#include "tests/common/Dates.h"
#include "tests/frame/SineReference.h"

using NexmoorFramework::CommonUtils;
using NexmoorFramework::TimeTool;
namespace FixedSine = NexmoorFramework::FixedSine;

namespace {

std::string G15(double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.15g", v);
  return buf;
}

// The fixed random number of a seed, taken from a given sine.
double FracOf(double s) {
  double x = s * 10000.0;
  return x - std::floor(x);
}

// Seeds that stress the reduction: the closest integers to multiples of pi/2 below 2^31
// (continued-fraction denominators of 2/pi and multiples of the closest one).
const std::vector<int32_t> kNearMultiplesOfHalfPi = {
    11,       344,      355,       51819,     52174,     260515,     573204,     4846147,   5419351,
    37362253, 42781604, 122925461, 411557987, 534483448, 1068966896, 1603450344, 2137933792};

// Seeds whose sine lies closest to a midpoint between two doubles, from a search of every
// 32-bit seed (the first is 2^-88 of its value away from one).
const std::vector<int32_t> kNearMidpoints = {519143944,  2126815848, 2079197029, 771312658,
                                             1376149603, 1991983843, 264322781,  1320706430,
                                             1301721038, 2085778839, 1554074282, 1995698493};

std::vector<int32_t> HardSeeds() {
  std::vector<int32_t> seeds = {0,
                                1,
                                -1,
                                2,
                                3,
                                653,
                                692,
                                std::numeric_limits<int32_t>::max(),
                                std::numeric_limits<int32_t>::min(),
                                std::numeric_limits<int32_t>::min() + 1};
  for (auto list : {&kNearMultiplesOfHalfPi, &kNearMidpoints})
    for (int32_t n : *list) {
      seeds.push_back(n);
      seeds.push_back(-n);
    }
  return seeds;
}

struct DataRow {
  int line = 0;
  std::string key;
  int32_t seed = 0;
  std::string text;
};

std::vector<DataRow> ReadDataFile() {
  std::vector<DataRow> rows;
  std::ifstream in(QUORBIT_DATA_FILE);
  EXPECT_TRUE(in.good()) << "cannot open " << QUORBIT_DATA_FILE;
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    DataRow row;
    row.line = number;
    std::string seed;
    std::getline(fields, row.key, '\t');
    std::getline(fields, seed, '\t');
    std::getline(fields, row.text, '\t');
    row.seed = static_cast<int32_t>(std::stol(seed));
    rows.push_back(row);
  }
  return rows;
}

}  // namespace

TEST(FixedRandom, MarchFifteenth2021) {
  TimeTool::Date date(2021, 3, 15);
  EXPECT_EQ(CommonUtils::FixedSeed(date), 768088);
  double first = CommonUtils::GetFixedRandom(date);
  EXPECT_EQ(G15(first), "0.235344451247542");
  EXPECT_EQ(CommonUtils::GetFixedRandom(date), first);  // no state between calls
  EXPECT_EQ(CommonUtils::GetFixedDouble(768088), first);
}

// Every date from 2000 to 2100 must give the same number on every device.
TEST(FixedRandom, EveryDateOfTheDataFile) {
  std::vector<DataRow> rows = ReadDataFile();
  const int64_t firstDay = engine::DaysFromCivil(2000, 1, 1);
  const int64_t lastDay = engine::DaysFromCivil(2100, 12, 31);
  ASSERT_EQ(static_cast<int64_t>(rows.size()), lastDay - firstDay + 1) << "the file must hold every date";

  int platformSineDiffers = 0, platformTextDiffers = 0, mismatches = 0;
  for (size_t i = 0; i < rows.size(); ++i) {
    const DataRow& row = rows[i];
    int y, m, d;
    engine::CivilFromDays(firstDay + static_cast<int64_t>(i), y, m, d);
    const std::string key = testkit::DayKey(y, m, d);
    ASSERT_EQ(row.key, key) << "line " << row.line << ": dates must run without gaps";

    TimeTool::Date date(y, m, d);
    EXPECT_EQ(row.seed, 380 * y + 31 * m + d) << "line " << row.line;
    EXPECT_EQ(CommonUtils::FixedSeed(date), row.seed) << "line " << row.line;
    std::string ours = G15(CommonUtils::GetFixedRandom(date));
    if (ours != row.text) {
      if (++mismatches <= 20)
        ADD_FAILURE() << key << " seed " << row.seed << ": " << ours << " != " << row.text;
    }
    double platform = std::sin(static_cast<double>(row.seed));
    if (platform != FixedSine::Sin(row.seed)) {
      ++platformSineDiffers;
      if (G15(FracOf(platform)) != row.text) ++platformTextDiffers;
    }
  }
  EXPECT_EQ(mismatches, 0);
  // Not a pass condition: how often this machine's sin would have led astray.
  std::cout << "[ info ] " << rows.size() << " dates; the platform sin differs from ours on "
            << platformSineDiffers << " seeds, changing the 15-digit text on " << platformTextDiffers << "\n";
  ::testing::Test::RecordProperty("platformSineDiffers", platformSineDiffers);
  ::testing::Test::RecordProperty("platformTextDiffers", platformTextDiffers);
}

TEST(FixedRandom, StaysInUnitIntervalForNegativeSines) {
  for (int32_t n : HardSeeds()) {
    double v = CommonUtils::GetFixedDouble(n);
    EXPECT_GE(v, 0.0) << n;
    EXPECT_LT(v, 1.0) << n;
  }
  // sin is odd, and the fraction counts from the floor: frac(-x) = 1 - frac(x) exactly here.
  for (int32_t n : {653, 692, 768088, 1000003}) {
    double s = FixedSine::Sin(n);
    ASSERT_GE(std::fabs(s), 1e-4);
    EXPECT_EQ(CommonUtils::GetFixedDouble(-n), 1.0 - CommonUtils::GetFixedDouble(n)) << n;
  }
  // 653 has a negative sine: the result must be taken toward minus infinity.
  EXPECT_LT(FixedSine::Sin(653), 0.0);
  double x = FixedSine::Sin(653) * 10000.0;
  EXPECT_EQ(CommonUtils::GetFixedDouble(653), x - std::floor(x));
}

TEST(FixedRandom, SeedArithmeticWrapsAt32Bits) {
  // 380 * 6000000 overflows 32 bits; the seed wraps as 32-bit arithmetic does.
  TimeTool::Date date(6000000, 1, 1);
  uint32_t wrapped = 380u * 6000000u + 31u + 1u;
  EXPECT_EQ(CommonUtils::FixedSeed(date), static_cast<int32_t>(wrapped));
  EXPECT_EQ(CommonUtils::FixedSeed(TimeTool::Date()), 0);
  EXPECT_EQ(CommonUtils::GetFixedRandom(TimeTool::Date()), 0.0);
}

// The sine against an independent 448-bit reference, on the hardest seeds and on many random ones.
TEST(FixedSineTest, MatchesHighPrecisionReference) {
  std::vector<int32_t> seeds = HardSeeds();
  engine::Random rng(20210315);
  for (int i = 0; i < 4000; ++i) seeds.push_back(static_cast<int32_t>(rng.NextU32()));
  for (int i = 0; i < 1000; ++i) seeds.push_back(rng.Range(-1000000, 1000000));

  double worstRelError = 0;
  for (int32_t n : seeds) {
    sineref::Value ref = sineref::Sin(n);
    sineref::Rounded want = sineref::Round(ref);
    ASSERT_FALSE(want.ambiguous) << n;
    EXPECT_EQ(FixedSine::Sin(n), want.value) << n;
    EXPECT_EQ(FixedSine::SinFixedPoint(n), want.value) << n;

    double hi, lo;
    bool decided = FixedSine::SinDoubleDouble(n, hi, lo);
    if (decided) {
      EXPECT_EQ(hi, want.value) << n;
    }
    if (n != 0) {
      EXPECT_LE(std::fabs(lo), std::fabs(hi) * 0x1p-53) << n << ": hi + lo must be normalised";
      double rel = std::fabs(sineref::Minus(ref, hi, lo)) / std::fabs(hi);
      worstRelError = std::max(worstRelError, rel);
    }
  }
  // The rounding decision assumes 2^-95; the evaluation should stay far inside that.
  EXPECT_LT(worstRelError, 0x1p-100);
  std::cout << "[ info ] worst double-double relative error 2^" << std::log2(worstRelError) << "\n";
}

// The near-midpoint seeds are exactly where a looser evaluation would round the wrong way.
TEST(FixedSineTest, DoubleDoubleDecidesEvenTheHardestSeeds) {
  for (int32_t n : kNearMidpoints) {
    double hi, lo;
    EXPECT_TRUE(FixedSine::SinDoubleDouble(n, hi, lo)) << n;
    double ulp = std::nextafter(std::fabs(hi), 2.0) - std::fabs(hi);
    // lo within 2^-80 of hi's size from half an ulp: a plain double sine cannot settle these.
    EXPECT_LT(std::fabs(std::fabs(lo) - ulp / 2), std::fabs(hi) * 0x1p-80) << n;
  }
}

// The rounding decision itself, on made-up double-doubles: hi = 0.75 has gaps of 2^-53 on both
// sides, hi = 0.5 a gap of 2^-54 below.
TEST(FixedSineTest, RoundingIsTrustedOnlyFarFromAMidpoint) {
  struct Case {
    double hi, lo;
    bool safe;
  } cases[] = {
      {0.75, 0, true},
      {0.75, 0x1p-54 - 0x1p-90, true},    // 2^-90 short of the midpoint: well outside the bound
      {0.75, 0x1p-54 - 0x1p-100, false},  // 2^-100 short: inside it
      {0.75, -(0x1p-54 - 0x1p-100), false},
      {-0.75, -(0x1p-54 - 0x1p-100), false},
      {-0.75, 0x1p-54 - 0x1p-90, true},
      {0.5, 0x1p-55, true},  // above a power of two the gap is the full one
      {0.5, -0x1p-56, true},
      {0.5, -(0x1p-55 - 0x1p-100), false},  // below it the midpoint is twice as near
      {0.5, -(0x1p-55 - 0x1p-90), true},
      {0, 0, false},
      {std::numeric_limits<double>::quiet_NaN(), 0, false},
  };
  for (const Case& c : cases) EXPECT_EQ(FixedSine::RoundsSafely(c.hi, c.lo), c.safe) << c.hi << " + " << c.lo;
}

// A second, unrelated witness: the platform's 64-bit-mantissa sinl, wherever rounding its
// result to double is unambiguous.
TEST(FixedSineTest, AgreesWithLongDoubleWhereItIsUnambiguous) {
  if (std::numeric_limits<long double>::digits < 64) GTEST_SKIP() << "long double is no wider than double";
  engine::Random rng(7);
  int compared = 0, skipped = 0;
  const int total = 200000;
  for (int i = 0; i < total; ++i) {
    int32_t n = static_cast<int32_t>(rng.NextU32());
    long double wide = sinl(static_cast<long double>(n));
    double nearest = static_cast<double>(wide);
    if (std::fabs(nearest) == std::ldexp(1.0, std::ilogb(nearest))) {
      ++skipped;  // the gaps below and above a power of two differ; not worth the care here
      continue;
    }
    long double rest = wide - static_cast<long double>(nearest);
    long double halfUlp = (std::nextafter(std::fabs(nearest), 2.0) - std::fabs(nearest)) / 2.0L;
    long double wideUlp = std::fabs(wide) * std::numeric_limits<long double>::epsilon();
    if (std::fabs(std::fabs(rest) - halfUlp) < 8 * wideUlp) {
      ++skipped;
      continue;
    }
    ++compared;
    EXPECT_EQ(FixedSine::Sin(n), nearest) << n;
  }
  // About one value in a hundred lies too near a midpoint for long double to settle.
  EXPECT_GT(compared, total * 97 / 100) << skipped << " skipped";
}

// ---- Waiting for several tweens --------------------------------------------------------------

class WhenAllCompleteTest : public ::testing::Test {
 protected:
  engine::TweenHandle Tween(float seconds) {
    return engine.tweens.Float(0, 1, seconds, [](float) {});
  }
  void Run(float seconds) {
    for (float t = 0; t < seconds; t += 0.1f) engine.Tick(0.1f);
  }
  engine::Engine engine;
  int calls = 0;
};

TEST_F(WhenAllCompleteTest, CallsOnceAfterTheLastTweenAndSkipsMissingOnes) {
  engine::TweenHandle shortOne = Tween(0.3f), longOne = Tween(1.0f);
  CommonUtils::WhenAllComplete({shortOne, engine::TweenHandle(), longOne}, [this] { ++calls; });
  Run(0.5f);
  EXPECT_FALSE(shortOne.IsActive());
  EXPECT_EQ(calls, 0) << "one tween is still running";
  Run(1.0f);
  EXPECT_EQ(calls, 1);
  Run(1.0f);
  EXPECT_EQ(calls, 1);
}

TEST_F(WhenAllCompleteTest, NothingToWaitForCallsAtOnce) {
  CommonUtils::WhenAllComplete({}, [this] { ++calls; });
  EXPECT_EQ(calls, 1);
  CommonUtils::WhenAllComplete({engine::TweenHandle()}, [this] { ++calls; });
  EXPECT_EQ(calls, 2);
}

TEST_F(WhenAllCompleteTest, TakesOverTheTweensOwnCompletion) {
  int own = 0;
  engine::TweenHandle t = Tween(0.2f);
  t.OnComplete([&own] { ++own; });
  CommonUtils::WhenAllComplete({t}, [this] { ++calls; });
  Run(0.5f);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(own, 0);
}

TEST_F(WhenAllCompleteTest, AKilledTweenNeverCompletes) {
  engine::TweenHandle a = Tween(0.2f), b = Tween(0.2f);
  CommonUtils::WhenAllComplete({a, b}, [this] { ++calls; });
  b.Kill(false);
  Run(1.0f);
  EXPECT_EQ(calls, 0);
}
