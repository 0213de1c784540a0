#pragma once
#include <cstddef>
#include <optional>
#include <sstream>
#include <string>

namespace NexmoorFramework {

// The framework's switchable log. Off unless a developer turns it on; when on, each call
// writes one line (its values joined with nothing between them) to the engine log.
class NexmoorLog {
 public:
  static bool enabled;

  template <class... Ts>
  static std::string StringBuild(const Ts&... msgs) {
    std::ostringstream out;
    out.precision(15);  // doubles read as their usual 15 significant digits
    (Append(out, msgs), ...);
    return out.str();
  }

  template <class... Ts>
  static void Log(const Ts&... msgs) {
    if (enabled) WriteInfo(StringBuild(msgs...));
  }
  template <class... Ts>
  static void LogWarning(const Ts&... msgs) {
    if (enabled) WriteWarning(StringBuild(msgs...));
  }
  template <class... Ts>
  static void LogError(const Ts&... msgs) {
    if (enabled) WriteError(StringBuild(msgs...));
  }

 private:
  static void WriteInfo(const std::string& line);
  static void WriteWarning(const std::string& line);
  static void WriteError(const std::string& line);

  // A missing value adds nothing.
  static void Append(std::ostringstream&, std::nullptr_t) {}
  static void Append(std::ostringstream& out, const char* s) {
    if (s) out << s;
  }
  static void Append(std::ostringstream& out, char* s) { Append(out, static_cast<const char*>(s)); }
  static void Append(std::ostringstream& out, bool b) { out << (b ? "True" : "False"); }
  template <class T>
  static void Append(std::ostringstream& out, const std::optional<T>& v) {
    if (v) Append(out, *v);
  }
  template <class T>
  static void Append(std::ostringstream& out, const T& v) {
    out << v;
  }
};

}  // namespace NexmoorFramework
