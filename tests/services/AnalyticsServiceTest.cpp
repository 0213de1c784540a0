/*
 * Tests how the desktop analytics service ends its dependency check, and how the log manager holds
 * events until then and replays them afterwards. The check may finish on a worker thread, in the
 * main loop or, under game time, on a worker released by a frame, and the first tests pin down
 * which thread runs the callback and when. The replay tests let the main thread raise or dump
 * events while the worker is sending the held ones, and compare what the recorder received with
 * what was raised. Replay order differs from raising order: held events without a parameter go
 * first, then the others grouped by name.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <map>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "frame/LogManager.h"
#include "services/DesktopAnalyticsService.h"
#include "services/EventRecorder.h"
#include "tests/common/Env.h"

using frame::LogManager;
using services::DependencyStatus;
using services::DesktopAnalyticsService;
using services::EventRecorder;

namespace {

// Names must match in case, and numbers must be whole and lie from 0 to 7; "8" and "-1" sit just
// outside and "03x" has a valid start but a bad end.
TEST(DependencyStatus, ParsesNamesAndNumbers) {
  struct Case {
    const char* text;
    bool ok;
    DependencyStatus status;
  };
  const Case cases[] = {
      {"Available", true, DependencyStatus::Available},
      {"0", true, DependencyStatus::Available},
      {"UnavailableMissing", true, DependencyStatus::UnavailableMissing},
      {"3", true, DependencyStatus::UnavailableMissing},
      {"7", true, DependencyStatus::UnavailableOther},
      {"8", false, DependencyStatus::Available},
      {"-1", false, DependencyStatus::Available},
      {"available", false, DependencyStatus::Available},
      {"", false, DependencyStatus::Available},
      {"03x", false, DependencyStatus::Available},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    DependencyStatus s = DependencyStatus::Available;
    EXPECT_EQ(services::ParseDependencyStatus(c.text, s), c.ok);
    if (c.ok) {
      EXPECT_EQ(s, c.status);
      // Letters sort after digits, so this picks the rows given by name. A row such as "3" cannot
      // come back as its own text, since the name function returns "UnavailableMissing" for it.
      if (c.text[0] > '9') {
        EXPECT_STREQ(services::DependencyStatusName(s), c.text);
      }
    }
  }
}

// The variables are set before the service is built and, being declared first, are restored only
// after it is destroyed.
TEST(DesktopAnalyticsService, SettingsComeFromTheEnvironment) {
  testkit::ScopedEnv status("QUORBIT_ANALYTICS_STATUS", "UnavailablePermission");
  testkit::ScopedEnv delay("QUORBIT_ANALYTICS_DELAY_MS", "35");
  testkit::ScopedEnv threads("QUORBIT_ANALYTICS_THREADS", "0");
  DesktopAnalyticsService s;
  EXPECT_EQ(s.Status(), DependencyStatus::UnavailablePermission);
  EXPECT_EQ(s.DelayMs(), 35);
  EXPECT_FALSE(s.Threaded());
}

// A host without threads: even an asked-for worker thread gives way to the main loop.
TEST(DesktopAnalyticsService, AHostWithoutThreadsCompletesOnTheCallingThread) {
  // A static switch, so it is turned back on below for the tests that need a worker.
  DesktopAnalyticsService::SetThreadsAvailable(false);
  DesktopAnalyticsService s;
  s.SetThreaded(true);
  s.SetDelayMs(0);
  std::thread::id where;
  s.CheckAndFixDependenciesAsync([&](DependencyStatus) { where = std::this_thread::get_id(); });
  DesktopAnalyticsService::SetThreadsAvailable(true);
  s.WaitIdle();
  // A default thread id equals that of no running thread, so this also proves that the callback
  // was called at all.
  EXPECT_EQ(where, std::this_thread::get_id());
  EXPECT_EQ(s.PendingChecks(), 0);
}

// "12ms" must be refused as a whole and not read as 12, which leaves the default of 200 ms.
TEST(DesktopAnalyticsService, BadEnvironmentValuesKeepTheDefaults) {
  testkit::ScopedEnv status("QUORBIT_ANALYTICS_STATUS", "Broken");
  testkit::ScopedEnv delay("QUORBIT_ANALYTICS_DELAY_MS", "12ms");
  DesktopAnalyticsService s;
  EXPECT_EQ(s.Status(), DependencyStatus::Available);
  EXPECT_EQ(s.DelayMs(), 200);
}

TEST(DesktopAnalyticsService, TheCheckFinishesOnAWorkerThreadAfterTheDelay) {
  DesktopAnalyticsService s;
  s.SetThreaded(true);
  s.SetDelayMs(30);
  s.SetStatus(DependencyStatus::UnavailableUpdating);
  // The callback stores this last. Once the test has seen it as true, the plain variables written
  // before it can be read without a lock.
  std::atomic<bool> done{false};
  std::thread::id worker;
  DependencyStatus got = DependencyStatus::Available;
  auto start = std::chrono::steady_clock::now();
  s.CheckAndFixDependenciesAsync([&](DependencyStatus st) {
    worker = std::this_thread::get_id();
    got = st;
    done = true;
  });
  // The 30 ms delay keeps the check open long enough to be counted here.
  EXPECT_EQ(s.PendingChecks(), 1);
  s.WaitIdle();
  auto waited = std::chrono::steady_clock::now() - start;
  ASSERT_TRUE(done.load());
  EXPECT_NE(worker, std::this_thread::get_id());
  EXPECT_EQ(got, DependencyStatus::UnavailableUpdating);
  EXPECT_GE(waited, std::chrono::milliseconds(30));
  EXPECT_EQ(s.PendingChecks(), 0);
}

TEST(DesktopAnalyticsService, WithoutThreadsTheCheckFinishesInTheMainLoop) {
  engine::Engine engine;
  DesktopAnalyticsService s;
  s.SetThreaded(false);
  s.SetDelayMs(100);
  int calls = 0;
  std::thread::id where;
  s.CheckAndFixDependenciesAsync([&](DependencyStatus) {
    ++calls;
    where = std::this_thread::get_id();
  });
  for (int i = 0; i < 5; ++i) engine.Tick(0.015f);  // 75 ms: not yet
  EXPECT_EQ(calls, 0);
  // Eight frames in all make 120 ms, past the 100 ms delay; the ten frames after that show that
  // the callback does not run again.
  for (int i = 0; i < 3; ++i) engine.Tick(0.015f);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(where, std::this_thread::get_id());
  for (int i = 0; i < 10; ++i) engine.Tick(0.015f);
  EXPECT_EQ(calls, 1);
}

TEST(DesktopAnalyticsService, AMainLoopCompletionOutlivingItsServiceDoesNothing) {
  engine::Engine engine;
  int calls = 0;
  {
    // The service dies at the end of this block before any frame has run. With a delay of 0 its
    // completion would be due in the first Tick, so the two frames below would reveal a call.
    DesktopAnalyticsService s;
    s.SetThreaded(false);
    s.SetDelayMs(0);
    s.CheckAndFixDependenciesAsync([&](DependencyStatus) { ++calls; });
  }
  engine.Tick(0.016f);
  engine.Tick(0.016f);
  EXPECT_EQ(calls, 0);
}

// ---- hold and replay across threads ----------------------------------------------------------

class ReplayTest : public ::testing::Test {
 protected:
  DesktopAnalyticsService analytics;
  void SetUp() override {
    LogManager::Reset();
    EventRecorder::Clear();
    EventRecorder::SetOutputDir("");
    services::AnalyticsService::SetCurrent(&analytics);
    engine::Log::SetStderr(false);
  }
  void TearDown() override {
    // Comes first: a worker still running may be replaying events through the current service and
    // the recorder, which the next lines take away or clear.
    analytics.WaitIdle();
    services::AnalyticsService::SetCurrent(nullptr);
    LogManager::Reset();
    EventRecorder::Clear();
    engine::Log::SetStderr(true);
  }
};

// "Third" overtakes "Second" because it has no parameter. WaitIdle returns only after the replay,
// so the recorder can be read right away.
TEST_F(ReplayTest, TheStandInDeliversHeldEventsOnceItsCheckEnds) {
  analytics.SetThreaded(true);
  analytics.SetDelayMs(20);
  LogManager::InitFirebaseSDK();
  LogManager::LogCommonEvent("First", "", 0);
  LogManager::LogCommonEvent("Second", "CurScore", 5);
  LogManager::LogCommonEvent("Third", "", 0);
  analytics.WaitIdle();
  EXPECT_TRUE(analytics.AppInitialized());
  EXPECT_TRUE(LogManager::IsFirebaseInitSucceed());
  std::vector<std::string> names;
  for (auto& e : EventRecorder::Sent()) names.push_back(e.name);
  EXPECT_EQ(names, (std::vector<std::string>{"First", "Third", "Second"}));
  EXPECT_TRUE(LogManager::HeldEvents().empty());
}

// One raised event: a plain one is named "P<index>", one with a parameter carries its index as
// the value under one of a few shared names (so names repeat while held).
struct Raised {
  std::string name;
  bool param;
  int value;
};

// The index can be recovered from either form: event 17 is "P17" without a parameter, or for
// example "Q3" with the value 17. Five shared names make the grouping by name matter.
Raised MakeEvent(int i, std::mt19937& rng) {
  if (rng() % 2) return Raised{"P" + std::to_string(i), false, 0};
  return Raised{"Q" + std::to_string(rng() % 5), true, i};
}

// The raised index of a sent event, -1 when it matches nothing raised.
int IndexOf(const EventRecorder::Event& e, const std::vector<Raised>& raised) {
  int i = -1;
  if (e.value.is_null()) {
    if (e.name.size() < 2 || e.name[0] != 'P') return -1;
    i = std::atoi(e.name.c_str() + 1);
  } else {
    i = e.value.get<int>();
  }
  if (i < 0 || i >= static_cast<int>(raised.size())) return -1;
  const Raised& r = raised[i];
  bool same = r.name == e.name && r.param == !e.value.is_null() && (!r.param || e.key == "k");
  return same ? i : -1;
}

// Order of sending when the first `held` events were held: plain ones in order, then those with
// a parameter grouped by name in first-seen order, then the rest as raised.
std::vector<int> Expected(const std::vector<Raised>& raised, size_t held) {
  std::vector<int> out;
  std::vector<std::string> names;
  std::map<std::string, std::vector<int>> byName;
  for (size_t i = 0; i < held; ++i) {
    const Raised& r = raised[i];
    if (!r.param) {
      out.push_back(static_cast<int>(i));
    } else {
      if (!byName.count(r.name)) names.push_back(r.name);
      byName[r.name].push_back(static_cast<int>(i));
    }
  }
  for (auto& n : names)
    for (int v : byName[n]) out.push_back(v);
  for (size_t i = held; i < raised.size(); ++i) out.push_back(static_cast<int>(i));
  return out;
}

// How many of the first raised events were held, judged from what was sent: a cut after which
// everything went out as raised and before which exactly the first events did, in replay
// order. -1 when no cut explains what was sent.
long FindCut(const std::vector<Raised>& raised, const std::vector<int>& sent) {
  const size_t n = raised.size();
  if (sent.size() != n) return -1;
  size_t common = 0;  // longest tail sent as raised
  while (common < n && sent[n - 1 - common] == static_cast<int>(n - 1 - common)) ++common;
  long maxSeen = -1;
  for (size_t k = 0; k <= n; ++k) {
    if (k > 0) {
      if (sent[k - 1] < 0) return -1;
      maxSeen = std::max(maxSeen, static_cast<long>(sent[k - 1]));
    }
    // The first k entries can be the events 0 to k - 1 only if their highest index is k - 1. A
    // duplicate could also pass this, but not the full comparison. Both cheap tests come first so
    // that Expected is not built for every k.
    bool prefixIsFirstK = maxSeen == static_cast<long>(k) - 1;
    if (k >= n - common && prefixIsFirstK && Expected(raised, k) == sent) return static_cast<long>(k);
  }
  return -1;
}

TEST_F(ReplayTest, EventsRaisedWhileTheWorkerFinishesAreSentExactlyOnceInOrder) {
  analytics.SetThreaded(true);
  // A fixed seed, so the events and delays drawn are repeatable for a given number of draws; how
  // many events a round raises depends on the threads.
  std::mt19937 rng(1234);
  constexpr int kRounds = 200;
  int roundsThatRaced = 0;
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    LogManager::Reset();
    EventRecorder::Clear();
    analytics.SetDelayMs(1 + static_cast<int>(rng() % 2));
    std::vector<Raised> raised;
    LogManager::InitFirebaseSDK();
    // Keep raising until the check has ended, then a few more.
    int after = 0;
    // The limit stops a round whose check never ends. Each pass adds one entry, so i is also the
    // event's position in raised, which IndexOf relies on.
    for (int i = 0; i < 1000000 && after < 20; ++i) {
      Raised r = MakeEvent(i, rng);
      raised.push_back(r);
      if (r.param)
        LogManager::LogCommonEvent(r.name, "k", r.value);
      else
        LogManager::LogCommonEvent(r.name, "", 0);
      // Twenty events are raised after the check has ended, so each round also covers direct
      // sending next to the replayed part.
      if (analytics.PendingChecks() == 0) ++after;
    }
    analytics.WaitIdle();
    ASSERT_EQ(after, 20) << "the check never ended";
    ASSERT_TRUE(LogManager::IsFirebaseInitSucceed());
    ASSERT_TRUE(LogManager::HeldEvents().empty());

    std::vector<int> sent;
    for (auto& e : EventRecorder::Sent()) {
      ASSERT_EQ(e.channel, "analytics");
      sent.push_back(IndexOf(e, raised));
    }
    long cut = FindCut(raised, sent);
    ASSERT_GE(cut, 0) << "events lost, duplicated or out of order (" << sent.size() << " sent of "
                      << raised.size() << ")";
    // A cut of 0 gives no sign of held events, so only rounds with a higher one count as having
    // raced.
    if (cut > 0) ++roundsThatRaced;
  }
  // The rounds must really have held events while the main thread kept raising (a busy
  // machine may let a worker finish before the first event now and then).
  RecordProperty("roundsThatRaced", roundsThatRaced);
  EXPECT_GT(roundsThatRaced, kRounds / 2);
}

// A service whose replay is slow: each event it sends takes a few milliseconds, the first one
// tells the test that the replay has begun.
class SlowService : public services::AnalyticsService {
 public:
  std::atomic<bool> replaying{false};
  std::thread worker;
  ~SlowService() override {
    // Destroying a std::thread that is still joinable ends the program.
    if (worker.joinable()) worker.join();
  }
  void CheckAndFixDependenciesAsync(CheckDone done) override {
    // The callback is copied into the thread, because this method returns while the thread is
    // still using it.
    worker = std::thread([done] { done(DependencyStatus::Available); });
  }
  void InitializeApp() override {}
  void LogEvent(const std::string& name) override { Send(name, "", nullptr); }
  void LogEvent(const std::string& name, const std::string& key, int value) override {
    Send(name, key, value);
  }

 private:
  void Send(const std::string& name, const std::string& key, nlohmann::json value) {
    // Recorded before the flag is set, so a test that sees the flag knows that at least one event
    // has been sent. The sleep then stretches twenty events to about 60 ms, leaving time for dumps
    // in between.
    EventRecorder::Record(EventRecorder::kAnalytics, name, key, std::move(value));
    replaying = true;
    std::this_thread::sleep_for(std::chrono::milliseconds(3));
  }
};

TEST_F(ReplayTest, ADumpDuringTheReplaySeesEveryEventOnce) {
  SlowService slow;
  services::AnalyticsService::SetCurrent(&slow);
  constexpr int kEvents = 20;
  for (int i = 0; i < kEvents; ++i) LogManager::LogCommonEvent("E" + std::to_string(i), i % 2 ? "k" : "", i);
  // Nothing has been initialised yet, so all twenty start out as held; from here on each may only
  // move to sent.
  ASSERT_EQ(EventRecorder::DumpJson()["held"].size(), static_cast<size_t>(kEvents));
  LogManager::InitFirebaseSDK();
  while (!slow.replaying) std::this_thread::yield();
  // Dumps while the replay moves the events from held to sent, one by one.
  int dumps = 0;
  while (dumps < 50) {
    const nlohmann::json d = EventRecorder::DumpJson();
    ++dumps;
    // The multiset's size shows an event that is missing or present twice, as 19 or 21 names. The
    // set below catches one lost while another is doubled, which would still add up to 20.
    std::multiset<std::string> names;
    for (const char* part : {"sent", "held"})
      for (auto& e : d[part]) names.insert(e["name"].get<std::string>());
    ASSERT_EQ(names.size(), static_cast<size_t>(kEvents)) << "dump " << dumps << ": " << d;
    ASSERT_EQ(std::set<std::string>(names.begin(), names.end()).size(), static_cast<size_t>(kEvents)) << d;
    if (d["held"].empty()) break;
  }
  // The worker still uses slow, a local variable, so it has to end first. The fixture's service is
  // then made current again before slow goes out of scope.
  slow.worker.join();
  services::AnalyticsService::SetCurrent(&analytics);
}

// The test reads calls and where without waiting for the worker, so the Tick that reaches the
// delay must not return before the callback has run there.
TEST(DesktopAnalyticsService, UnderGameTimeTheWorkerHandsOverInTheFrameThatReachesTheDelay) {
  engine::Engine engine;
  DesktopAnalyticsService::SetGameTimeChecks(true);
  DesktopAnalyticsService s;
  s.SetThreaded(true);
  s.SetDelayMs(200);
  int calls = 0;
  std::thread::id where;
  s.CheckAndFixDependenciesAsync([&](DependencyStatus) {
    ++calls;
    where = std::this_thread::get_id();
  });
  // Switched off as soon as the check has started, since it is static; the running check keeps to
  // game time.
  DesktopAnalyticsService::SetGameTimeChecks(false);
  // However long the machine takes, game time alone decides.
  for (int i = 0; i < 11; ++i) {
    engine.Tick(1.0f / 60.0f);
    // Eleven sleeps make at least 275 ms of real time, more than the 200 ms delay, so a check on
    // the real clock would have ended before the next expectation.
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  }
  EXPECT_EQ(calls, 0) << "0.183 s of game time";
  // Frame 12 lands on 0.2 s only up to rounding, so a 13th makes sure the delay has passed.
  engine.Tick(1.0f / 60.0f);
  engine.Tick(1.0f / 60.0f);
  EXPECT_EQ(calls, 1) << "0.217 s of game time";
  EXPECT_NE(where, std::this_thread::get_id());
  EXPECT_NE(where, std::thread::id());
  EXPECT_EQ(s.PendingChecks(), 0);
}

}  // namespace
