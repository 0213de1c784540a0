#include "engine/Log.h"

#include <cstdio>
#include <deque>
#include <map>

namespace engine {

namespace {

constexpr size_t kCaptureLimit = 10000;

struct LogState {
  // Recursive so that a sink which logs does not deadlock; see Write.
  std::recursive_mutex mutex;
  std::map<int, Log::Sink> sinks;
  int nextSinkId = 1;
  bool toStderr = true;
  LogLevel stderrLevel = LogLevel::Info;
  std::deque<LogEntry> capture;
};

// Built on first use so that logging from static constructors is safe.
LogState& State() {
  static LogState* state = new LogState();  // never destroyed: logging may happen during exit
  return *state;
}

thread_local int tSinkDepth = 0;

}  // namespace

const char* LogLevelName(LogLevel l) {
  switch (l) {
    case LogLevel::Info:
      return "info";
    case LogLevel::Warning:
      return "warning";
    case LogLevel::Error:
      return "error";
  }
  return "info";
}

void Log::Info(const std::string& text) {
  Write(LogLevel::Info, text);
}
void Log::Warning(const std::string& text) {
  Write(LogLevel::Warning, text);
}
void Log::Error(const std::string& text) {
  Write(LogLevel::Error, text);
}

void Log::Write(LogLevel level, const std::string& text) {
  LogState& s = State();
  std::lock_guard<std::recursive_mutex> lock(s.mutex);
  s.capture.push_back(LogEntry{level, text});
  while (s.capture.size() > kCaptureLimit) s.capture.pop_front();
  if (s.toStderr && level >= s.stderrLevel) {
    std::string line = std::string("[") + LogLevelName(level) + "] " + text + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
  }
  // A line written by a sink is kept and printed but not fed back to the sinks.
  if (tSinkDepth > 0) return;
  struct DepthGuard {
    DepthGuard() { ++tSinkDepth; }
    ~DepthGuard() { --tSinkDepth; }
  } guard;
  // A sink may add or remove sinks; walk a copy so the map can change under us.
  std::map<int, Sink> sinks = s.sinks;
  for (auto& entry : sinks) {
    if (entry.second) entry.second(level, text);
  }
}

int Log::AddSink(Sink sink) {
  LogState& s = State();
  std::lock_guard<std::recursive_mutex> lock(s.mutex);
  int id = s.nextSinkId++;
  s.sinks.emplace(id, std::move(sink));
  return id;
}

void Log::RemoveSink(int id) {
  LogState& s = State();
  std::lock_guard<std::recursive_mutex> lock(s.mutex);
  s.sinks.erase(id);
}

void Log::SetStderr(bool on) {
  LogState& s = State();
  std::lock_guard<std::recursive_mutex> lock(s.mutex);
  s.toStderr = on;
}

void Log::SetStderrLevel(LogLevel least) {
  LogState& s = State();
  std::lock_guard<std::recursive_mutex> lock(s.mutex);
  s.stderrLevel = least;
}

std::vector<LogEntry> Log::Captured() {
  LogState& s = State();
  std::lock_guard<std::recursive_mutex> lock(s.mutex);
  return std::vector<LogEntry>(s.capture.begin(), s.capture.end());
}

void Log::ClearCapture() {
  LogState& s = State();
  std::lock_guard<std::recursive_mutex> lock(s.mutex);
  s.capture.clear();
}

}  // namespace engine
