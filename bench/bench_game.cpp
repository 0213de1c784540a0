// The whole game in one process, wired as the app wires it (engine, headless SDL platform, save
// store, the game's components and the script driver): one software-rendered frame of the game
// screen with a full board, and ten minutes (36,000 frames at 1/60 s) of scripted classic play.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "app/Driver.h"
#include "app/GameHooks.h"
#include "app/Script.h"
#include "engine/DrawList.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/SaveStore.h"
#include "frame/GameManager.h"
#include "platform/sdl/SdlPlatform.h"

#ifndef QUORBIT_ASSET_DIR
#define QUORBIT_ASSET_DIR "assets"
#endif

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

class Runner : public quorbit::FrameRunner {
 public:
  explicit Runner(engine::Engine& e) : mEngine(e) {}
  void RunFrame(float dt) override {
    mEngine.Tick(dt);
    ++frames;
  }
  bool Screenshot(const std::string&, std::string*) override { return true; }
  void Quit() override { mEngine.SendQuit(); }
  Counts FrameCounts() const override { return {frames, 0}; }
  long long frames = 0;

 private:
  engine::Engine& mEngine;
};

// One game, opened on the game screen as `quorbit --headless --scene 2` does; kept for the
// whole program because the game's roots and singletons exist once per process.
struct World {
  quorbit::SdlPlatform platform;
  std::unique_ptr<engine::SaveStore> store;
  engine::Engine eng;
  quorbit::GameHooks hooks;
  std::unique_ptr<Runner> runner;
  std::unique_ptr<quorbit::Driver> driver;
  FILE* sink = nullptr;
  std::string error;
  std::mt19937 rng{7};

  World() {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    engine::Log::SetStderr(std::getenv("QUORBIT_BENCH_LOG") != nullptr);
    quorbit::PlatformOptions po;
    po.headless = true;
    po.assetsDir = QUORBIT_ASSET_DIR;
    if (!platform.Init(po, &error)) return;
    std::string tmpl = (fs::temp_directory_path() / "qb-bench-game-XXXXXX").string();
    const std::string dir = mkdtemp(tmpl.data()) ? tmpl : "/tmp";
    store = engine::SaveStore::Open(dir + "/save.db", &error);
    if (!store) return;
    eng.resources.SetRoot(QUORBIT_ASSET_DIR);
    eng.SetDataDir(dir);
    eng.SetSaveStore(store.get());
    eng.SetAudio(platform.Audio());
    eng.screenWidth = platform.PixelWidth();
    eng.screenHeight = platform.PixelHeight();
    eng.random.Seed(1);
    engine::LocalDateTime t;
    engine::Clock::Parse("2021-03-15T10:00:00", t);
    eng.clock.SetFixed(t);
    quorbit::SetUpGame(hooks);
    frame::GameManager::SetStartSceneOverride(2);
    if (!eng.LoadSceneNow(0) || !eng.LoadSceneImmediate(2)) {
      error = "the game screen could not be opened";
      return;
    }
    runner = std::make_unique<Runner>(eng);
    sink = std::fopen("/dev/null", "w");
    driver = std::make_unique<quorbit::Driver>(eng, *runner, hooks, sink ? sink : stdout);
    // A classic round, with no tutorial and no guide in the way.
    Run("player set isNewUser false\nplayer set dailyChallengeShowTimes 3\nframes 2\n");
  }
  ~World() {
    driver.reset();
    if (sink) std::fclose(sink);
  }
  bool Ok() const { return error.empty(); }

  // Runs script text; a command that cannot be carried out (a tap whose button has just
  // closed) is skipped like a touch that missed.
  void Run(const std::string& text) {
    std::vector<quorbit::ScriptLine> lines;
    std::string err;
    int line = 0;
    if (!quorbit::ParseScript(text, lines, err, line)) return;
    size_t from = driver->RunPrelude(lines, err, line);
    if (from == static_cast<size_t>(-1)) from = 0;
    bool quit = false;
    while (from < lines.size()) {
      if (driver->Run(lines, from, err, line, quit) || quit) break;
      while (from < lines.size() && lines[from].line <= line) ++from;
    }
  }

  std::vector<std::string> Panels() {
    json scene = driver->DumpScene();
    return scene.value("panels", std::vector<std::string>{});
  }

  // One step of a player who keeps a classic round going: continue while continues last, retry
  // after the score panel, close prompts and celebrations, and otherwise drag a random block
  // along its row or column.
  void PlayStep() {
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    for (const std::string& p : Panels()) {
      if (p == "pnl_RateUs") return Run("tap pnl_RateUs/btn_ClickClose\n");
      if (p == "pnl_GameReach15" || p == "pnl_GameReach20")
        return Run("tap " + p + "/btn_ReachPanelContinue\n");
      if (p == "pnl_RewardAd") return Run("tap btn_ClickGoOnPlaying\nframes 30\n");
      if (p == "pnl_Score" || p == "pnl_NewScore") return Run("tap " + p + "/btn_ClickRetry\n");
      if (p == "pnl_GamePause") return Run("tap btn_ClickResume\n");
    }
    const int from = pick(0, 17);  // the lower rows, where the blocks are
    const int x1 = from % 6 * 180 - 450, y1 = from / 6 * 180 - 740;
    const bool alongRow = pick(0, 2) != 0;
    const int x2 = alongRow ? pick(0, 5) * 180 - 450 : x1, y2 = alongRow ? y1 : pick(0, 7) * 180 - 740;
    Run("drag " + std::to_string(x1) + " " + std::to_string(y1) + " " + std::to_string(x2) + " " +
        std::to_string(y2) + " 6\nframes " + std::to_string(pick(4, 40)) + "\n");
  }
};

World& TheWorld() {
  static World w;
  return w;
}

// A full board with a few linked pairs and a score, at rest, drawn into the software surface.
void BM_GameScreenFrameSoftware(benchmark::State& state) {
  World& w = TheWorld();
  if (!w.Ok()) return state.SkipWithError(w.error.c_str());
  static const int full[48] = {1, 8, 3, 10, 5, 12, 10, 5, 12, 7, 2, 9, 7, 2, 9, 4, 11, 6, 4, 11, 6, 1, 8, 3,
                               1, 8, 3, 10, 5, 12, 10, 5, 12, 7, 2, 9, 7, 2, 9, 4, 11, 6, 4, 11, 6, 1, 8, 3};
  std::string layout = "board clear\n";
  for (int i = 0; i < 48; ++i)
    layout += "board put " + std::to_string(i) + " " + std::to_string(full[i]) + "\n";
  layout +=
      "board link 0 1\nboard link 8 14\nboard link 21 22\nboard link 33 39\nboard link 40 41\nframes 10\n";
  w.Run(layout);
  engine::DrawList list;
  for (auto _ : state) {
    w.eng.BuildDrawList(list);
    w.platform.Render(list);
    w.platform.Present();
    benchmark::DoNotOptimize(list.cmds.data());
  }
  state.counters["drawCommands"] = static_cast<double>(list.cmds.size());
}
BENCHMARK(BM_GameScreenFrameSoftware)->Unit(benchmark::kMicrosecond);

// Ten minutes of play at 60 frames a second, nothing rendered: the cost of the game logic, the
// engine and the driver per 36,000 frames, in process CPU time.
void BM_ClassicPlayTenMinutes(benchmark::State& state) {
  World& w = TheWorld();
  if (!w.Ok()) return state.SkipWithError(w.error.c_str());
  const long long kFrames = 36000;
  long long played = 0;
  for (auto _ : state) {
    const long long start = w.runner->frames;
    while (w.runner->frames - start < kFrames) w.PlayStep();
    played += w.runner->frames - start;
  }
  state.counters["frames"] =
      benchmark::Counter(static_cast<double>(played), benchmark::Counter::kAvgIterations);
  json p = w.hooks.dumpPlayer ? w.hooks.dumpPlayer() : json();
  if (p.is_object()) state.counters["rounds"] = p.value("userRoundCount", 0);
}
BENCHMARK(BM_ClassicPlayTenMinutes)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
