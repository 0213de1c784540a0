#pragma once
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace engine {

enum class LogLevel { Info, Warning, Error };
const char* LogLevelName(LogLevel l);

struct LogEntry {
  LogLevel level;
  std::string text;
};

// The engine's debug log. Thread-safe; sinks are called under the log's lock.
class Log {
 public:
  using Sink = std::function<void(LogLevel, const std::string&)>;
  static void Info(const std::string& text);
  static void Warning(const std::string& text);
  static void Error(const std::string& text);
  static void Write(LogLevel level, const std::string& text);

  static int AddSink(Sink s);
  static void RemoveSink(int id);
  static void SetStderr(bool on);
  // Stderr shows lines of this level and above (all by default); captures and sinks see every line.
  static void SetStderrLevel(LogLevel least);

  // Everything written since the last ClearCapture (bounded; the oldest entries go first).
  static std::vector<LogEntry> Captured();
  static void ClearCapture();
};

}  // namespace engine
