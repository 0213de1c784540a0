// Arbitrary bytes as a driver script, run against a fresh headless game: the run ends with 0 or a
// reported error, never a crash, and the board it leaves is sound (links on both sides, every
// block at rest in its cell's centre). A script that would cost more than a few thousand frames is
// only parsed, so that one input stays fast; screenshots are left out (they write files).
#include <signal.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/App.h"
#include "app/Script.h"
#include "engine/Log.h"
#include "services/DesktopAnalyticsService.h"
#include "services/EventRecorder.h"

namespace {

constexpr long long kFrameBudget = 3000;

void Check(bool ok, const std::string& what) {
  if (ok) return;
  std::fprintf(stderr, "fuzz_script_run: %s\n", what.c_str());
  std::abort();
}

// The frames the script would run, -1 when it has a command left out here.
long long Cost(const std::vector<quorbit::ScriptLine>& lines) {
  long long total = 0;
  float dt = quorbit::kDefaultFrameTime;
  for (const auto& l : lines) {
    long long n = 1;
    if (l.cmd == "screenshot") return -1;
    if (l.cmd == "frames") {
      quorbit::ParseInt(l.args[0], n);
    } else if (l.cmd == "wait") {
      double s = 0;
      quorbit::ParseFloat(l.args[0], s);
      n = quorbit::WaitFrames(s, dt);
    } else if (l.cmd == "dt") {
      double d = 0;
      quorbit::ParseFloat(l.args[0], d);
      dt = static_cast<float>(d);
      n = 0;
    } else if (l.cmd == "drag") {
      long long steps = 10;
      if (l.args.size() == 5) quorbit::ParseInt(l.args[4], steps);
      n = steps + 2;
    } else if (l.cmd == "tap") {
      n = 2;
    }
    if (n < 0) return -1;
    total += n;
    if (total > kFrameBudget) return total;
  }
  return total;
}

// The game's crash reporter and its platform take over the fatal and quit signals at start; the
// fuzzer's own handlers must stay, or a crash would not be caught and saved.
class KeepFuzzerHandlers {
 public:
  KeepFuzzerHandlers() {
    for (size_t i = 0; i < kCount; ++i) sigaction(kSignals[i], nullptr, &mSaved[i]);
    mTerminate = std::get_terminate();
  }
  ~KeepFuzzerHandlers() {
    for (size_t i = 0; i < kCount; ++i) sigaction(kSignals[i], &mSaved[i], nullptr);
    std::set_terminate(mTerminate);
  }

 private:
  static constexpr int kSignals[] = {SIGSEGV, SIGABRT, SIGFPE, SIGILL, SIGBUS, SIGINT, SIGTERM};
  static constexpr size_t kCount = sizeof(kSignals) / sizeof(kSignals[0]);
  struct sigaction mSaved[kCount];
  std::terminate_handler mTerminate;
};

void CheckBoard(const nlohmann::json& board) {
  if (!board.is_object() || !board.contains("cells")) return;  // not in the game scene
  const nlohmann::json& cells = board["cells"];
  Check(cells.is_array() && cells.size() == 48, "a board of 48 cells");
  for (int i = 0; i < 48; ++i) {
    const nlohmann::json& c = cells[static_cast<size_t>(i)];
    if (c.is_null()) continue;
    for (const auto& p : c["links"]) {
      const int j = p.get<int>();
      Check(j >= 0 && j < 48, "a link inside the board");
      const nlohmann::json& o = cells[static_cast<size_t>(j)];
      bool back = false;
      if (!o.is_null())
        for (const auto& q : o["links"]) back = back || q.get<int>() == i;
      Check(back, "cell " + std::to_string(i) + " links " + std::to_string(j) + " one way: " + board.dump());
    }
    if (c["status"] == "IDLE" && c["type"] == "NUMBER") {
      const double x = (i % 6) * 180 - 450, y = (i / 6) * 180 - 740;
      Check(c["x"].get<double>() == x && c["y"].get<double>() == y,
            "block at rest off its cell " + std::to_string(i) + ": " + c.dump());
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  engine::Log::SetStderr(false);
  services::DesktopAnalyticsService::SetGameTimeChecks(true);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::vector<quorbit::ScriptLine> lines;
  std::string err;
  int line = 0;
  if (!quorbit::ParseScript(text, lines, err, line)) return 0;
  const long long cost = Cost(lines);
  if (cost < 0 || cost > kFrameBudget) return 0;

  char tmpl[] = "/tmp/fuzz_script_run-XXXXXX";
  const char* dir = mkdtemp(tmpl);
  Check(dir != nullptr, "a data folder");
  {
    quorbit::HostedOptions o;
    o.dataDir = dir;
    o.assetsDir = QUORBIT_ASSET_DIR;
    o.headless = true;
    o.haveSeed = true;
    o.seed = 1;
    o.now = "2021-03-15T10:00:00";
    std::string startError;
    quorbit::AppSessionPtr session;
    {
      KeepFuzzerHandlers keep;
      session = quorbit::StartHostedApp(o, &startError);
    }
    Check(session != nullptr, "the game starts: " + startError);
    engine::Log::SetStderr(false);
    FILE* out = std::fopen("/dev/null", "w");
    const int status = quorbit::RunHostedScript(*session, text, out, &err, &line);
    std::fclose(out);
    int total = 1;
    for (char c : text) total += c == '\n';
    Check(status == 0 || status == 2, "status 0 or 2");
    if (status == 2) Check(!err.empty() && line >= 1 && line <= total, "an error names its line: " + err);
    if (!quorbit::HostedQuitRequested(*session))
      CheckBoard(nlohmann::json::parse(quorbit::HostedInspect(*session, "board"), nullptr, false));
    quorbit::EndHostedApp(*session);
  }
  // The recorder outlives sessions; without this it would grow with every input.
  services::EventRecorder::Clear();
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
  return 0;
}
