#include "app/Script.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <sstream>

#include "app/Commands.h"

namespace quorbit {

bool ParseFloat(const std::string& s, double& out) {
  if (s.empty()) return false;
  errno = 0;
  char* end = nullptr;
  double v = std::strtod(s.c_str(), &end);
  // "12px" stops at 'p' and fails, as do overflow, infinity and nan; out then keeps its old value.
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
  // Negated comparisons, so NaN is refused too.
  if (!(dt >= kMinFrameTime && dt <= kMaxFrameTime) || !(seconds >= 0)) return -1;
  // 0.6 s at dt 0.25 is 2.4, rounded up to 3 frames; 0 s gives 0, raised to 1 below.
  const double n = std::ceil(seconds / dt - 1e-9);
  if (!(n <= static_cast<double>(kMaxFramesPerCommand))) return -1;
  return std::max<long long>(static_cast<long long>(n), 1);
}

bool ParseScript(const std::string& text, std::vector<ScriptLine>& out, std::string& error, int& errorLine) {
  std::istringstream in(text);
  std::string raw;
  int lineNo = 0;
  float dt = kDefaultFrameTime;
  bool framesBegun = false;  // a line that is not part of the top has been seen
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
    if (!CheckCommand(l, dt, error)) {
      errorLine = lineNo;
      return false;
    }
    const Command* c = FindCommand(l.cmd);
    if (c->startOnly && framesBegun) {
      error = l.cmd + " says how the run starts: it belongs at the top of the script, before the first frame";
      errorLine = lineNo;
      return false;
    }
    if (!c->beforeFirstFrame) framesBegun = true;
    out.push_back(std::move(l));
  }
  return true;
}

}  // namespace quorbit
