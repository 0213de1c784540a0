// The browser's entry: the page has put the saved game back into the data folder before main
// runs (pre.js); from here the browser calls one engine frame per animation frame.
#include <emscripten.h>
#include <emscripten/html5.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "app/App.h"
#include "app/GameHooks.h"
#include "services/DesktopAnalyticsService.h"
#include "services/DesktopNativePlatform.h"
#include "services/NativeManager.h"

extern "C" {
// library.js: copies the file to the browser's lasting storage; 1 once it is there.
int quorbit_web_flush(const char* path);
// library.js: the first frame is on screen (page timing, tests).
void quorbit_web_first_frame(void);
// library.js: http(s) and mailto addresses in a new tab; 1 when the browser took it.
int quorbit_web_open_url(const char* address);
// library.js: the phone's vibration, where the browser has it.
int quorbit_web_vibrate(int milliseconds);
// library.js: the text to the clipboard; 1 when the browser has a clipboard to ask.
int quorbit_web_copy_text(const char* text);
// library.js: the browser's share sheet; 1 when there is one and it took the text.
int quorbit_web_share(const char* text);
}

namespace {

constexpr const char* kDataDir = "/quorbit";  // filled from the browser's storage by pre.js

quorbit::AppSessionPtr gSession;
double gLastMs = 0;
bool gFirstShown = false;

#ifdef QUORBIT_WEB_MEASURE
// The measurement page (make bench-web): a classic round with a full board, and the time each
// frame takes in the page (the game's update and its drawing calls), printed as one JSON line.
constexpr int kLayoutFrame = 3, kWarmup = 60, kMeasured = 240;
int gFrame = 0;
double gMeasureStartMs = 0;
std::vector<double> gTimes;

void LayOutFullBoard() {
  quorbit::GameHooks& h = quorbit::HostedHooks(*gSession);
  std::string err = h.board({"clear"});
  // Seven full rows (42 blocks), no two equal neighbours, some linked pairs: the busiest board a
  // round can keep (an eighth row ends it).
  for (int cell = 0; cell < 42 && err.empty(); ++cell) {
    int row = cell / 6, col = cell % 6;
    err = h.board({"put", std::to_string(cell), std::to_string(1 + (col * 3 + row * 7) % 19)});
  }
  for (int cell = 0; cell + 1 < 42 && err.empty(); cell += 8) err = h.board({"link", std::to_string(cell), std::to_string(cell + 1)});
  if (!err.empty()) std::fprintf(stderr, "quorbit: the measurement board could not be laid out: %s\n", err.c_str());
}

void Measure(double ms) {
  ++gFrame;
  if (gFrame == kLayoutFrame) LayOutFullBoard();
  if (gFrame <= kWarmup) return;
  if (gTimes.empty()) gMeasureStartMs = emscripten_get_now();
  if (static_cast<int>(gTimes.size()) < kMeasured) gTimes.push_back(ms);
  if (static_cast<int>(gTimes.size()) != kMeasured) return;
  std::vector<double> t = gTimes;
  std::sort(t.begin(), t.end());
  double sum = 0;
  for (double v : t) sum += v;
  double seconds = (emscripten_get_now() - gMeasureStartMs) / 1000.0;
  std::printf(
      "frame-stats {\"frames\":%d,\"mean_ms\":%.3f,\"median_ms\":%.3f,\"p95_ms\":%.3f,\"max_ms\":%.3f,\"fps\":%.1f}\n",
      kMeasured, sum / kMeasured, t[kMeasured / 2], t[kMeasured * 95 / 100], t.back(), kMeasured / seconds);
  gTimes.push_back(0);  // printed once
}
#endif

void Frame() {
  if (!gSession) return;
  double now = emscripten_get_now();
  float dt = gLastMs > 0 ? static_cast<float>((now - gLastMs) / 1000.0) : 1.0f / 60.0f;
  gLastMs = now;
  quorbit::RunHostedFrame(*gSession, dt);
#ifdef QUORBIT_WEB_MEASURE
  Measure(emscripten_get_now() - now);
#endif
  if (!gFirstShown) {
    gFirstShown = true;
    quorbit_web_first_frame();
  }
}

}  // namespace

// pre.js: the page was hidden (another tab, the phone's home screen, a reload) or shown again.
extern "C" EMSCRIPTEN_KEEPALIVE void quorbit_web_visible(int visible) {
  if (!gSession) return;
  quorbit::SetHostedVisible(*gSession, visible != 0);
  // The time away is no game time.
  if (visible) gLastMs = 0;
}

// pre.js: the phone's back button (the browser's history), as the window's Back key.
extern "C" EMSCRIPTEN_KEEPALIVE void quorbit_web_key(const char* name) {
  if (gSession && name) quorbit::PushHostedKey(*gSession, name);
}

// For the page's tests: a read-only look into the game (see HostedInspect), as JSON text that
// stays valid until the next call.
extern "C" EMSCRIPTEN_KEEPALIVE const char* quorbit_web_inspect(const char* what) {
  static std::string last;
  last = gSession ? quorbit::HostedInspect(*gSession, what ? what : "") : R"({"error":"the game has not started"})";
  return last.c_str();
}

int main() {
  // The loop first: SDL sets its frame timing when the renderer is made, and wants a loop then.
  emscripten_set_main_loop(Frame, 0, 0);
  quorbit::HostedOptions o;
  o.dataDir = kDataDir;
  o.assetsDir = "/assets";
  o.flusher = [](const std::string& path) { return quorbit_web_flush(path.c_str()) != 0; };
#ifdef QUORBIT_WEB_MEASURE
  o.scene = 2;
  o.dataDir = "/measure";  // never stored: nothing here is the player's
  o.flusher = nullptr;
#endif
  // The page has no threads (shared memory would need cross-origin isolation).
  services::DesktopAnalyticsService::SetThreadsAvailable(false);
  std::string err;
  if (o.dataDir != kDataDir) mkdir(o.dataDir.c_str(), 0755);
  // A stored file that cannot be read is moved aside by the store as it opens (see
  // SaveStore::OpenSettingAside), in the browser's storage too.
  gSession = quorbit::StartHostedApp(o, &err);
  if (!gSession) {
    emscripten_cancel_main_loop();
    std::fprintf(stderr, "quorbit: %s\n", err.c_str());
    return 1;
  }
#ifdef QUORBIT_WEB_MEASURE
  quorbit::GameHooks& hooks = quorbit::HostedHooks(*gSession);
  hooks.playerSet({"isNewUser", "false"});
  hooks.playerSet({"dailyChallengeShowTimes", "3"});
#endif
  // The device as a browser offers it: vibration where there is one, its share sheet or else the
  // clipboard, links in a new tab.
  auto& device = services::NativeManager::Desktop();
  device.hooks.rumble = [](int ms) { return quorbit_web_vibrate(ms) != 0; };
  device.hooks.setClipboard = [](const char* text) { return quorbit_web_copy_text(text) != 0; };
  device.hooks.shareSheet = [](const char* text) { return quorbit_web_share(text) != 0; };
  device.spawner = [](const std::vector<std::string>& argv) {
    return argv.size() == 2 && argv[0] == "xdg-open" && quorbit_web_open_url(argv[1].c_str()) != 0;
  };
  return 0;
}
