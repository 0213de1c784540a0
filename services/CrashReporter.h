#pragma once
#include <string>

namespace services {

// Stand-in for a crash-reporting SDK. On a fatal signal (SIGSEGV, SIGABRT, SIGFPE, SIGILL, SIGBUS)
// or an uncaught exception it writes <data dir>/crashes/crash-<unix time>-<pid>.txt with what
// happened, a backtrace and the build, then lets the process die the default way.
class CrashReporter {
 public:
  // Installs the handlers. dataDir empty = the current engine's data folder; with neither, the
  // report goes to stderr only.
  static void Init(const std::string& appId, const std::string& dataDir = "");
  // The handler of uncaught exceptions (std::set_terminate). Init installs it too; calling it
  // again is harmless.
  static void EnableUncaughtExceptionHandler();

  static bool IsInstalled();
  static std::string ReportDir();  // empty when reports go to stderr only
  // "version 0.1.0, GCC 12.2.0, RelWithDebInfo"
  static std::string BuildDescription();
};

}  // namespace services
