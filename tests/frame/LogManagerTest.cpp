/*
 * Checks the route of analytics and attribution events from LogManager to two fake services.
 * Analytics events are held until the start-up check succeeds, then replayed and from there on
 * sent directly; attribution events are dropped, not held, until their session opens. The tests
 * finish the check by hand and advance frames themselves, so they can place an event before or
 * after either moment. LogManager keeps static state, which the fixture resets on both sides of a
 * test.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "frame/LogManager.h"
#include "services/AnalyticsService.h"
#include "services/AttributionService.h"
#include "services/TenjinManager.h"
#include "tests/common/TestAssets.h"

using frame::LogManager;
using services::DependencyStatus;

namespace {

// An analytics service whose start-up check the test completes by hand.
class FakeAnalytics : public services::AnalyticsService {
 public:
  // Only stores the callback, so the service stays "not ready" until Finish() is called.
  void CheckAndFixDependenciesAsync(CheckDone done) override { checks.push_back(std::move(done)); }
  void InitializeApp() override { ++initialized; }
  void LogEvent(const std::string& name) override { sent.push_back(name); }
  void LogEvent(const std::string& name, const std::string& key, int value) override {
    // HeldText() builds the same "name:key=value" form, so held and sent events can be compared
    // with the same expected lists.
    sent.push_back(name + ":" + key + "=" + std::to_string(value));
  }
  // Callbacks stay in the list after use, so which counts start-up requests from 0 and checks can
  // be finished in any order. at() throws if no such check was requested.
  void Finish(DependencyStatus s = DependencyStatus::Available, size_t which = 0) { checks.at(which)(s); }

  std::vector<CheckDone> checks;
  std::vector<std::string> sent;
  int initialized = 0;
};

// Lists the events in the order HeldEvents() gives them, which is also the order the tests expect
// at replay.
std::vector<std::string> HeldText() {
  std::vector<std::string> out;
  for (auto& h : LogManager::HeldEvents())
    out.push_back(h.hasParam ? h.name + ":" + h.key + "=" + std::to_string(h.value) : h.name);
  return out;
}

class LogManagerTest : public ::testing::Test {
 protected:
  FakeAnalytics analytics;
  void SetUp() override {
    LogManager::Reset();
    services::AnalyticsService::SetCurrent(&analytics);
    engine::Log::SetStderr(false);
    engine::Log::ClearCapture();
  }
  // The current service points at a fixture member, so it is withdrawn before the fixture is
  // destroyed.
  void TearDown() override {
    LogManager::Reset();
    services::AnalyticsService::SetCurrent(nullptr);
    engine::Log::SetStderr(true);
  }
  void StartAndFinish() {
    LogManager::InitFirebaseSDK();
    analytics.Finish();
  }
};

// Logged as First, Second, Third but replayed as First, Third, Second: the original order is kept
// only within each of the two kinds. Anything that needs the true sequence across kinds cannot
// rely on held events.
TEST_F(LogManagerTest, HeldEventsWithoutParameterAreSentBeforeThoseWithOne) {
  LogManager::Init3rdLogSDK();
  LogManager::LogCommonEvent("First", "", 0);
  LogManager::LogCommonEvent("Second", "CurScore", 120);
  LogManager::LogCommonEvent("Third", "", 0);
  EXPECT_TRUE(analytics.sent.empty());
  EXPECT_EQ(HeldText(), (std::vector<std::string>{"First", "Third", "Second:CurScore=120"}));
  analytics.Finish();
  EXPECT_EQ(analytics.sent, (std::vector<std::string>{"First", "Third", "Second:CurScore=120"}));
  EXPECT_EQ(analytics.initialized, 1);
  EXPECT_TRUE(LogManager::IsFirebaseInitSucceed());
  EXPECT_TRUE(LogManager::HeldEvents().empty());
}

// Grouping goes by event name alone, not by key: A:j=3 moves ahead of B:k=2 because A was seen
// first. Repeats are not merged, with or without a parameter.
TEST_F(LogManagerTest, RepeatedNamesWithAParameterAreAllKeptGroupedByFirstAppearance) {
  LogManager::InitFirebaseSDK();
  LogManager::LogCommonEvent("A", "k", 1);
  LogManager::LogCommonEvent("B", "k", 2);
  LogManager::LogCommonEvent("Plain", "", 0);
  LogManager::LogCommonEvent("A", "j", 3);
  LogManager::LogCommonEvent("Plain", "", 0);
  analytics.Finish();
  EXPECT_EQ(analytics.sent, (std::vector<std::string>{"Plain", "Plain", "A:k=1", "A:j=3", "B:k=2"}));
}

TEST_F(LogManagerTest, OnceReadyEventsGoOutAtOnceAndNothingIsHeld) {
  StartAndFinish();
  LogManager::LogCommonEvent("Now", "", 0);
  LogManager::LogCommonEvent("WithValue", "CurRound", 4);
  EXPECT_EQ(analytics.sent, (std::vector<std::string>{"Now", "WithValue:CurRound=4"}));
  EXPECT_TRUE(LogManager::HeldEvents().empty());
}

// An empty name suppresses the event whatever the key. An empty key sends the name alone and loses
// the value, so 5 disappears in the third case. Negative values pass unchanged.
TEST_F(LogManagerTest, CommonEventNameAndKeyRules) {
  StartAndFinish();
  struct Case {
    const char* name;
    const char* key;
    int value;
    std::vector<std::string> sent;
  };
  const Case cases[] = {
      {"", "", 0, {}},
      {"", "Key", 3, {}},
      {"Name", "", 5, {"Name"}},
      {"Name", "Key", 5, {"Name:Key=5"}},
      {"Neg", "Key", -2, {"Neg:Key=-2"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("'") + c.name + "' '" + c.key + "'");
    analytics.sent.clear();
    LogManager::LogCommonEvent(c.name, c.key, c.value);
    EXPECT_EQ(analytics.sent, c.sent);
  }
  // An empty name is not held either.
  LogManager::Reset();
  // After the reset the service is no longer ready, so a valid event would be held at this point.
  LogManager::LogCommonEvent("", "", 0);
  LogManager::LogCommonEvent("", "Key", 1);
  EXPECT_TRUE(LogManager::HeldEvents().empty());
}

// Failure is not final for the events: those logged before and after it both remain held. The app
// is not initialized, and the second event adds no further error line.
TEST_F(LogManagerTest, AFailedCheckIsReportedOnceAndEventsStayHeld) {
  LogManager::InitFirebaseSDK();
  LogManager::LogCommonEvent("Early", "", 0);
  analytics.Finish(DependencyStatus::UnavailableMissing);
  LogManager::LogCommonEvent("Late", "CurScore", 9);
  EXPECT_FALSE(LogManager::IsFirebaseInitSucceed());
  EXPECT_TRUE(analytics.sent.empty());
  EXPECT_EQ(analytics.initialized, 0);
  EXPECT_EQ(HeldText(), (std::vector<std::string>{"Early", "Late:CurScore=9"}));
  auto log = engine::Log::Captured();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].level, engine::LogLevel::Error);
  EXPECT_EQ(log[0].text, "Could not resolve all Firebase dependencies: UnavailableMissing");
}

// Asking for start-up twice leaves two pending callbacks. The first one succeeds but is ignored,
// and the held event goes out when the second completes.
TEST_F(LogManagerTest, OnlyTheLatestStartUpCheckCounts) {
  LogManager::InitFirebaseSDK();
  LogManager::InitFirebaseSDK();
  LogManager::LogCommonEvent("E", "", 0);
  analytics.Finish(DependencyStatus::Available, 0);
  EXPECT_FALSE(LogManager::IsFirebaseInitSucceed());
  EXPECT_TRUE(analytics.sent.empty());
  analytics.Finish(DependencyStatus::Available, 1);
  EXPECT_EQ(analytics.sent, std::vector<std::string>{"E"});
}

// A replay that comes too early must not lose, send or reorder anything, so the held list is
// compared before and after.
TEST_F(LogManagerTest, ReplayingBeforeReadyKeepsEveryEventHeldInOrder) {
  LogManager::InitFirebaseSDK();
  LogManager::LogCommonEvent("A", "k", 1);
  LogManager::LogCommonEvent("P", "", 0);
  LogManager::LogCommonEvent("A", "k", 2);
  auto before = HeldText();
  LogManager::SendSaveFirebaseLog();
  EXPECT_TRUE(analytics.sent.empty());
  EXPECT_EQ(HeldText(), before);
}

// The switch is global, so its old value is put back, and before the ASSERT that could leave the
// test early. The arguments are joined without separators: "a", 1, "b" becomes "a1b".
TEST_F(LogManagerTest, TheFrameworkLogIsSilentWhileSwitchedOff) {
  bool was = NexmoorFramework::NexmoorLog::enabled;
  NexmoorFramework::NexmoorLog::enabled = false;
  LogManager::Log("quiet ", 1);
  EXPECT_TRUE(engine::Log::Captured().empty());
  NexmoorFramework::NexmoorLog::enabled = true;
  LogManager::Log("a", 1, "b");
  LogManager::LogWarning("w");
  LogManager::LogError("e", 2.5);
  NexmoorFramework::NexmoorLog::enabled = was;
  auto log = engine::Log::Captured();
  ASSERT_EQ(log.size(), 3u);
  EXPECT_EQ(log[0].text, "a1b");
  EXPECT_EQ(log[0].level, engine::LogLevel::Info);
  EXPECT_EQ(log[1].level, engine::LogLevel::Warning);
  EXPECT_EQ(log[2].text, "e2.5");
  EXPECT_EQ(log[2].level, engine::LogLevel::Error);
}

// With no engine there is no manager to take attribution events, so the first call leaves no
// trace. The second still reaches the analytics half, where it is held because no check has
// finished.
TEST_F(LogManagerTest, AttributionEventsWithoutARunningWorldAreDropped) {
  ASSERT_FALSE(engine::Engine::HasCurrent());
  LogManager::LogTenjinCommonEvent("login_7D", "", 0);
  LogManager::LogAllPlatformEvent("Both", "k", 1);
  EXPECT_EQ(services::TenjinManager::Instance(), nullptr);
  EXPECT_TRUE(analytics.sent.empty());
  EXPECT_EQ(HeldText(), std::vector<std::string>{"Both:k=1"});
}

// ---- the attribution path ----------------------------------------------------------------

class FakeAttribution : public services::AttributionService {
 public:
  void Connect() override { ++connects; }
  void SendEvent(const std::string& name) override { sent.push_back(name); }
  void SendEventWithValue(const std::string& name, const std::string& value) override {
    sent.push_back(name + "=" + value);
  }
  int connects = 0;
  std::vector<std::string> sent;
};

constexpr const char* kApiKey = "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345";

// Adds a running engine and a fake attribution client to the analytics fixture. The API key comes
// from settings.json, and the provider notes each key it is asked for.
class TenjinTest : public LogManagerTest {
 protected:
  TempAssets assets;
  engine::Engine engine;
  std::shared_ptr<FakeAttribution> client = std::make_shared<FakeAttribution>();
  std::vector<std::string> keys;
  void SetUp() override {
    LogManagerTest::SetUp();
    assets.Write("settings.json", std::string(R"({"attributionApiKey":")") + kApiKey + "\"}");
    engine.resources.SetRoot(assets.Path());
    // The lambda captures this, so TearDown clears the provider before the fixture goes away.
    services::AttributionService::SetProvider([this](const std::string& key) {
      keys.push_back(key);
      return client;
    });
  }
  void TearDown() override {
    services::AttributionService::SetProvider(nullptr);
    LogManagerTest::TearDown();
  }
  void Frame() { engine.Tick(1.0f / 60); }
};

// The first event is sent when the manager exists but its session does not. It is missing even
// after the session opens, which shows that nothing is queued on this path, unlike analytics.
TEST_F(TenjinTest, EventsBeforeTheSessionOpensAreDropped) {
  ASSERT_NE(services::TenjinManager::Instance(), nullptr);
  LogManager::LogTenjinCommonEvent("login_7D", "", 0);
  Frame();  // the first frame opens the session
  EXPECT_EQ(client->connects, 1);
  EXPECT_EQ(keys, std::vector<std::string>{kApiKey});
  EXPECT_TRUE(client->sent.empty());
  LogManager::LogTenjinCommonEvent("login_7D", "", 0);
  EXPECT_EQ(client->sent, std::vector<std::string>{"login_7D"});
}

// The service takes a name and a text value, so 7 arrives as "7" and the key is lost. The key
// still decides the form: when it is empty, the value is left out too.
TEST_F(TenjinTest, AValueIsSentAsDecimalTextAndTheKeyIsDropped) {
  // Called for its side effect: it creates the manager, so that the next frame can open the
  // session.
  services::TenjinManager::Instance();
  Frame();
  struct Case {
    const char* name;
    const char* key;
    int value;
    std::vector<std::string> sent;
  };
  const Case cases[] = {
      {"Score", "CurScore", 7, {"Score=7"}},
      {"Big", "k", 1234567, {"Big=1234567"}},
      {"Neg", "k", -12, {"Neg=-12"}},
      {"NoKey", "", 7, {"NoKey"}},
      {"", "k", 7, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    client->sent.clear();
    LogManager::LogTenjinCommonEvent(c.name, c.key, c.value);
    EXPECT_EQ(client->sent, c.sent);
  }
}

// The first frame accounts for one connect. The pause adds none, and the resume brings the count
// to 2.
TEST_F(TenjinTest, TheSessionIsRenewedOnResumeOnly) {
  services::TenjinManager::Instance();
  Frame();
  engine.SendPause(true);
  EXPECT_EQ(client->connects, 1);
  engine.SendPause(false);
  EXPECT_EQ(client->connects, 2);
}

// Both services must be ready first: the frame opens the attribution session and StartAndFinish()
// completes the analytics check. One call then takes two forms, with the key for analytics and
// without it for attribution.
TEST_F(TenjinTest, AllPlatformEventsReachBothServices) {
  services::TenjinManager::Instance();
  Frame();
  StartAndFinish();
  LogManager::LogAllPlatformEvent("FinishOneRound", "CurScore", 42);
  LogManager::LogAllPlatformEvent("Plain", "", 0);
  EXPECT_EQ(analytics.sent, (std::vector<std::string>{"FinishOneRound:CurScore=42", "Plain"}));
  EXPECT_EQ(client->sent, (std::vector<std::string>{"FinishOneRound=42", "Plain"}));
}

}  // namespace
