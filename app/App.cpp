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

#include "app/CommandLine.h"
#include "app/DeviceHooksSdl.h"
#include "app/Driver.h"
#include "app/GameHooks.h"
#include "app/Script.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/SaveStore.h"
#include "frame/GameManager.h"
#include "platform/sdl/SdlPlatform.h"
#include "services/DesktopAnalyticsService.h"
#include "services/DesktopNativePlatform.h"
#include "services/NativeManager.h"

#ifndef QUORBIT_ASSET_DIR
#define QUORBIT_ASSET_DIR "assets"
#endif

namespace quorbit {

namespace {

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
  // The message may quote script bytes that are not UTF-8.
  std::printf("%s\n", j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace).c_str());
  std::fflush(stdout);
}

// Reads and checks the script `path` ("-": standard input); false once the error is printed.
bool ReadScript(const std::string& path, std::vector<ScriptLine>& lines) {
  std::stringstream text;
  if (path == "-") {
    text << std::cin.rdbuf();
  } else {
    // A folder opens as a stream that reads as empty: it would run nothing and pass.
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
      PrintError("script " + path + " is a directory, not a file", 0);
      return false;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
      PrintError("cannot read script " + path, 0);
      return false;
    }
    text << in.rdbuf();
    if (in.bad()) {
      PrintError("cannot read script " + path, 0);
      return false;
    }
  }
  std::string err;
  int line = 0;
  if (!ParseScript(text.str(), lines, err, line)) {
    PrintError(err, line);
    return false;
  }
  return true;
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

// The folder given, or the system's per-user one; made if missing.
bool MakeDataDir(const Options& o, std::string& dataDir, std::string& err) {
  dataDir = o.dataDir;
  if (dataDir.empty()) {
    char* pref = SDL_GetPrefPath("Nexmoor", "Quorbit");
    if (!pref) {
      err = std::string("no data directory (") + SDL_GetError() + "); pass --data-dir";
      return false;
    }
    dataDir = pref;
    SDL_free(pref);
    while (dataDir.size() > 1 && dataDir.back() == '/') dataDir.pop_back();
  }
  if (!MakeDirs(dataDir)) {
    err = "cannot create data directory " + dataDir;
    return false;
  }
  return true;
}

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

  std::string dataDir;
  if (!MakeDataDir(o, dataDir, err)) return nullptr;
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

namespace {

// A player at a window wants to hear of trouble only; scripts and headless runs keep every line,
// which tests and tools read.
engine::LogLevel StderrLevel(const Options& o) {
  switch (o.verbosity) {
    case Options::Verbosity::Quiet:
      return engine::LogLevel::Error;
    case Options::Verbosity::Verbose:
      return engine::LogLevel::Info;
    case Options::Verbosity::Default:
      break;
  }
  return o.headless || !o.script.empty() ? engine::LogLevel::Info : engine::LogLevel::Warning;
}

}  // namespace

int RunApp(int argc, char** argv) {
  Options o;
  std::string err;
  if (!ParseArgs(argc, argv, o, err)) {
    std::fprintf(stderr, "quorbit: %s\n%s", err.c_str(), Usage().c_str());
    return 2;
  }
  if (o.help) {
    std::fputs(HelpText().c_str(), stdout);
    return 0;
  }
  if (o.version) {
    std::fputs("quorbit " QUORBIT_VERSION "\n", stdout);
    return 0;
  }

  // Read and check the script before anything starts: a bad script changes nothing.
  std::vector<ScriptLine> lines;
  if (!o.script.empty() && !ReadScript(o.script, lines)) return 2;

  engine::Log::SetStderr(true);
  engine::Log::SetStderrLevel(StderrLevel(o));
  // A script is replayed in game time; the analytics check must not depend on the machine's speed.
  if (!o.script.empty()) services::DesktopAnalyticsService::SetGameTimeChecks(true);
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
  o.headless = h.headless;
  o.haveSeed = h.haveSeed;
  o.seed = h.seed;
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

void PushHostedKey(AppSession& s, const std::string& key) {
  if (!s.ended) s.eng.PushKey(key);
}

GameHooks& HostedHooks(AppSession& s) {
  return s.hooks;
}

std::string HostedInspect(AppSession& s, const std::string& what) {
  nlohmann::json out;
  constexpr auto kReplace = nlohmann::json::error_handler_t::replace;
  auto fail = [&](const std::string& why) {
    return nlohmann::json{{"error", why}}.dump(-1, ' ', false, kReplace);
  };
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
  return out.dump(-1, ' ', false, kReplace);
}

int RunHostedScript(AppSession& s, const std::string& text, FILE* out, std::string* error, int* line) {
  std::vector<ScriptLine> lines;
  std::string err;
  int at = 0;
  auto fail = [&] {
    if (error) *error = err;
    if (line) *line = at;
    return 2;
  };
  if (s.ended) {
    err = "the game has ended";
    return fail();
  }
  if (!ParseScript(text, lines, err, at)) return fail();
  Driver driver(s.eng, *s.runner, s.hooks, out);
  size_t start = driver.RunPrelude(lines, err, at);
  if (start == static_cast<size_t>(-1)) return fail();
  bool quit = false;
  if (!driver.Run(lines, start, err, at, quit)) return fail();
  if (quit) s.ended = true;
  return 0;
}

void EndHostedApp(AppSession& s) {
  if (s.ended) return;
  s.ended = true;
  s.eng.SendQuit();
  s.eng.Tick(1.0f / 60.0f);
}

}  // namespace quorbit
