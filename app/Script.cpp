#include "app/Script.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>

#include "engine/Clock.h"

namespace quorbit {

bool ParseFloat(const std::string& s, double& out) {
  if (s.empty()) return false;
  errno = 0;
  char* end = nullptr;
  double v = std::strtod(s.c_str(), &end);
  if (errno || *end != '\0' || !std::isfinite(v)) return false;
  out = v;
  return true;
}

bool ParseInt(const std::string& s, long long& out) {
  if (s.empty()) return false;
  errno = 0;
  char* end = nullptr;
  long long v = std::strtoll(s.c_str(), &end, 10);
  if (errno || *end != '\0') return false;
  out = v;
  return true;
}

long long WaitFrames(double seconds, float dt) {
  if (!(dt >= kMinFrameTime && dt <= kMaxFrameTime) || !(seconds >= 0)) return -1;
  const double n = std::ceil(seconds / dt - 1e-9);
  if (!(n <= static_cast<double>(kMaxFramesPerCommand))) return -1;
  return std::max<long long>(static_cast<long long>(n), 1);
}

namespace {

struct Shape {
  int minArgs, maxArgs;
  const char* kinds;  // per argument: n = number, i = integer, s = word; last letter repeats
};

const std::map<std::string, Shape>& Shapes() {
  static const std::map<std::string, Shape> shapes = {
      {"frames", {1, 1, "i"}},  {"wait", {1, 1, "n"}}, {"dt", {1, 1, "n"}},       {"down", {2, 2, "n"}},
      {"move", {2, 2, "n"}},    {"up", {2, 2, "n"}},   {"drag", {4, 5, "nnnni"}}, {"tap", {1, 1, "s"}},
      {"key", {1, 1, "s"}},     {"app", {1, 2, "si"}}, {"clock", {1, 1, "s"}},    {"player", {3, 3, "s"}},
      {"board", {1, 3, "s"}},   {"ads", {1, 1, "s"}},  {"dump", {1, 1, "s"}},     {"screenshot", {1, 1, "s"}},
      {"echo", {0, 1000, "s"}},
  };
  return shapes;
}

// `dt` is the frame time in force at this line (set by earlier `dt` lines).
bool CheckLine(const ScriptLine& l, float& dt, std::string& err) {
  auto it = Shapes().find(l.cmd);
  if (it == Shapes().end()) {
    err = "unknown command \"" + l.cmd + "\"";
    return false;
  }
  const Shape& sh = it->second;
  int n = static_cast<int>(l.args.size());
  if (n < sh.minArgs || n > sh.maxArgs) {
    err = "\"" + l.cmd + "\" takes " +
          (sh.minArgs == sh.maxArgs ? std::to_string(sh.minArgs)
                                    : std::to_string(sh.minArgs) + " to " + std::to_string(sh.maxArgs)) +
          " argument(s), got " + std::to_string(n);
    return false;
  }
  size_t kinds = std::char_traits<char>::length(sh.kinds);
  for (int i = 0; i < n; ++i) {
    char k = sh.kinds[std::min<size_t>(i, kinds - 1)];
    double d = 0;
    long long v = 0;
    if (k == 'n' && !ParseFloat(l.args[i], d)) {
      err = "bad number \"" + l.args[i] + "\"";
      return false;
    }
    if (k == 'i' && !ParseInt(l.args[i], v)) {
      err = "bad integer \"" + l.args[i] + "\"";
      return false;
    }
  }
  // Finer checks that need no game state.
  if (l.cmd == "frames") {
    long long v = 0;
    ParseInt(l.args[0], v);
    if (v < 0 || v > kMaxFramesPerCommand)
      return err = "frames must be between 0 and " + std::to_string(kMaxFramesPerCommand), false;
  }
  if (l.cmd == "wait") {
    double d = 0;
    ParseFloat(l.args[0], d);
    if (d < 0 || d > 1e6) return err = "wait must be between 0 and 1000000 seconds", false;
    if (WaitFrames(d, dt) < 0) {
      char buf[160];
      std::snprintf(buf, sizeof buf, "wait %g at a frame time of %g s is more than %lld frames", d,
                    static_cast<double>(dt), kMaxFramesPerCommand);
      return err = buf, false;
    }
  }
  if (l.cmd == "dt") {
    double d = 0;
    ParseFloat(l.args[0], d);
    // Checked as the float the driver keeps: 1e-300 would become a zero frame time.
    const float f = static_cast<float>(d);
    if (!(f >= kMinFrameTime && f <= kMaxFrameTime))
      return err = "dt must be between 0.0001 and 1 second", false;
    dt = f;
  }
  if (l.cmd == "drag" && n == 5) {
    long long v = 0;
    ParseInt(l.args[4], v);
    if (v < 1 || v > 10000) return err = "drag steps must be between 1 and 10000", false;
  }
  if (l.cmd == "key") {
    const std::string& k = l.args[0];
    if (k != "escape" && k != "back" && k != "space")
      return err = "unknown key \"" + k + "\" (escape, back, space)", false;
  }
  if (l.cmd == "app") {
    const std::string& a = l.args[0];
    bool ok = (n == 1 && (a == "pause" || a == "resume" || a == "quit")) ||
              (n == 2 && a == "focus" && (l.args[1] == "0" || l.args[1] == "1"));
    if (!ok) return err = "app takes pause, resume, quit, focus 0 or focus 1", false;
  }
  if (l.cmd == "clock") {
    engine::LocalDateTime t;
    if (!engine::Clock::Parse(l.args[0], t))
      return err = "bad time \"" + l.args[0] + "\" (YYYY-MM-DDTHH:MM:SS)", false;
  }
  if (l.cmd == "player" && l.args[0] != "set") return err = "player takes: set FIELD VALUE", false;
  if (l.cmd == "board") {
    const std::string& b = l.args[0];
    bool ok = (b == "clear" && n == 1) || ((b == "put" || b == "link") && n == 3);
    if (!ok) return err = "board takes: clear | put CELL NUMBER | link A B", false;
    for (int i = 1; i < n; ++i) {
      long long v = 0;
      if (!ParseInt(l.args[i], v)) return err = "bad integer \"" + l.args[i] + "\"", false;
    }
  }
  if (l.cmd == "ads") {
    const std::string& m = l.args[0];
    if (m != "ready" && m != "no-fill" && m != "fail-show" && m != "close-early")
      return err = "ads takes ready, no-fill, fail-show or close-early", false;
  }
  if (l.cmd == "dump") {
    static const char* whats[] = {"board", "player", "challenges", "events", "scene",
                                  "tree",  "log",    "audio",      "native"};
    bool ok = false;
    for (auto* w : whats) ok = ok || l.args[0] == w;
    if (!ok)
      return err = "dump takes board, player, challenges, events, scene, tree, log, audio or native", false;
  }
  return true;
}

}  // namespace

bool ParseScript(const std::string& text, std::vector<ScriptLine>& out, std::string& error, int& errorLine) {
  std::istringstream in(text);
  std::string raw;
  int lineNo = 0;
  float dt = kDefaultFrameTime;
  out.clear();
  while (std::getline(in, raw)) {
    ++lineNo;
    if (!raw.empty() && raw.back() == '\r') raw.pop_back();
    size_t first = raw.find_first_not_of(" \t");
    if (first == std::string::npos || raw[first] == '#') continue;
    ScriptLine l;
    l.line = lineNo;
    std::istringstream words(raw.substr(first));
    words >> l.cmd;
    std::string w;
    while (words >> w) l.args.push_back(w);
    size_t after = raw.find_first_of(" \t", first);
    if (after != std::string::npos) {
      size_t start = raw.find_first_not_of(" \t", after);
      if (start != std::string::npos) l.rest = raw.substr(start);
    }
    if (!CheckLine(l, dt, error)) {
      errorLine = lineNo;
      return false;
    }
    out.push_back(std::move(l));
  }
  return true;
}

}  // namespace quorbit
