/*
 * Routes usage events to the analytics and attribution hooks. Analytics events wait in one locked
 * state until the start-up check reports success, which sets the ready flag and replays them
 * through the same logging calls that held them. Attribution events bypass that state and go to
 * their hook at once. A generation number ties each check's report to the start that requested it,
 * so late reports are ignored.
 */
#include "frame/LogManager.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <utility>

#include "engine/Log.h"
#include "frame/FrameHooks.h"

namespace frame {

namespace {

struct NamedParams {
  std::string name;
  std::vector<std::pair<std::string, int>> params;  // in the order raised
};

struct State {
  // Recursive: the replay sends through LogCommonEvent, which takes the lock again.
  std::recursive_mutex mutex;
  bool isFirebaseInitSucceed = false;
  std::vector<std::string> saveLogName;
  std::vector<NamedParams> saveLogNameWithParam;  // names in the order first held
  std::map<std::string, size_t> paramIndex;       // name -> position in saveLogNameWithParam
  uint64_t checkGeneration = 0;                   // which start-up check may still report
};

State& S() {
  static State* s = new State();  // the worker may report during exit
  return *s;
}

// Runs when the check reports. On failure the flag stays false, so events go on being held, and
// the error is logged after the lock is released.
void OnDependenciesChecked(uint64_t generation, bool available, const std::string& status) {
  State& s = S();
  {
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    // Two starts in a row take generations 1 and 2; the report for 1 then finds 2 here and is
    // dropped, success or failure.
    if (generation != s.checkGeneration) return;  // superseded by a later start or a reset
    if (available) {
      if (Hooks().initializeAnalytics) Hooks().initializeAnalytics();
      // Flag and replay under one lock: no event raised meanwhile is held after the replay
      // or sent before it.
      s.isFirebaseInitSucceed = true;
      // Must follow the flag: with it still false, LogCommonEvent would put each event back into
      // the held lists.
      LogManager::SendSaveFirebaseLog();
      return;
    }
  }
  engine::Log::Error("Could not resolve all Firebase dependencies: " + status);
}

}  // namespace

void LogManager::Init3rdLogSDK() {
  InitFirebaseSDK();
}

void LogManager::InitFirebaseSDK() {
  State& s = S();
  uint64_t generation;
  {
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    s.isFirebaseInitSucceed = false;
    // Copied to a local under the lock, so the callback carries the number of this start even if
    // another follows.
    generation = ++s.checkGeneration;
  }
  // Called after the lock is released, so a report from another thread need not wait for this call
  // to return. Without a hook no report comes and events stay held.
  if (Hooks().checkAnalytics)
    Hooks().checkAnalytics([generation](bool available, const std::string& status) {
      OnDependenciesChecked(generation, available, status);
    });
}

void LogManager::LogFirebaseEvent(const std::string& name) {
  State& s = S();
  std::lock_guard<std::recursive_mutex> lock(s.mutex);
  // Readiness alone decides: once ready, an event with no hook installed is dropped, not held.
  if (s.isFirebaseInitSucceed) {
    if (Hooks().logAnalytics) Hooks().logAnalytics(name);
  } else {
    s.saveLogName.push_back(name);
  }
}

void LogManager::LogFirebaseEvent(const std::string& name, const std::string& paramKey, int paramValue) {
  State& s = S();
  std::lock_guard<std::recursive_mutex> lock(s.mutex);
  if (s.isFirebaseInitSucceed) {
    if (Hooks().logAnalyticsWithParam) Hooks().logAnalyticsWithParam(name, paramKey, paramValue);
    return;
  }
  auto it = s.paramIndex.find(name);
  if (it == s.paramIndex.end()) {
    // The size before the push is the new entry's position, so the index is added first. Raising
    // A=1, B=2, A=3 leaves A with 1 and 3 at position 0 and B with 2 at position 1.
    it = s.paramIndex.emplace(name, s.saveLogNameWithParam.size()).first;
    s.saveLogNameWithParam.push_back(NamedParams{name, {}});
  }
  s.saveLogNameWithParam[it->second].params.emplace_back(paramKey, paramValue);
}

void LogManager::LogCommonEvent(const std::string& name, const std::string& paramKey, int paramValue) {
  if (name.empty()) return;
  if (paramKey.empty())
    LogFirebaseEvent(name);
  else
    LogFirebaseEvent(name, paramKey, paramValue);
}

void LogManager::LogTenjinCommonEvent(const std::string& name, const std::string& paramKey, int paramValue) {
  if (name.empty()) return;
  if (Hooks().sendAttribution) Hooks().sendAttribution(name, paramKey, paramValue);
}

void LogManager::LogAllPlatformEvent(const std::string& name, const std::string& paramKey, int paramValue) {
  // The attribution event goes out now even if the analytics one is held.
  LogCommonEvent(name, paramKey, paramValue);
  LogTenjinCommonEvent(name, paramKey, paramValue);
}

void LogManager::SendSaveFirebaseLog() {
  State& s = S();
  std::lock_guard<std::recursive_mutex> lock(s.mutex);
  // Taken out first: were the service not ready, each event would be held again, in order.
  std::vector<std::string> names = std::move(s.saveLogName);
  std::vector<NamedParams> withParam = std::move(s.saveLogNameWithParam);
  s.saveLogName.clear();
  s.saveLogNameWithParam.clear();
  // Cleared together with the list it points into; a stale position would index past the end of
  // the emptied list at the next event.
  s.paramIndex.clear();
  for (const std::string& name : names) LogCommonEvent(name, "", 0);
  for (const NamedParams& entry : withParam)
    for (const auto& [key, value] : entry.params) LogCommonEvent(entry.name, key, value);
}

bool LogManager::IsFirebaseInitSucceed() {
  State& s = S();
  std::lock_guard<std::recursive_mutex> lock(s.mutex);
  return s.isFirebaseInitSucceed;
}

std::vector<LogManager::HeldEvent> LogManager::HeldEvents() {
  return HeldEvents(nullptr);
}

std::vector<LogManager::HeldEvent> LogManager::HeldEvents(const std::function<void()>& alongside) {
  State& s = S();
  std::lock_guard<std::recursive_mutex> lock(s.mutex);
  // Runs with the mutex held: it may call back into this class on the same thread, but other
  // threads raising events wait until it returns.
  if (alongside) alongside();
  std::vector<HeldEvent> out;
  for (const std::string& name : s.saveLogName) out.push_back(HeldEvent{name, false, "", 0});
  for (const NamedParams& entry : s.saveLogNameWithParam)
    for (const auto& [key, value] : entry.params) out.push_back(HeldEvent{entry.name, true, key, value});
  return out;
}

void LogManager::Reset() {
  State& s = S();
  std::lock_guard<std::recursive_mutex> lock(s.mutex);
  s.isFirebaseInitSucceed = false;
  s.saveLogName.clear();
  s.saveLogNameWithParam.clear();
  s.paramIndex.clear();
  // A check still under way carries the old number, so its report can no longer set the flag.
  ++s.checkGeneration;
}

}  // namespace frame
