/*
 * Simulates the start-up check of an analytics backend and passes events on to EventRecorder. A
 * check ends by one of four routes: a game-time timer, a worker thread, a main-loop timer, or a
 * direct call when no engine is running. Each route ends in Complete with the status held at that
 * moment. mPending rises when a check is asked for and falls in Complete once the callback has
 * returned.
 */
#include "services/DesktopAnalyticsService.h"

#include <chrono>
#include <cstdlib>

#include "engine/Engine.h"
#include "services/EventRecorder.h"

namespace services {

namespace {
// A name's position is its DependencyStatus value in both conversions below, so the order here
// must follow the enum.
const char* const kStatusNames[] = {
    "Available",           "UnavailableDisabled",   "UnavailableInvalid",
    "UnavailableMissing",  "UnavailablePermission", "UnavailableUpdateRequired",
    "UnavailableUpdating", "UnavailableOther"};
constexpr int kStatusCount = sizeof(kStatusNames) / sizeof(kStatusNames[0]);

std::atomic<AnalyticsService*> gCurrent{nullptr};

DesktopAnalyticsService& StandIn() {
  // Never destroyed: a worker may still be finishing when the process exits.
  static DesktopAnalyticsService* s = new DesktopAnalyticsService();
  return *s;
}
}  // namespace

const char* DependencyStatusName(DependencyStatus s) {
  int i = static_cast<int>(s);
  return i >= 0 && i < kStatusCount ? kStatusNames[i] : "UnavailableOther";
}

// Takes an exact name or a number of one or two digits: "7" and "07" both give the last status,
// while "8" is refused. On false, out is left as it was.
bool ParseDependencyStatus(const std::string& text, DependencyStatus& out) {
  for (int i = 0; i < kStatusCount; ++i)
    if (text == kStatusNames[i]) {
      out = static_cast<DependencyStatus>(i);
      return true;
    }
  if (text.empty() || text.size() > 2) return false;
  int v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  if (v >= kStatusCount) return false;
  out = static_cast<DependencyStatus>(v);
  return true;
}

AnalyticsService& AnalyticsService::Current() {
  AnalyticsService* s = gCurrent.load();
  return s ? *s : StandIn();
}

void AnalyticsService::SetCurrent(AnalyticsService* service) {
  gCurrent.store(service);
}

namespace {
std::atomic<bool> gThreadsAvailable{true};
std::atomic<bool> gGameTimeChecks{false};
}  // namespace

bool DesktopAnalyticsService::GameTimeChecks() {
  return gGameTimeChecks.load();
}

void DesktopAnalyticsService::SetGameTimeChecks(bool on) {
  gGameTimeChecks.store(on);
}

bool DesktopAnalyticsService::ThreadsAvailable() {
  return gThreadsAvailable.load();
}

void DesktopAnalyticsService::SetThreadsAvailable(bool available) {
  gThreadsAvailable.store(available);
}

DesktopAnalyticsService::DesktopAnalyticsService() {
  // A value that cannot be parsed leaves the member's default in place.
  if (const char* v = std::getenv("QUORBIT_ANALYTICS_STATUS")) {
    DependencyStatus s;
    if (ParseDependencyStatus(v, s)) mStatus = s;
  }
  if (const char* v = std::getenv("QUORBIT_ANALYTICS_DELAY_MS")) {
    char* end = nullptr;
    long ms = std::strtol(v, &end, 10);
    // The whole text must be a number from 0 to 600000, so "250ms" is refused and the delay stays
    // 200.
    if (end != v && *end == '\0' && ms >= 0 && ms <= 600000) mDelayMs = static_cast<int>(ms);
  }
  if (const char* v = std::getenv("QUORBIT_ANALYTICS_THREADS")) mThreaded = std::string(v) != "0";
  // The process-wide setting wins over the environment.
  if (!ThreadsAvailable()) mThreaded = false;
}

DesktopAnalyticsService::~DesktopAnalyticsService() {
  // Workers use this object's members, so they must be joined before those members are destroyed.
  WaitIdle();
}

// Runs on whichever thread ends the check, so done must be ready to be called from a worker.
void DesktopAnalyticsService::Complete(const CheckDone& done, DependencyStatus status) {
  if (done) done(status);
  --mPending;
}

void DesktopAnalyticsService::CheckAndFixDependenciesAsync(CheckDone done) {
  ++mPending;
  // Delay and threading are fixed when the check is asked for; later changes to them affect only
  // later checks.
  const int delayMs = mDelayMs;
  const bool threaded = mThreaded && ThreadsAvailable();
  if (GameTimeChecks() && engine::Engine::HasCurrent()) {
    // The timer may outlast this object. The token expires with the object, and the callback then
    // returns before it touches a member. The delay is passed in seconds, so 200 ms becomes 0.2.
    std::weak_ptr<int> alive = mAlive;
    engine::Engine::Current().scheduler.After(
        delayMs / 1000.0f, [this, alive, threaded, done = std::move(done)] {
          if (!alive.lock()) return;
          if (!threaded) {
            Complete(done, mStatus.load());
            return;
          }
          // The hand-over still comes from another thread; waiting for it here fixes its frame.
          std::thread worker([this, &done] { Complete(done, mStatus.load()); });
          // The join also keeps done alive for the worker, which holds it only by reference.
          worker.join();
        });
    return;
  }
  if (threaded) {
    std::lock_guard<std::mutex> lock(mMutex);
    mWorkers.emplace_back([this, done = std::move(done), delayMs] {
      std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
      // The status is read when the check ends, so a test may change it meanwhile.
      Complete(done, mStatus.load());
    });
    return;
  }
  if (engine::Engine::HasCurrent()) {
    std::weak_ptr<int> alive = mAlive;
    engine::Engine::Current().scheduler.After(delayMs / 1000.0f, [this, alive, done = std::move(done)] {
      if (alive.lock()) Complete(done, mStatus.load());
    });
  } else {
    // There is no loop to wait on, so the delay is ignored and done runs before this method
    // returns.
    Complete(done, mStatus.load());
  }
}

void DesktopAnalyticsService::WaitIdle() {
  std::vector<std::thread> workers;
  {
    std::lock_guard<std::mutex> lock(mMutex);
    // The threads are taken out under the lock but joined after it is released; otherwise a
    // callback asking for another check would wait for mMutex while this waits for the callback.
    workers.swap(mWorkers);
  }
  for (auto& t : workers)
    if (t.joinable()) t.join();
}

void DesktopAnalyticsService::InitializeApp() {
  mAppInitialized = true;
}

void DesktopAnalyticsService::LogEvent(const std::string& name) {
  EventRecorder::Record(EventRecorder::kAnalytics, name);
}

void DesktopAnalyticsService::LogEvent(const std::string& name, const std::string& paramKey, int paramValue) {
  EventRecorder::Record(EventRecorder::kAnalytics, name, paramKey, paramValue);
}

}  // namespace services
