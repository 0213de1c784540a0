#pragma once
// What the engine's log captured, in the forms tests compare.
#include <string>
#include <vector>

#include "engine/Log.h"

namespace testkit {

inline std::vector<std::string> Logged() {
  std::vector<std::string> out;
  for (const auto& e : engine::Log::Captured()) out.push_back(e.text);
  return out;
}

inline std::vector<std::string> Logged(engine::LogLevel level) {
  std::vector<std::string> out;
  for (const auto& e : engine::Log::Captured())
    if (e.level == level) out.push_back(e.text);
  return out;
}

// How many captured entries are exactly `line`.
inline int CountLogged(const std::string& line) {
  int n = 0;
  for (const auto& e : engine::Log::Captured()) n += e.text == line;
  return n;
}

inline int CountLogged(engine::LogLevel level, const std::string& line) {
  int n = 0;
  for (const auto& e : engine::Log::Captured()) n += e.level == level && e.text == line;
  return n;
}

// All captured text joined, one entry a line.
inline std::string CapturedLog() {
  std::string all;
  for (const auto& e : engine::Log::Captured()) all += e.text + "\n";
  return all;
}

}  // namespace testkit
