#pragma once
#include <functional>
#include <string>

namespace services {

// Result of the analytics service's start-up check; only the first value lets events through.
enum class DependencyStatus {
  Available = 0,
  UnavailableDisabled,
  UnavailableInvalid,
  UnavailableMissing,
  UnavailablePermission,
  UnavailableUpdateRequired,
  UnavailableUpdating,
  UnavailableOther,
};
const char* DependencyStatusName(DependencyStatus s);
// By name ("UnavailableMissing") or by number ("3"); false for anything else.
bool ParseDependencyStatus(const std::string& text, DependencyStatus& out);

// The usage-analytics service.
class AnalyticsService {
 public:
  using CheckDone = std::function<void(DependencyStatus)>;
  virtual ~AnalyticsService() = default;

  // Checks (and where it can, fixes) what the service needs on the device. `done` is called
  // once, later, and possibly on another thread.
  virtual void CheckAndFixDependenciesAsync(CheckDone done) = 0;
  // Obtains the service's default application object, which initialises it.
  virtual void InitializeApp() = 0;
  virtual void LogEvent(const std::string& name) = 0;
  virtual void LogEvent(const std::string& name, const std::string& paramKey, int paramValue) = 0;

  // The service the game uses: the one set, else the process's desktop stand-in.
  static AnalyticsService& Current();
  static void SetCurrent(AnalyticsService* service);  // nullptr = back to the stand-in
};

}  // namespace services
