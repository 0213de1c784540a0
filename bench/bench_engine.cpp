// Cost of one engine frame with a busy board's worth of objects and tweens.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <string>

#include "engine/Engine.h"

namespace {

class Spinner : public engine::Component {
  QB_COMPONENT(Spinner)
 public:
  void Update(float dt) override { angle += dt; }
  float angle = 0;
};

// `updaters` objects carry a component with an Update; `tweens` objects run an endless yoyo move.
std::unique_ptr<engine::Engine> MakeWorld(int updaters, int tweens) {
  auto eng = std::make_unique<engine::Engine>();
  eng->tweens.SetCapacity(500, 50);
  engine::GameObject* root = eng->CreateObject("Root");
  for (int i = 0; i < std::max(updaters, tweens); ++i) {
    engine::GameObject* g = eng->CreateObject("Obj" + std::to_string(i), root);
    if (i < updaters) g->AddComponent<Spinner>();
    if (i < tweens)
      eng->tweens
          .LocalMove(g, engine::Vec3(static_cast<float>(i), 100, 0), 0.5f + 0.01f * static_cast<float>(i))
          .SetLoops(-1, engine::LoopType::Yoyo)
          .SetEase(engine::Ease::InOutQuad);
  }
  eng->Tick(1.0f / 60);  // Start() of every component
  return eng;
}

void BM_EngineTick(benchmark::State& state) {
  auto eng = MakeWorld(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  for (auto _ : state) eng->Tick(1.0f / 60);
  if (eng->tweens.ActiveCount() != state.range(1)) state.SkipWithError("tweens stopped running");
  state.counters["updaters"] = static_cast<double>(state.range(0));
  state.counters["tweens"] = static_cast<double>(state.range(1));
}
BENCHMARK(BM_EngineTick)->Args({500, 100})->Args({500, 0})->Args({0, 100})->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
