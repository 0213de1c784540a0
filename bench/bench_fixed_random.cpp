// Cost of the date-seeded fixed random number, against the platform sine it replaces.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "frame/CommonUtils.h"

namespace {

// Seeds of consecutive days (what the calendar asks for) and of scattered 32-bit values.
std::vector<int32_t> DaySeeds() {
  std::vector<int32_t> seeds;
  for (int i = 0; i < 1024; ++i) seeds.push_back(380 * 2021 + 31 * (1 + i % 12) + 1 + i % 28);
  return seeds;
}

std::vector<int32_t> WideSeeds() {
  std::vector<int32_t> seeds;
  uint32_t x = 2463534242u;
  for (int i = 0; i < 1024; ++i) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    seeds.push_back(static_cast<int32_t>(x));
  }
  return seeds;
}

void BM_GetFixedDouble_DaySeeds(benchmark::State& state) {
  auto seeds = DaySeeds();
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(NexmoorFramework::CommonUtils::GetFixedDouble(seeds[i++ & 1023]));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GetFixedDouble_DaySeeds);

void BM_GetFixedDouble_WideSeeds(benchmark::State& state) {
  auto seeds = WideSeeds();
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(NexmoorFramework::CommonUtils::GetFixedDouble(seeds[i++ & 1023]));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GetFixedDouble_WideSeeds);

// The fallback that runs only when the double-double result cannot be rounded with certainty.
void BM_SinFixedPoint(benchmark::State& state) {
  auto seeds = WideSeeds();
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(NexmoorFramework::FixedSine::SinFixedPoint(seeds[i++ & 1023]));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SinFixedPoint);

void BM_PlatformSin(benchmark::State& state) {
  auto seeds = WideSeeds();
  size_t i = 0;
  for (auto _ : state) {
    double s = std::sin(static_cast<double>(seeds[i++ & 1023]));
    double x = s * 10000.0;
    benchmark::DoNotOptimize(x - std::floor(x));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PlatformSin);

}  // namespace

BENCHMARK_MAIN();
