// The whole game in one process, wired as the app wires it (engine, headless SDL platform, save
// store, the game's components and the script driver), at the 1080 x 1920 of a phone: one
// software-rendered frame of the game screen with a full board, the frames of 24 particle bursts,
// a screenshot, the start of the process up to its first drawn frame, and ten minutes (36,000
// frames at 1/60 s) of scripted classic play, and the memory of a long session drawn as it
// changes. Beside each drawn figure, a bare SDL2 program doing
// the same in the same run. Ends with the figures as markdown table rows (also appended to the
// file named by QUORBIT_BENCH_TABLE).
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "app/Driver.h"
#include "app/GameHooks.h"
#include "app/Script.h"
#include "board/MergeGameLogic.h"
#include "engine/DrawList.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/SaveStore.h"
#include "frame/GameManager.h"
#include "platform/sdl/SdlPlatform.h"

#ifndef QUORBIT_ASSET_DIR
#define QUORBIT_ASSET_DIR "assets"
#endif
#ifndef QUORBIT_BINARY
#define QUORBIT_BINARY "quorbit"
#endif
#ifndef QUORBIT_BARE_SDL2
#define QUORBIT_BARE_SDL2 "bare_sdl2"
#endif

extern char** environ;

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

class Runner : public quorbit::FrameRunner {
 public:
  explicit Runner(engine::Engine& e) : mEngine(e) {}
  void RunFrame(float dt) override {
    mEngine.Tick(dt);
    ++frames;
    if (platform) DrawIfChanged();
  }
  // As the window's loop draws: only a frame that shows something new is rendered.
  void DrawIfChanged() {
    mEngine.BuildDrawList(list);
    if (!mEngine.redraw.Changed(mEngine.DrawSignature(list))) return;
    platform->Render(list);
    platform->Present();
    ++drawn;
  }
  bool Screenshot(const std::string&, std::string*) override { return true; }
  void Quit() override { mEngine.SendQuit(); }
  Counts FrameCounts() const override { return {frames, drawn}; }
  long long frames = 0, drawn = 0;
  quorbit::SdlPlatform* platform = nullptr;  // set: frames are drawn
  engine::DrawList list;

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
    po.width = 1080;
    po.height = 1920;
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

// A full board with a few linked pairs and a score, at rest.
void LayFullBoard(World& w) {
  static const int full[48] = {1, 8, 3, 10, 5, 12, 10, 5, 12, 7, 2, 9, 7, 2, 9, 4, 11, 6, 4, 11, 6, 1, 8, 3,
                               1, 8, 3, 10, 5, 12, 10, 5, 12, 7, 2, 9, 7, 2, 9, 4, 11, 6, 4, 11, 6, 1, 8, 3};
  std::string layout = "board clear\n";
  for (int i = 0; i < 48; ++i)
    layout += "board put " + std::to_string(i) + " " + std::to_string(full[i]) + "\n";
  layout +=
      "board link 0 1\nboard link 8 14\nboard link 21 22\nboard link 33 39\nboard link 40 41\nframes 10\n";
  w.Run(layout);
}

double Ms(std::chrono::steady_clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// The game screen with a full board, drawn into the 1080 x 1920 software surface.
void BM_GameScreenFrame1080x1920(benchmark::State& state) {
  World& w = TheWorld();
  if (!w.Ok()) return state.SkipWithError(w.error.c_str());
  LayFullBoard(w);
  engine::DrawList list;
  for (auto _ : state) {
    w.eng.BuildDrawList(list);
    w.platform.Render(list);
    w.platform.Present();
    benchmark::DoNotOptimize(list.cmds.data());
  }
  state.counters["drawCommands"] = static_cast<double>(list.cmds.size());
}
BENCHMARK(BM_GameScreenFrame1080x1920)->Unit(benchmark::kMillisecond);

// The frames of a continue: 24 cells of a full board burst at once and play out (about half a
// second). Each iteration is one whole burst; the counters are the drawn frames' median and worst.
void BM_ParticleBursts24Frames1080x1920(benchmark::State& state) {
  World& w = TheWorld();
  if (!w.Ok()) return state.SkipWithError(w.error.c_str());
  LayFullBoard(w);
  board::MergeGameLogic* logic = board::MergeGameLogic::instance;
  if (!logic) return state.SkipWithError("no board");
  engine::DrawList list;
  std::vector<double> frames;
  size_t most = 0;
  for (auto _ : state) {
    for (int i = 24; i < 48; ++i) logic->PlayBlockParticle(i);
    for (int f = 0; f < 40; ++f) {
      w.eng.Tick(1.0f / 60);
      auto t0 = std::chrono::steady_clock::now();
      w.eng.BuildDrawList(list);
      w.platform.Render(list);
      w.platform.Present();
      frames.push_back(Ms(std::chrono::steady_clock::now() - t0));
      most = std::max(most, list.cmds.size());
    }
  }
  state.counters["median_ms"] = Median(frames);
  state.counters["max_ms"] = frames.empty() ? 0 : *std::max_element(frames.begin(), frames.end());
  state.counters["mostDrawCommands"] = static_cast<double>(most);
}
BENCHMARK(BM_ParticleBursts24Frames1080x1920)->Unit(benchmark::kMillisecond)->Iterations(5);

// A screenshot of the 1080 x 1920 game screen, written as a PNG.
void BM_Screenshot1080x1920(benchmark::State& state) {
  World& w = TheWorld();
  if (!w.Ok()) return state.SkipWithError(w.error.c_str());
  LayFullBoard(w);
  engine::DrawList list;
  w.eng.BuildDrawList(list);
  w.platform.Render(list);
  const std::string file = (fs::temp_directory_path() / "qb-bench-shot.png").string();
  std::string err;
  for (auto _ : state)
    if (!w.platform.Screenshot(file, &err)) return state.SkipWithError(err.c_str());
  std::error_code ec;
  state.counters["bytes"] = static_cast<double>(fs::file_size(file, ec));
  fs::remove(file, ec);
}
BENCHMARK(BM_Screenshot1080x1920)->Unit(benchmark::kMillisecond);

// ---- the bare SDL2 program: the same pictures with nothing of the game.

struct Bare {
  SDL_Surface* target = nullptr;
  SDL_Renderer* r = nullptr;
  SDL_Texture *background = nullptr, *tile = nullptr, *small = nullptr, *text = nullptr;
  Bare() {
    target = SDL_CreateRGBSurfaceWithFormat(0, 1080, 1920, 32, SDL_PIXELFORMAT_ARGB8888);
    r = SDL_CreateSoftwareRenderer(target);
    auto make = [&](int w, int h, Uint8 a) {
      SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
          reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch)[x] =
              SDL_MapRGBA(s->format, static_cast<Uint8>(x * 7), static_cast<Uint8>(y * 3), 120, a);
      SDL_Texture* t = SDL_CreateTextureFromSurface(r, s);
      SDL_SetTextureBlendMode(t, a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
      SDL_FreeSurface(s);
      return t;
    };
    background = make(1080, 1920, 255);
    tile = make(180, 180, 230);
    small = make(32, 32, 200);
    text = make(60, 80, 200);
  }
  ~Bare() {
    for (SDL_Texture* t : {background, tile, small, text})
      if (t) SDL_DestroyTexture(t);
    if (r) SDL_DestroyRenderer(r);
    if (target) SDL_FreeSurface(target);
  }
  // The floor of the game screen: one opaque full-view copy, 48 translucent tiles and their digits.
  void Frame() {
    SDL_RenderCopy(r, background, nullptr, nullptr);
    for (int i = 0; i < 48; ++i) {
      SDL_Rect d{i % 6 * 180, 1920 - 290 - i / 6 * 180, 180, 180};
      SDL_RenderCopy(r, tile, nullptr, &d);
      SDL_Rect t{d.x + 60, d.y + 50, 60, 80};
      SDL_RenderCopy(r, text, nullptr, &t);
    }
  }
};

void BM_BareSdl2Frame1080x1920(benchmark::State& state) {
  Bare b;
  if (!b.r) return state.SkipWithError(SDL_GetError());
  for (auto _ : state) {
    b.Frame();
    SDL_RenderPresent(b.r);
  }
}
BENCHMARK(BM_BareSdl2Frame1080x1920)->Unit(benchmark::kMillisecond);

// 24 bursts of 17 small turning sprites each (the game's fog, cubes and points) over the frame.
void BM_BareSdl2ParticleFrame1080x1920(benchmark::State& state) {
  Bare b;
  if (!b.r) return state.SkipWithError(SDL_GetError());
  int f = 0;
  for (auto _ : state) {
    b.Frame();
    const float p = static_cast<float>(f++ % 33) / 33.0f;
    for (int k = 0; k < 24; ++k) {
      const float cx = static_cast<float>(k % 6 * 180 + 90), cy = static_cast<float>(900 - k / 6 * 180);
      const float fog = 210 * (0.6f + 1.2f * p);
      SDL_FRect d{cx - fog / 2, cy - fog / 2, fog, fog};
      SDL_SetTextureAlphaMod(b.small, static_cast<Uint8>(150 * (1 - p)));
      SDL_RenderCopyF(b.r, b.small, nullptr, &d);
      SDL_SetTextureAlphaMod(b.small, 255);
      for (int i = 0; i < 16; ++i) {
        const float a = 6.283f * static_cast<float>(i) / 16, travel = 300 * p;
        const float s = i < 6 ? 46 : 16;
        SDL_FRect q{cx + std::cos(a) * travel - s / 2, cy + std::sin(a) * travel - s / 2, s, s};
        SDL_RenderCopyExF(b.r, b.small, nullptr, &q, 360.0 * p, nullptr, SDL_FLIP_NONE);
      }
    }
    SDL_RenderPresent(b.r);
  }
}
BENCHMARK(BM_BareSdl2ParticleFrame1080x1920)->Unit(benchmark::kMillisecond);

// SDL's own frame writer (an uncompressed BMP) of the same frame.
void BM_BareSdl2Screenshot1080x1920(benchmark::State& state) {
  Bare b;
  if (!b.r) return state.SkipWithError(SDL_GetError());
  b.Frame();
  const std::string file = (fs::temp_directory_path() / "qb-bench-shot.bmp").string();
  SDL_Surface* shot = SDL_CreateRGBSurfaceWithFormat(0, 1080, 1920, 32, SDL_PIXELFORMAT_ARGB8888);
  for (auto _ : state) {
    SDL_RenderReadPixels(b.r, nullptr, SDL_PIXELFORMAT_ARGB8888, shot->pixels, shot->pitch);
    if (SDL_SaveBMP(shot, file.c_str()) != 0) return state.SkipWithError(SDL_GetError());
  }
  SDL_FreeSurface(shot);
  std::error_code ec;
  fs::remove(file, ec);
}
BENCHMARK(BM_BareSdl2Screenshot1080x1920)->Unit(benchmark::kMillisecond);

// ---- start-up: whole processes, wall time from spawn to exit.

double RunProcess(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t io;
  posix_spawn_file_actions_init(&io);
  posix_spawn_file_actions_addopen(&io, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&io, 2, "/dev/null", O_WRONLY, 0);
  auto t0 = std::chrono::steady_clock::now();
  pid_t pid = 0;
  int rc = posix_spawn(&pid, argv[0], &io, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&io);
  if (rc != 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  double ms = Ms(std::chrono::steady_clock::now() - t0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? ms : -1;
}

// `quorbit --headless` whose script's first command is a screenshot: the process ends once its
// first frame is drawn and written. A new player starts with an empty data folder; a returning
// one with the folder a finished run left.
void StartToFirstFrame(benchmark::State& state, bool returning) {
  const fs::path dir = fs::temp_directory_path() / (returning ? "qb-bench-start-ret" : "qb-bench-start-new");
  std::error_code ec;
  fs::remove_all(dir, ec);
  fs::create_directories(dir / "data", ec);
  const std::string script = (dir / "first.txt").string(), shot = (dir / "first.png").string();
  std::FILE* f = std::fopen(script.c_str(), "w");
  if (!f) return state.SkipWithError("cannot write the script");
  std::fprintf(f, "screenshot %s\n", shot.c_str());
  std::fclose(f);
  auto args = [&] {
    return std::vector<std::string>{QUORBIT_BINARY,
                                    "--headless",
                                    "-q",
                                    "--script",
                                    script,
                                    "--data-dir",
                                    (dir / "data").string(),
                                    "--seed",
                                    "1",
                                    "--now",
                                    "2021-03-15T10:00:00"};
  };
  if (returning && RunProcess(args()) < 0) return state.SkipWithError("the game did not run");
  std::vector<double> runs;
  for (auto _ : state) {
    if (!returning) {
      fs::remove_all(dir / "data", ec);
      fs::create_directories(dir / "data", ec);
    }
    double ms = RunProcess(args());
    if (ms < 0 || !fs::exists(shot)) return state.SkipWithError("the game did not draw its first frame");
    state.SetIterationTime(ms / 1000);
    runs.push_back(ms);
  }
  state.counters["median_ms"] = Median(runs);
  fs::remove_all(dir, ec);
}
void BM_StartToFirstFrameNewPlayer(benchmark::State& state) {
  StartToFirstFrame(state, false);
}
void BM_StartToFirstFrameReturningPlayer(benchmark::State& state) {
  StartToFirstFrame(state, true);
}
void BM_BareSdl2StartToFirstFrame(benchmark::State& state) {
  const std::string shot = (fs::temp_directory_path() / "qb-bench-bare-first.bmp").string();
  std::vector<double> runs;
  for (auto _ : state) {
    double ms = RunProcess({QUORBIT_BARE_SDL2, "first-frame", shot});
    if (ms < 0) return state.SkipWithError("bare_sdl2 did not run");
    state.SetIterationTime(ms / 1000);
    runs.push_back(ms);
  }
  state.counters["median_ms"] = Median(runs);
  std::error_code ec;
  fs::remove(shot, ec);
}
BENCHMARK(BM_StartToFirstFrameNewPlayer)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_StartToFirstFrameReturningPlayer)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);
BENCHMARK(BM_BareSdl2StartToFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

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

// A line of /proc/self/status in MiB ("VmRSS", "VmHWM": the peak so far).
double StatusMiB(const char* key) {
  std::FILE* f = std::fopen("/proc/self/status", "r");
  if (!f) return -1;
  char line[256];
  double kb = -1;
  const size_t n = std::strlen(key);
  while (std::fgets(line, sizeof line, f))
    if (std::strncmp(line, key, n) == 0 && line[n] == ':') kb = std::atof(line + n + 1);
  std::fclose(f);
  return kb < 0 ? -1 : kb / 1024;
}

// A long session played and drawn as the window draws it (every frame that changes), at
// 1080 x 1920: the resident memory before and after it and its peak. Runs last: it starts with
// what the benchmarks before it left.
// QUORBIT_BENCH_SESSION_MINUTES shortens it (default 60 minutes of game time).
void BM_DrawnSessionMemory1080x1920(benchmark::State& state) {
  World& w = TheWorld();
  if (!w.Ok()) return state.SkipWithError(w.error.c_str());
  const char* env = std::getenv("QUORBIT_BENCH_SESSION_MINUTES");
  const double minutes = env ? std::atof(env) : 60;
  const long long kFrames = static_cast<long long>(minutes * 60 * 60);
  // The peak from here on is the session's own, not that of the benchmarks before it.
  if (std::FILE* f = std::fopen("/proc/self/clear_refs", "w")) {
    std::fputs("5", f);
    std::fclose(f);
  }
  const double before = StatusMiB("VmRSS");
  for (auto _ : state) {
    w.runner->platform = &w.platform;
    const long long start = w.runner->frames;
    while (w.runner->frames - start < kFrames) w.PlayStep();
    w.runner->platform = nullptr;
  }
  state.counters["minutes"] = minutes;
  state.counters["drawn"] = static_cast<double>(w.runner->drawn);
  state.counters["rss_before_mib"] = before;
  state.counters["rss_after_mib"] = StatusMiB("VmRSS");
  state.counters["peak_mib"] = StatusMiB("VmHWM");
}
BENCHMARK(BM_DrawnSessionMemory1080x1920)->Unit(benchmark::kMillisecond)->Iterations(1);

// Keeps what the console shows, for the table at the end.
class TableReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& r : runs) {
      if (r.error_occurred || r.run_type != Run::RT_Iteration) continue;
      Result& x = results[r.run_name.function_name];
      x.ms = r.GetAdjustedRealTime();  // every figure here is in milliseconds
      for (const auto& [k, c] : r.counters) x.counters[k] = c.value;
    }
  }
  struct Result {
    double ms = -1;
    std::map<std::string, double> counters;
  };
  std::map<std::string, Result> results;
};

std::string Fixed(double v, int digits = 2) {
  if (v < 0) return "n/a";
  char b[32];
  std::snprintf(b, sizeof b, "%.*f", digits, v);
  return b;
}

void PrintRows(TableReporter& rep) {
  auto ms = [&](const char* name) { return rep.results.count(name) ? rep.results[name].ms : -1.0; };
  auto counter = [&](const char* name, const char* key) {
    auto it = rep.results.find(name);
    if (it == rep.results.end() || !it->second.counters.count(key)) return -1.0;
    return it->second.counters[key];
  };
  std::vector<std::string> rows;
  rows.push_back("| software-rendered game screen, full board, 1080 × 1920 | ≤ 3 ms | " +
                 Fixed(ms("BM_GameScreenFrame1080x1920")) + " ms | " +
                 Fixed(ms("BM_BareSdl2Frame1080x1920")) + " ms |");
  rows.push_back("| frames while 24 particle bursts play, 1080 × 1920 (median / max) | ≤ 8 ms each | " +
                 Fixed(counter("BM_ParticleBursts24Frames1080x1920", "median_ms")) + " / " +
                 Fixed(counter("BM_ParticleBursts24Frames1080x1920", "max_ms")) + " ms | " +
                 Fixed(ms("BM_BareSdl2ParticleFrame1080x1920")) + " ms |");
  const double bare = counter("BM_BareSdl2StartToFirstFrame", "median_ms");
  auto ratio = [&](double v) {
    return bare > 0 && v > 0 ? " (" + Fixed(v / bare, 1) + " ×)" : std::string();
  };
  const double fresh = counter("BM_StartToFirstFrameNewPlayer", "median_ms"),
               back = counter("BM_StartToFirstFrameReturningPlayer", "median_ms");
  rows.push_back(
      "| process start to the first frame drawn and written, headless 540 × 960 (new / returning "
      "player; median of 20) | ≤ 35 ms, ≤ 1.5 × bare | " +
      Fixed(fresh, 1) + ratio(fresh) + " / " + Fixed(back, 1) + ratio(back) + " ms | " + Fixed(bare, 1) +
      " ms |");
  rows.push_back("| `screenshot` of a 1080 × 1920 frame (game: PNG; bare: SDL_SaveBMP) | ≤ 4 ms | " +
                 Fixed(ms("BM_Screenshot1080x1920")) + " ms | " +
                 Fixed(ms("BM_BareSdl2Screenshot1080x1920")) + " ms |");
  rows.push_back("| RSS of a " + Fixed(counter("BM_DrawnSessionMemory1080x1920", "minutes"), 0) +
                 "-minute session drawn as it changes, 1080 × 1920 (start / end / peak) | ≤ 64 MB | " +
                 Fixed(counter("BM_DrawnSessionMemory1080x1920", "rss_before_mib"), 1) + " / " +
                 Fixed(counter("BM_DrawnSessionMemory1080x1920", "rss_after_mib"), 1) + " / " +
                 Fixed(counter("BM_DrawnSessionMemory1080x1920", "peak_mib"), 1) + " MiB | |");
  std::FILE* table = nullptr;
  if (const char* path = std::getenv("QUORBIT_BENCH_TABLE")) table = std::fopen(path, "a");
  std::printf("\n| figure | goal | game | bare SDL2 |\n|---|---|---|---|\n");
  for (const auto& row : rows) {
    std::printf("%s\n", row.c_str());
    if (table) std::fprintf(table, "%s\n", row.c_str());
  }
  if (table) std::fclose(table);
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  TableReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  PrintRows(reporter);
  benchmark::Shutdown();
  return 0;
}
