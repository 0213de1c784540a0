#pragma once
#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "services/AnalyticsService.h"

namespace services {

// Stands in for the analytics SDK on desktops: events go to EventRecorder's "analytics"
// channel. The start-up check finishes a moment after it was asked for, on a worker thread
// as the real SDK does, or from the engine's main loop where there are no threads.
//
// Settings, read from the environment when the stand-in is made and changeable after:
//   QUORBIT_ANALYTICS_STATUS    the status the check reports (name or number; default Available)
//   QUORBIT_ANALYTICS_DELAY_MS  how long the check takes (default 200)
//   QUORBIT_ANALYTICS_THREADS   0 = complete on the main loop instead of a worker thread
//
// Under a script (SetGameTimeChecks) the delay is game time: the check ends in the frame that
// reaches it, still handed over from a worker thread, and the main loop waits for that hand-over,
// so the same script sees the same events on any machine.
class DesktopAnalyticsService : public AnalyticsService {
 public:
  DesktopAnalyticsService();
  ~DesktopAnalyticsService() override;  // waits for a check still running

  void CheckAndFixDependenciesAsync(CheckDone done) override;
  void InitializeApp() override;
  void LogEvent(const std::string& name) override;
  void LogEvent(const std::string& name, const std::string& paramKey, int paramValue) override;

  void SetStatus(DependencyStatus s) { mStatus = s; }
  DependencyStatus Status() const { return mStatus; }
  void SetDelayMs(int ms) { mDelayMs = ms < 0 ? 0 : ms; }
  int DelayMs() const { return mDelayMs; }
  // Without threads the check completes in the engine's timer phase (or at once when no
  // engine is running).
  void SetThreaded(bool on) { mThreaded = on; }
  bool Threaded() const { return mThreaded; }

  bool AppInitialized() const { return mAppInitialized; }
  // Checks asked for whose completion has not yet returned.
  int PendingChecks() const { return mPending; }
  // Blocks until every worker thread has finished (tests); main-loop completions still wait
  // for their frame.
  void WaitIdle();

  // False where the process cannot start threads (a page without shared memory); the host
  // says so before the game starts, and every check then completes on the main loop.
  static bool ThreadsAvailable();
  static void SetThreadsAvailable(bool available);
  // For checks asked for from now on, in every stand-in of the process.
  static bool GameTimeChecks();
  static void SetGameTimeChecks(bool on);

 private:
  void Complete(const CheckDone& done, DependencyStatus status);

  std::atomic<DependencyStatus> mStatus{DependencyStatus::Available};
  std::atomic<int> mDelayMs{200};
  std::atomic<bool> mThreaded{true};
  std::atomic<bool> mAppInitialized{false};
  std::atomic<int> mPending{0};
  std::mutex mMutex;
  std::vector<std::thread> mWorkers;
  // A completion left on the main loop checks this before it touches the stand-in.
  std::shared_ptr<int> mAlive = std::make_shared<int>(0);
};

}  // namespace services
