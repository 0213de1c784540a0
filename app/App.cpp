#include "app/App.h"

#include <SDL.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <thread>

#include "app/DeviceHooksSdl.h"
#include "app/Driver.h"
#include "app/GameHooks.h"
#include "app/Script.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/SaveStore.h"
#include "frame/GameManager.h"
#include "platform/sdl/SdlPlatform.h"
#include "services/DesktopNativePlatform.h"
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

// Everything a running game owns, in the order it is built (and torn down in reverse).
struct AppSession {
  SdlPlatform platform;
  std::unique_ptr<engine::SaveStore> store;
  engine::Engine eng;
  GameHooks hooks;
  std::unique_ptr<AppRunner> runner;
  bool headless = false;
  bool ended = false;
};

namespace {

// Builds the platform, the store and the engine and loads the root's scene (and the asked-for
// scene). Null and a message on failure.
std::unique_ptr<AppSession> StartSession(const Options& o, const engine::SaveStore::Flusher& flusher,
                                         std::string& err) {
  const char* assetsEnv = std::getenv("QUORBIT_ASSETS");
  std::string assets = !o.assets.empty() ? o.assets : assetsEnv ? assetsEnv : QUORBIT_ASSET_DIR;

  auto s = std::make_unique<AppSession>();
  s->headless = o.headless;
  SdlPlatform& platform = s->platform;
  PlatformOptions po;
  po.headless = o.headless;
  po.width = o.width;
  po.height = o.height;
  po.fontPath = o.font;
  po.assetsDir = assets;
  po.keepFrames = !o.script.empty();  // a script may take screenshots of the window
  if (!platform.Init(po, &err)) return nullptr;

  std::string dataDir = o.dataDir;
  if (dataDir.empty()) {
    char* pref = SDL_GetPrefPath("Nexmoor", "Quorbit");
    if (!pref) {
      err = std::string("no data directory (") + SDL_GetError() + "); pass --data-dir";
      return nullptr;
    }
    dataDir = pref;
    SDL_free(pref);
    while (dataDir.size() > 1 && dataDir.back() == '/') dataDir.pop_back();
  }
  if (!MakeDirs(dataDir)) {
    err = "cannot create data directory " + dataDir;
    return nullptr;
  }
  // A file that cannot be read is moved aside and a new store begins: the game must start.
  s->store = engine::SaveStore::OpenSettingAside(dataDir + "/save.db", &err, nullptr, flusher);
  if (!s->store) return nullptr;
  if (flusher) s->store->SetFlusher(flusher);

  engine::Engine& eng = s->eng;
  eng.resources.SetRoot(assets);
  eng.SetDataDir(dataDir);
  eng.SetSaveStore(s->store.get());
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

  SetUpGame(s->hooks);

  // Scene 0 holds the root; its start-up runs as the scene loads.
  if (o.scene > 0) frame::GameManager::SetStartSceneOverride(o.scene);
  if (!eng.LoadSceneNow(0)) {
    err = "scene 0 could not be loaded (see the log above)";
    return nullptr;
  }
  if (o.scene > 0 && !eng.LoadSceneImmediate(o.scene)) {
    err = "scene " + std::to_string(o.scene) + " could not be loaded";
    return nullptr;
  }

  if (!o.headless) {
    // A screen someone looks at: vibration may rumble a controller, the share text goes to the
    // clipboard, and mail and store addresses open in the system's handler.
    auto& desktop = services::NativeManager::Desktop();
    desktop.hooks = SdlDeviceHooks();
    desktop.spawner = services::SpawnProcess;
  }

  s->runner = std::make_unique<AppRunner>(eng, platform, o.headless);
  platform.onKey = [e = &eng](const std::string& k) { e->PushKey(k); };
  return s;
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
  auto session = StartSession(o, nullptr, err);
  if (!session) {
    std::fprintf(stderr, "quorbit: %s\n", err.c_str());
    return 1;
  }
  engine::Engine& eng = session->eng;
  AppRunner& runner = *session->runner;

  if (!o.script.empty()) {
    Driver driver(eng, runner, session->hooks, stdout);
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
    RunHostedFrame(*session, std::chrono::duration<float>(now - last).count());
    last = now;
    if (o.headless) std::this_thread::sleep_for(std::chrono::milliseconds(16));
  }
  EndHostedApp(*session);
  return 0;
}

void AppSessionDeleter::operator()(AppSession* s) const {
  delete s;
}

AppSessionPtr StartHostedApp(const HostedOptions& h, std::string* error) {
  Options o;
  o.dataDir = h.dataDir;
  o.assets = h.assetsDir;
  o.font = h.fontPath;
  o.width = h.width;
  o.height = h.height;
  o.scene = h.scene;
  o.now = h.now;
  engine::Log::SetStderr(true);
  std::string err;
  engine::LocalDateTime t;
  if (!o.now.empty() && !engine::Clock::Parse(o.now, t)) {
    if (error) *error = "the time needs YYYY-MM-DDTHH:MM:SS, got \"" + o.now + "\"";
    return nullptr;
  }
  auto s = StartSession(o, h.flusher, err);
  if (!s && error) *error = err;
  return AppSessionPtr(s.release());
}

void RunHostedFrame(AppSession& s, float seconds) {
  if (s.ended) return;
  float dt = seconds;
  if (dt > 0.1f) dt = 0.1f;  // a stall (debugger, a hidden page, a dragged window) must not jump the game
  s.runner->RunFrame(dt > 0 ? dt : 1.0f / 60.0f);
}

void SetHostedVisible(AppSession& s, bool visible) {
  if (!s.ended) s.platform.SetVisible(s.eng, visible);
}

bool HostedQuitRequested(const AppSession& s) {
  return s.ended || s.runner->QuitRequested();
}

GameHooks& HostedHooks(AppSession& s) {
  return s.hooks;
}

std::string HostedInspect(AppSession& s, const std::string& what) {
  nlohmann::json out;
  auto fail = [](const std::string& why) { return nlohmann::json{{"error", why}}.dump(); };
  Driver driver(s.eng, *s.runner, s.hooks, stdout);
  if (what == "scene") {
    out = driver.DumpScene();
    out["view"] = {s.eng.viewSize.x, s.eng.viewSize.y};
  } else if (what == "board" || what == "player") {
    const GameHooks::Dump& dump = what == "board" ? s.hooks.dumpBoard : s.hooks.dumpPlayer;
    if (!dump) return fail("the game has no " + what + " yet");
    out = dump();
  } else if (what.rfind("find ", 0) == 0) {
    float x = 0, y = 0;
    std::string err;
    if (!driver.FindTapTarget(what.substr(5), x, y, err)) return fail(err);
    out = {{"x", x}, {"y", y}};
  } else {
    return fail("nothing to inspect called \"" + what + "\"");
  }
  return out.dump();
}

void EndHostedApp(AppSession& s) {
  if (s.ended) return;
  s.ended = true;
  s.eng.SendQuit();
  s.eng.Tick(1.0f / 60.0f);
}

}  // namespace quorbit
