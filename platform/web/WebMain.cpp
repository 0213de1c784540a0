// The browser's entry: the page has put the saved game back into the data folder before main
// runs (pre.js); from here the browser calls one engine frame per animation frame.
#include <emscripten.h>
#include <emscripten/html5.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/App.h"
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
}

namespace {

constexpr const char* kDataDir = "/quorbit";  // filled from the browser's storage by pre.js

quorbit::AppSessionPtr gSession;
double gLastMs = 0;
bool gFirstShown = false;

void Frame() {
  if (!gSession) return;
  double now = emscripten_get_now();
  float dt = gLastMs > 0 ? static_cast<float>((now - gLastMs) / 1000.0) : 1.0f / 60.0f;
  gLastMs = now;
  quorbit::RunHostedFrame(*gSession, dt);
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
  std::string err;
  gSession = quorbit::StartHostedApp(o, &err);
  if (!gSession) {
    emscripten_cancel_main_loop();
    std::fprintf(stderr, "quorbit: %s\n", err.c_str());
    return 1;
  }
  // The device as a browser offers it: vibration where there is one, links in a new tab.
  auto& device = services::NativeManager::Desktop();
  device.hooks.rumble = [](int ms) { return quorbit_web_vibrate(ms) != 0; };
  device.spawner = [](const std::vector<std::string>& argv) {
    return argv.size() == 2 && argv[0] == "xdg-open" && quorbit_web_open_url(argv[1].c_str()) != 0;
  };
  return 0;
}
