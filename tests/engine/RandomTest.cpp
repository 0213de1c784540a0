#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <set>
#include <vector>

#include "engine/Random.h"

using engine::Random;

namespace {

// The reference outputs of PCG32 for state 42, stream 54, as published with the generator.
TEST(RandomTest, MatchesThePcg32ReferenceSequence) {
  Random r;
  r.Seed(42, 54);
  const uint32_t expected[] = {0xa15c02b7u, 0x7b47f409u, 0xba1d3330u, 0x83d2f293u, 0xbfa4784bu, 0xcbed606eu};
  for (uint32_t e : expected) EXPECT_EQ(r.NextU32(), e);
}

// Pinned so that a change of algorithm, stream or range method shows up here before it
// silently changes every seeded run and recorded script.
TEST(RandomTest, PinnedOutputsOfTheGameSeeds) {
  Random def;
  const uint32_t expectedDefault[] = {0x1bbeb4f2u, 0xe82e89e9u, 0x681cfdebu, 0xe00fa2ecu};
  for (uint32_t e : expectedDefault) EXPECT_EQ(def.NextU32(), e);

  Random r(2021);
  const int expectedRange[] = {1, 0, 7, 3, 4, 0, 7, 1, 7, 6, 9, 3};
  for (int e : expectedRange) EXPECT_EQ(r.Range(0, 10), e);

  r.Seed(2021);
  const int expectedWide[] = {-1463183419, -2056409695, 990997465, -499967250};
  for (int e : expectedWide) EXPECT_EQ(r.Range(INT_MIN, INT_MAX), e);

  Random v(7);
  const float expectedValue[] = {0.8234375715255737f, 0.26889318227767944f, 0.6758505702018738f,
                                 0.33598393201828003f};
  for (float e : expectedValue) EXPECT_EQ(v.Value(), e);
}

TEST(RandomTest, SameSeedSameSequenceAndReseedRestarts) {
  Random a(12345), b(12345), c(12346);
  std::vector<uint32_t> first;
  bool differs = false;
  for (int i = 0; i < 1000; ++i) {
    uint32_t x = a.NextU32();
    first.push_back(x);
    EXPECT_EQ(x, b.NextU32());
    if (x != c.NextU32()) differs = true;
  }
  EXPECT_TRUE(differs);
  a.Seed(12345);
  for (uint32_t x : first) ASSERT_EQ(a.NextU32(), x);

  Random s1, s2;
  s1.Seed(99, 1);
  s2.Seed(99, 2);
  EXPECT_NE(s1.NextU32(), s2.NextU32()) << "streams must differ";
}

TEST(RandomTest, IntRangeStaysInBoundsAndReachesEveryValue) {
  struct Case {
    int lo, hi;
  };
  const Case cases[] = {
      {0, 1}, {0, 2}, {-5, 5}, {1, 25}, {-3, -1}, {INT_MAX - 3, INT_MAX}, {INT_MIN, INT_MIN + 4}};
  Random r(5);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.lo) + ".." + std::to_string(c.hi));
    std::set<int> seen;
    for (int i = 0; i < 2000; ++i) {
      int v = r.Range(c.lo, c.hi);
      ASSERT_GE(v, c.lo);
      ASSERT_LT(v, c.hi);
      seen.insert(v);
    }
    EXPECT_EQ(static_cast<long long>(seen.size()), static_cast<long long>(c.hi) - c.lo);
  }
  for (int i = 0; i < 1000; ++i) {
    int v = r.Range(INT_MIN, INT_MAX);
    ASSERT_LT(v, INT_MAX);
  }
}

TEST(RandomTest, EmptyRangesReturnTheMinimumWithoutDrawing) {
  Random r(3), ref(3);
  EXPECT_EQ(r.Range(5, 5), 5);
  EXPECT_EQ(r.Range(7, 3), 7);
  EXPECT_EQ(r.Range(2.5f, 2.5f), 2.5f);
  EXPECT_EQ(r.Range(4.0f, 1.0f), 4.0f);
  EXPECT_EQ(r.NextU32(), ref.NextU32());
}

// Chi-square over ten buckets, far past any threshold a fair generator reaches with this seed.
TEST(RandomTest, SmallRangeIsRoughlyUniform) {
  Random r(77);
  const int n = 100000, k = 10;
  std::vector<int> counts(k);
  for (int i = 0; i < n; ++i) ++counts[r.Range(0, k)];
  double chi = 0, expected = double(n) / k;
  for (int c : counts) chi += (c - expected) * (c - expected) / expected;
  EXPECT_LT(chi, 40.0);  // df 9: p < 1e-5 beyond this
}

// A span of 3 * 2^30: taking the draw modulo the span would give the lowest third of the range
// half of all results instead of a third.
TEST(RandomTest, WideRangeIsNotBiasedTowardLowValues) {
  Random r(8);
  const int lo = INT_MIN, hi = 1 << 30;  // hi - lo = 3 * 2^30
  const int n = 60000;
  int low = 0;
  for (int i = 0; i < n; ++i)
    if (r.Range(lo, hi) < INT_MIN + (1 << 30)) ++low;
  EXPECT_NEAR(double(low) / n, 1.0 / 3.0, 0.01);
}

TEST(RandomTest, ValueUsesTwentyFourBitsInHalfOpenUnitInterval) {
  Random r(11);
  double sum = 0;
  const int n = 50000;
  for (int i = 0; i < n; ++i) {
    float v = r.Value();
    ASSERT_GE(v, 0.0f);
    ASSERT_LT(v, 1.0f);
    float scaled = v * 16777216.0f;
    ASSERT_EQ(scaled, std::floor(scaled)) << v;
    sum += v;
  }
  EXPECT_NEAR(sum / n, 0.5, 0.01);
}

TEST(RandomTest, FloatRangeIsInclusiveAndStaysInBounds) {
  struct Case {
    float lo, hi;
  };
  const Case cases[] = {{0.0f, 1.0f}, {-2.0f, 3.0f}, {100.0f, 100.5f}, {-3.0e38f, 3.0e38f}};
  Random r(21);
  for (const Case& c : cases) {
    double sum = 0;
    for (int i = 0; i < 20000; ++i) {
      float v = r.Range(c.lo, c.hi);
      ASSERT_GE(v, c.lo);
      ASSERT_LE(v, c.hi);
      ASSERT_TRUE(std::isfinite(v));
      sum += v;
    }
    double mid = (double(c.lo) + double(c.hi)) / 2, width = double(c.hi) - double(c.lo);
    EXPECT_NEAR(sum / 20000, mid, width * 0.02) << c.lo << ".." << c.hi;
  }
}

}  // namespace
