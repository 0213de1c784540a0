#include "app/App.h"

#include <SDL.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>

#include "app/AssetDir.h"
#include "app/CommandLine.h"
#include "app/Commands.h"
#include "app/DeviceHooksSdl.h"
#include "app/Driver.h"
#include "app/GameHooks.h"
#include "app/Script.h"
#include "app/SessionRecorder.h"
#include "app/WindowSettings.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/SaveStore.h"
#include "frame/GameManager.h"
#include "platform/sdl/SdlPlatform.h"
#include "services/DesktopAnalyticsService.h"
#include "services/DesktopNativePlatform.h"
#include "services/NativeManager.h"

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

// A new file under `dir` named after the local time, never one that is there already; "" when
// none could be made.
std::string ReserveShotFile(const std::string& dir) {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  for (int n = 1; n <= 100; ++n) {
    std::string path = dir + "/quorbit-" + stamp + (n > 1 ? "-" + std::to_string(n) : "") + ".png";
    // Made here, exclusively: two shots in one second, or another program's file, keep their bytes.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    if (fd >= 0) {
      ::close(fd);
      return path;
    }
    if (errno != EEXIST) return "";
  }
  return "";
}

class AppRunner : public FrameRunner {
 public:
  AppRunner(engine::Engine& e, SdlPlatform& p, bool headless, std::string dataDir,
            WindowSettingsKeeper* windowKeeper)
      : mEngine(e),
        mPlatform(p),
        mHeadless(headless),
        mDataDir(std::move(dataDir)),
        mWindowKeeper(windowKeeper) {}

  void RunFrame(float dt) override {
    Poll();
    Step(dt);
    Draw();
  }
  void Step(float dt) {
    mEngine.Tick(dt);
    ++mCounts.ticked;
  }
  // A frame in parts, for a loop that steps the game other than once a frame.
  void Poll() {
    bool quit = false;
    mPlatform.PollEvents(mEngine, quit);
    if (quit) mQuitRequested = true;
    WindowRect place;
    if (mWindowKeeper && mPlatform.WindowedPlace(place))
      mWindowKeeper->Frame(
          place, std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count());
  }
  void Draw() {
    if (mHeadless) return;
    if (mShotWanted) mEngine.redraw.Invalidate();  // the shot needs a frame even if nothing moved
    DrawIfChanged();
  }
  // The player's screenshot key: the next frame goes to a file in the data folder.
  void WantScreenshot() { mShotWanted = true; }
  bool Screenshot(const std::string& path, std::string* error) override {
    // The frame on screen is the current picture unless something changed since it was drawn.
    if (!mPlatform.KeepsFrame()) mEngine.redraw.Invalidate();
    DrawIfChanged();
    return mPlatform.Screenshot(path, error);
  }
  void Quit() override { mEngine.SendQuit(); }
  Counts FrameCounts() const override { return mCounts; }
  // Renders and presents the frame when it would show something new; false when it was skipped.
  bool DrawIfChanged() {
    mEngine.BuildDrawList(mList);
    const uint64_t sig = mEngine.DrawSignature(mList);
    if (!mEngine.redraw.Changed(sig)) return false;
    mPlatform.Render(mList);
    // Read before the frame is presented: afterwards the window's buffer is undefined.
    if (mShotWanted) SaveShot();
    mShotWanted = false;
    mPlatform.Present();
    mEngine.redraw.Drawn(sig);
    ++mCounts.rendered;
    return true;
  }
  bool QuitRequested() const { return mQuitRequested; }

 private:
  void SaveShot() {
    const std::string dir = mDataDir + "/screenshots";
    const std::string path = MakeDirs(dir) ? ReserveShotFile(dir) : "";
    if (path.empty()) {
      engine::Log::Warning("screenshot: cannot make a file in " + dir + " (" + std::strerror(errno) + ")");
      return;
    }
    std::string err;
    if (!mPlatform.Screenshot(path, &err)) {
      ::unlink(path.c_str());
      engine::Log::Warning("screenshot: " + err);
      return;
    }
    engine::Log::Info("screenshot saved to " + path);
  }

  engine::Engine& mEngine;
  SdlPlatform& mPlatform;
  bool mHeadless;
  std::string mDataDir;
  WindowSettingsKeeper* mWindowKeeper;
  bool mQuitRequested = false;
  bool mShotWanted = false;
  engine::DrawList mList;
  Counts mCounts;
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
  // Outlives the engine that reports to it.
  std::unique_ptr<SessionRecorder> recorder;
  SdlPlatform platform;
  std::unique_ptr<engine::SaveStore> store;
  engine::Engine eng;
  GameHooks hooks;
  std::unique_ptr<WindowSettingsKeeper> windowKeeper;
  std::unique_ptr<AppRunner> runner;
  bool headless = false;
  bool ended = false;
  double stepClock = 0;  // recording: real time not yet stepped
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
// The save as the start-up will find it.
std::optional<std::vector<std::pair<std::string, std::string>>> SaveContents(engine::SaveStore& store) {
  auto keys = store.Keys();
  if (!keys) return std::nullopt;
  std::vector<std::pair<std::string, std::string>> out;
  for (const std::string& k : *keys) {
    auto v = store.Load(k);
    if (!v) return std::nullopt;
    out.emplace_back(k, *v);
  }
  return out;
}

// A script's `save` lines, before the start-up reads the save.
bool LayOutSave(engine::SaveStore& store, const std::vector<ScriptStart::SaveStep>& steps, std::string& err) {
  for (const ScriptStart::SaveStep& step : steps) {
    bool ok = true;
    if (step.clear) {
      auto keys = store.Keys();
      ok = keys.has_value();
      for (size_t i = 0; ok && i < keys->size(); ++i) ok = store.Remove((*keys)[i]);
    } else {
      ok = store.Save(step.key, step.value);
    }
    if (!ok) {
      err = "the script's save lines could not be written to " + store.Path() + " (see the log above)";
      return false;
    }
  }
  return true;
}

std::unique_ptr<AppSession> StartSession(const Options& o, const engine::SaveStore::Flusher& flusher,
                                         std::string& err,
                                         const std::vector<ScriptStart::SaveStep>& save = {},
                                         std::unique_ptr<SessionRecorder> recorder = nullptr) {
  std::string assets;
  if (!FindAssetDir(o.assets, std::getenv("QUORBIT_ASSETS"), ExecutableDir(), assets, err)) return nullptr;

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

  std::string dataDir;
  if (!MakeDataDir(o, dataDir, err)) return nullptr;
  if (o.rememberWindow && !o.headless) {
    const std::string path = WindowSettingsPath(dataDir);
    std::string problem;
    std::optional<WindowRect> onFile = ReadWindowSettings(path, &problem);
    if (!problem.empty())
      engine::Log::Warning(path + " is not used (" + problem + "); the window opens at its default place");
    po.fitWindow = !o.sizeGiven;
    po.rememberedWindow = onFile;
    s->windowKeeper = std::make_unique<WindowSettingsKeeper>(path, onFile);
  }
  if (!platform.Init(po, &err)) return nullptr;
  // A file that cannot be read is moved aside and a new store begins: the game must start.
  s->store = engine::SaveStore::OpenSettingAside(dataDir + "/save.db", &err, nullptr, flusher);
  if (!s->store) return nullptr;
  if (flusher) s->store->SetFlusher(flusher);
  if (!LayOutSave(*s->store, save, err)) return nullptr;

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

  if (recorder) {
    SessionRecorder::Start start;
    start.seed = o.seed;
    start.now = o.now;
    start.width = eng.screenWidth;
    start.height = eng.screenHeight;
    start.scene = o.scene > 0 ? o.scene : -1;
    start.save = SaveContents(*s->store);
    start.notes.push_back(
        std::string("recorded by quorbit " QUORBIT_VERSION " in ") +
        (o.headless ? "a headless run" : "a window") +
        (o.script.empty()
             ? ""
             : " from a script (its testing aids, such as board and player lines, are not in it)"));
    // Settings from the environment change the game too; the replay needs them as well.
    for (const char* name : {"QUORBIT_DEBUG", "QUORBIT_ANALYTICS_STATUS", "QUORBIT_ANALYTICS_DELAY_MS"})
      if (const char* v = std::getenv(name))
        start.notes.push_back(std::string("recorded with ") + name + "=" + v + ": replay it with the same");
    recorder->WriteStart(start, &eng);
    s->recorder = std::move(recorder);
    eng.SetInputObserver(s->recorder.get());
  }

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

  s->runner = std::make_unique<AppRunner>(eng, platform, o.headless, dataDir, s->windowKeeper.get());
  platform.onKey = [e = &eng](const std::string& k) { e->PushKey(k); };
  platform.onScreenshotKey = [r = s->runner.get()] { r->WantScreenshot(); };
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
  o.rememberWindow = true;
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
  // The top of the script says how the run starts, over the command line: a recorded session
  // replays only from the start it had.
  const ScriptStart start = ReadScriptStart(lines);
  if (start.haveSeed) {
    o.haveSeed = true;
    o.seed = start.seed;
  }
  if (!start.now.empty()) o.now = start.now;
  if (start.width > 0) {
    o.width = start.width;
    o.height = start.height;
  }
  if (start.scene >= 0) o.scene = start.scene;
  if (start.saveLine > 0 && o.dataDir.empty()) {
    // The player's own progress is in the default folder.
    PrintError("save lines replace the save of the data folder: name one with --data-dir", start.saveLine);
    return 2;
  }

  std::unique_ptr<SessionRecorder> recorder;
  if (!o.record.empty()) {
    recorder = std::make_unique<SessionRecorder>();
    if (!recorder->Open(o.record, &err)) {
      std::fprintf(stderr, "quorbit: %s\n", err.c_str());
      return 2;
    }
    // The replay needs the seed and the clock this run starts from: the clock is fixed at the
    // start and follows game time, as a script's does.
    if (!o.haveSeed) {
      o.haveSeed = true;
      o.seed = static_cast<unsigned long long>(std::chrono::steady_clock::now().time_since_epoch().count()) &
               0x7fffffffffffffffULL;
    }
    if (o.now.empty()) {
      engine::Clock system;
      system.UseSystem();
      engine::LocalDateTime t = system.Now();
      t.fraction = 0;
      o.now = engine::Clock::Format(t);
    }
  }

  engine::Log::SetStderr(true);
  engine::Log::SetStderrLevel(StderrLevel(o));
  // A script is replayed in game time; the analytics check must not depend on the machine's speed.
  if (!o.script.empty() || recorder) services::DesktopAnalyticsService::SetGameTimeChecks(true);
  auto session = StartSession(o, nullptr, err, start.save, std::move(recorder));
  if (!session) {
    std::fprintf(stderr, "quorbit: %s\n", err.c_str());
    return 1;
  }
  engine::Engine& eng = session->eng;
  AppRunner& runner = *session->runner;

  if (!o.script.empty()) {
    Driver driver(eng, runner, session->hooks, stdout);
    driver.startTaken = true;
    // The process ends without unwinding below; the recording must still be whole.
    auto finishRecording = [&] {
      if (session->recorder) session->recorder->Finish();
    };
    int line = 0;
    size_t first = driver.RunPrelude(lines, err, line);
    if (first == static_cast<size_t>(-1)) {
      PrintError(err, line);
      finishRecording();
      std::fflush(stdout);
      std::_Exit(2);
    }
    bool quit = false;
    if (!driver.Run(lines, first, err, line, quit)) {
      PrintError(err, line);
      finishRecording();
      std::_Exit(2);
    }
    if (!quit) {
      // The end of a script without `app quit` ends the process as a kill would.
      finishRecording();
      std::fflush(stdout);
      std::fflush(stderr);
      std::_Exit(0);
    }
    return 0;
  }

  // Interactive: real frame time, until the window closes or a quit signal arrives. The game
  // ticks at 60 Hz; between frames the loop sleeps until the next frame time or an event (input
  // is handled at once), so an unchanged screen costs next to nothing.
  using Clock = std::chrono::steady_clock;
  constexpr auto kFrame = std::chrono::microseconds(16667);
  auto last = Clock::now();
  while (!runner.QuitRequested()) {
    const auto start = Clock::now();
    RunHostedFrame(*session, std::chrono::duration<float>(start - last).count());
    last = start;
    const auto left = start + kFrame - Clock::now();
    if (left > Clock::duration::zero())
      session->platform.WaitForEvent(
          static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(left).count()));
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
  o.sizeGiven = true;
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
  if (!(dt > 0)) dt = 1.0f / 60.0f;
  if (s.recorder) {
    // Recorded, the game moves in whole steps of the script's frame time (none in a frame drawn
    // early, two after a late one): the script then holds runs of frames, not a time a frame.
    s.stepClock += dt;
    s.runner->Poll();
    while (s.stepClock >= kDefaultFrameTime) {
      s.runner->Step(kDefaultFrameTime);
      s.stepClock -= kDefaultFrameTime;
    }
    s.runner->Draw();
    return;
  }
  s.runner->RunFrame(dt);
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
  } else if (what == "frames") {
    const FrameRunner::Counts n = s.runner->FrameCounts();
    out = {{"ticked", n.ticked}, {"rendered", n.rendered}};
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
  WindowRect place;
  if (s.windowKeeper && s.platform.WindowedPlace(place)) s.windowKeeper->Flush(place);
}

}  // namespace quorbit
