#include "app/App.h"

#include <SDL.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <thread>

#include "app/Driver.h"
#include "app/GameHooks.h"
#include "app/Script.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/SaveStore.h"
#include "frame/GameManager.h"
#include "platform/sdl/SdlPlatform.h"
#include "services/DesktopNativePlatform.h"
#include "services/DeviceHooks.h"
#include "services/NativeManager.h"

#ifndef QUORBIT_ASSET_DIR
#define QUORBIT_ASSET_DIR "assets"
#endif

namespace quorbit {

namespace {

struct Options {
  bool headless = false;
  std::string script;  // "" none, "-" stdin
  std::string dataDir;
  bool haveSeed = false;
  unsigned long long seed = 0;
  std::string now;
  int scene = -1;
  int width = 540, height = 960;
  std::string font;
  std::string assets;
};

const char* kUsage =
    "usage: quorbit [--headless] [--script FILE|-] [--data-dir DIR] [--seed N] [--now YYYY-MM-DDTHH:MM:SS]\n"
    "               [--scene N] [--size WxH] [--font PATH] [--assets DIR]\n";

bool ParseArgs(int argc, char** argv, Options& o, std::string& err) {
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    auto value = [&](std::string& out) {
      if (i + 1 >= argc) {
        err = a + " needs a value";
        return false;
      }
      out = argv[++i];
      return true;
    };
    std::string v;
    if (a == "--headless") {
      o.headless = true;
    } else if (a == "--script") {
      if (!value(o.script)) return false;
    } else if (a == "--data-dir") {
      if (!value(o.dataDir)) return false;
    } else if (a == "--seed") {
      long long s;
      if (!value(v)) return false;
      if (!ParseInt(v, s) || s < 0)
        return err = "--seed needs a non-negative integer, got \"" + v + "\"", false;
      o.haveSeed = true;
      o.seed = static_cast<unsigned long long>(s);
    } else if (a == "--now") {
      if (!value(o.now)) return false;
      engine::LocalDateTime t;
      if (!engine::Clock::Parse(o.now, t))
        return err = "--now needs YYYY-MM-DDTHH:MM:SS, got \"" + o.now + "\"", false;
    } else if (a == "--scene") {
      long long s;
      if (!value(v)) return false;
      if (!ParseInt(v, s) || s < 0 || s > 2) return err = "--scene needs 0, 1 or 2, got \"" + v + "\"", false;
      o.scene = static_cast<int>(s);
    } else if (a == "--size") {
      if (!value(v)) return false;
      int w = 0, h = 0;
      char x = 0, extra = 0;
      if (std::sscanf(v.c_str(), "%d%c%d%c", &w, &x, &h, &extra) != 3 || x != 'x' || w < 64 || h < 64 ||
          w > 8192 || h > 8192)
        return err = "--size needs WxH between 64 and 8192, got \"" + v + "\"", false;
      o.width = w;
      o.height = h;
    } else if (a == "--font") {
      if (!value(o.font)) return false;
    } else if (a == "--assets") {
      if (!value(o.assets)) return false;
    } else if (a == "--help" || a == "-h") {
      std::fputs(kUsage, stdout);
      std::exit(0);
    } else {
      err = "unknown option \"" + a + "\"";
      return false;
    }
  }
  return true;
}

bool MakeDirs(const std::string& path) {
  std::string cur;
  std::stringstream ss(path);
  std::string part;
  if (!path.empty() && path[0] == '/') cur = "/";
  while (std::getline(ss, part, '/')) {
    if (part.empty()) continue;
    cur += part + "/";
    if (::mkdir(cur.c_str(), 0755) != 0 && errno != EEXIST) return false;
  }
  return true;
}

class AppRunner : public FrameRunner {
 public:
  AppRunner(engine::Engine& e, SdlPlatform& p, bool headless)
      : mEngine(e), mPlatform(p), mHeadless(headless) {}

  void RunFrame(float dt) override {
    bool quit = false;
    mPlatform.PollEvents(mEngine, quit);
    if (quit) mQuitRequested = true;
    mEngine.Tick(dt);
    if (!mHeadless) Render();
  }
  bool Screenshot(const std::string& path, std::string* error) override {
    Render();
    return mPlatform.Screenshot(path, error);
  }
  void Quit() override { mEngine.SendQuit(); }
  void Render() {
    mEngine.BuildDrawList(mList);
    mPlatform.Render(mList);
    mPlatform.Present();
  }
  bool QuitRequested() const { return mQuitRequested; }

 private:
  engine::Engine& mEngine;
  SdlPlatform& mPlatform;
  bool mHeadless;
  bool mQuitRequested = false;
  engine::DrawList mList;
};

void PrintError(const std::string& msg, int line) {
  nlohmann::json j = {{"error", msg}, {"line", line}};
  std::printf("%s\n", j.dump().c_str());
  std::fflush(stdout);
}

}  // namespace

int RunApp(int argc, char** argv) {
  Options o;
  std::string err;
  if (!ParseArgs(argc, argv, o, err)) {
    std::fprintf(stderr, "quorbit: %s\n%s", err.c_str(), kUsage);
    return 2;
  }

  // Read and check the script before anything starts: a bad script changes nothing.
  std::vector<ScriptLine> lines;
  if (!o.script.empty()) {
    std::stringstream text;
    if (o.script == "-") {
      text << std::cin.rdbuf();
    } else {
      std::ifstream in(o.script);
      if (!in) {
        PrintError("cannot read script " + o.script, 0);
        return 2;
      }
      text << in.rdbuf();
    }
    int line = 0;
    if (!ParseScript(text.str(), lines, err, line)) {
      PrintError(err, line);
      return 2;
    }
  }

  engine::Log::SetStderr(true);
  const char* assetsEnv = std::getenv("QUORBIT_ASSETS");
  std::string assets = !o.assets.empty() ? o.assets : assetsEnv ? assetsEnv : QUORBIT_ASSET_DIR;

  SdlPlatform platform;
  PlatformOptions po;
  po.headless = o.headless;
  po.width = o.width;
  po.height = o.height;
  po.fontPath = o.font;
  po.assetsDir = assets;
  if (!platform.Init(po, &err)) {
    std::fprintf(stderr, "quorbit: %s\n", err.c_str());
    return 1;
  }

  std::string dataDir = o.dataDir;
  if (dataDir.empty()) {
    char* pref = SDL_GetPrefPath("Nexmoor", "Quorbit");
    if (!pref) {
      std::fprintf(stderr, "quorbit: no data directory (%s); pass --data-dir\n", SDL_GetError());
      return 1;
    }
    dataDir = pref;
    SDL_free(pref);
    while (dataDir.size() > 1 && dataDir.back() == '/') dataDir.pop_back();
  }
  if (!MakeDirs(dataDir)) {
    std::fprintf(stderr, "quorbit: cannot create data directory %s\n", dataDir.c_str());
    return 1;
  }
  auto store = engine::SaveStore::Open(dataDir + "/save.db", &err);
  if (!store) {
    std::fprintf(stderr, "quorbit: %s\n", err.c_str());
    return 1;
  }

  engine::Engine eng;
  eng.resources.SetRoot(assets);
  eng.SetDataDir(dataDir);
  eng.SetSaveStore(store.get());
  eng.SetAudio(platform.Audio());
  eng.screenWidth = platform.PixelWidth();
  eng.screenHeight = platform.PixelHeight();
  if (o.haveSeed) {
    eng.random.Seed(o.seed);
  } else {
    eng.random.Seed(
        static_cast<unsigned long long>(std::chrono::steady_clock::now().time_since_epoch().count()));
  }
  if (!o.now.empty()) {
    engine::LocalDateTime t;
    engine::Clock::Parse(o.now, t);
    eng.clock.SetFixed(t);
  }

  GameHooks hooks;
  SetUpGame(hooks);

  // Scene 0 holds the root; its start-up runs as the scene loads.
  if (o.scene > 0) frame::GameManager::SetStartSceneOverride(o.scene);
  if (!eng.LoadSceneNow(0)) {
    std::fprintf(stderr, "quorbit: scene 0 could not be loaded (see the log above)\n");
    return 1;
  }
  if (o.scene > 0 && !eng.LoadSceneImmediate(o.scene)) {
    std::fprintf(stderr, "quorbit: scene %d could not be loaded\n", o.scene);
    return 1;
  }

  if (!o.headless) {
    // A desktop with a window: vibration may rumble a controller, the share text goes to the
    // clipboard, and mail and store addresses open in the system's handler.
    auto& desktop = services::NativeManager::Desktop();
    desktop.hooks = services::sdl::Hooks();
    desktop.spawner = services::SpawnProcess;
  }

  AppRunner runner(eng, platform, o.headless);
  platform.onKey = [&](const std::string& k) { eng.PushKey(k); };

  if (!o.script.empty()) {
    Driver driver(eng, runner, hooks, stdout);
    int line = 0;
    size_t start = driver.RunPrelude(lines, err, line);
    if (start == static_cast<size_t>(-1)) {
      PrintError(err, line);
      std::fflush(stdout);
      std::_Exit(2);
    }
    bool quit = false;
    if (!driver.Run(lines, start, err, line, quit)) {
      PrintError(err, line);
      std::_Exit(2);
    }
    if (!quit) {
      // The end of a script without `app quit` ends the process as a kill would.
      std::fflush(stdout);
      std::fflush(stderr);
      std::_Exit(0);
    }
    return 0;
  }

  // Interactive: real frame time, until the window closes or a quit signal arrives.
  auto last = std::chrono::steady_clock::now();
  while (!runner.QuitRequested()) {
    auto now = std::chrono::steady_clock::now();
    float dt = std::chrono::duration<float>(now - last).count();
    last = now;
    if (dt > 0.1f) dt = 0.1f;  // a stall (debugger, drag of the window) must not jump the game
    runner.RunFrame(dt > 0 ? dt : 1.0f / 60.0f);
    if (o.headless) std::this_thread::sleep_for(std::chrono::milliseconds(16));
  }
  eng.SendQuit();
  eng.Tick(1.0f / 60.0f);
  return 0;
}

}  // namespace quorbit
