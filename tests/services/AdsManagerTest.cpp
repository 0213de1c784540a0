/*
 * Drives the ad manager through rewarded videos, first with an SDK whose every report the test
 * raises by hand, then with the simulated one that runs on engine time. Both are handed over
 * through UseSdk, and from then on requests go from the manager to the SDK and reports come back
 * as notifications, which the fixture tallies in its counters. A load can be requested only after
 * the SDK has reported its initialisation, and a show only goes through once a video is ready. The
 * manager and the simulated SDK's mode are shared by all tests, so the fixture sets them up again
 * each time. The last tests cover the notification type itself and the reset of the services
 * between runs.
 */
#include <gtest/gtest.h>

#include "ServiceTestSupport.h"
#include "engine/Drawables.h"
#include "frame/LogManager.h"
#include "services/AdsManager.h"
#include "services/AudioManager.h"
#include "services/DesktopNativePlatform.h"
#include "services/NativeManager.h"
#include "services/ServiceRuns.h"
#include "services/SimulatedAdSdk.h"

using services::AdsManager;
using services::SimulatedAdSdk;
using servicetest::RunFor;

namespace {

// One frame at 60 frames per second; waits below add one or two of these where a timer has to be
// reached despite rounding.
constexpr float kDt = 1.0f / 60.0f;

// An SDK driven by the test: it records requests and reports only what the test tells it to.
class ScriptedSdk : public services::RewardedAdSdk {
 public:
  void SetSdkKey(const std::string& key) override { this->key = key; }
  void InitializeSdk() override { ++initCalls; }
  void LoadRewardedAd(const std::string& unit) override {
    // Engine time, not wall time, so the gap between a failure and its retry can be measured in
    // frames.
    loads.push_back(engine::Engine::Current().time.time);
    loadUnits.push_back(unit);
  }
  // Ignores the unit and answers with the flag, so readiness changes only when a test sets it.
  bool IsRewardedAdReady(const std::string&) override { return ready; }
  void ShowRewardedAd(const std::string&) override { ++shows; }

  // The two reports are raised directly from the test. The manager reacts inside the call, which
  // is why the tests can check its state on the next line without running a frame.
  void Initialised() { OnSdkInitializedEvent.OnNext({}); }
  void LoadFailed() { OnRewardedAdLoadFailedEvent.OnNext({"", 204, "no fill"}); }

  std::string key;
  int initCalls = 0;
  int shows = 0;
  bool ready = false;
  std::vector<double> loads;  // engine time of each load request
  std::vector<std::string> loadUnits;
};

struct Counts {
  int completed = 0, closed = 0, failed = 0;
};

// The engine is declared first among the members, so it exists before SetUp uses it and outlives
// the other fields. TearDown runs while it is still there.
class AdsManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine.resources.SetRoot(std::string(QUORBIT_SOURCE_DIR) + "/assets");
    // The mode is static and would otherwise carry over from a test that changed it.
    SimulatedAdSdk::SetMode(SimulatedAdSdk::Mode::READY);
    ads = AdsManager::Instance();
    // The manager is shared between tests while these handlers capture one fixture object.
    // Emptying the lists first drops the handlers of an earlier fixture, which would write to
    // counters that no longer exist, and keeps each event counted once.
    ads->OnRewardedAdCompleted = {};
    ads->OnRewardedAdClosed = {};
    ads->OnRewardedAdShowFailed = {};
    ads->InitAdUnits("797184c5da3aa566");
    ads->OnRewardedAdCompleted.Subscribe([this](const services::AdNotice&) { ++counts.completed; });
    ads->OnRewardedAdClosed.Subscribe([this](const services::AdNotice&) { ++counts.closed; });
    ads->OnRewardedAdShowFailed.Subscribe([this](const services::AdNotice&) { ++counts.failed; });
  }
  void TearDown() override {
    SimulatedAdSdk::SetMode(SimulatedAdSdk::Mode::READY);
    ads->UseSdk(nullptr);
  }
  // Ownership passes to the manager; the raw pointer is only for driving the SDK and must not be
  // used after the next UseSdk call.
  ScriptedSdk* UseScripted() {
    auto sdk = std::make_unique<ScriptedSdk>();
    ScriptedSdk* raw = sdk.get();
    ads->UseSdk(std::move(sdk));
    return raw;
  }
  SimulatedAdSdk* UseSimulated() {
    auto sdk = std::make_unique<SimulatedAdSdk>();
    SimulatedAdSdk* raw = sdk.get();
    ads->UseSdk(std::move(sdk));
    return raw;
  }
  // Runs until the video is ready (init 0.5 s + load 1 s, with margin).
  void UntilReady() {
    // At most 300 frames, or 5 s, so a video that never loads ends in a failure and not in an
    // endless loop. An ASSERT in a helper leaves only the helper: the calling test goes on after
    // it.
    for (int i = 0; i < 300 && !ads->Sdk()->IsRewardedAdReady(ads->rewardedAdUnitId); ++i) engine.Tick(kDt);
    ASSERT_TRUE(ads->Sdk()->IsRewardedAdReady(ads->rewardedAdUnitId));
  }

  engine::Engine engine;
  AdsManager* ads = nullptr;
  Counts counts;
};

TEST_F(AdsManagerTest, StartGivesTheKeyAndInitialisesWithoutLoading) {
  ScriptedSdk* sdk = UseScripted();
  // The SDK was created a line earlier, so UseSdk alone has passed the key and started the
  // initialisation.
  EXPECT_EQ(sdk->initCalls, 1);
  EXPECT_EQ(sdk->key.size(), 86u);
  EXPECT_FALSE(ads->isMaxAdInited);
  // Before the SDK reports in, a readiness test is false and requests nothing.
  EXPECT_FALSE(ads->IsRewardedAdReady());
  // Asked for too early, the load is dropped and not queued: exactly one load follows the
  // initialisation below, not two.
  ads->LoadRewardedAd();
  EXPECT_TRUE(sdk->loads.empty());
  sdk->Initialised();
  EXPECT_TRUE(ads->isMaxAdInited);
  ASSERT_EQ(sdk->loads.size(), 1u);
  EXPECT_EQ(sdk->loadUnits[0], "797184c5da3aa566");
}

// The first load comes from the initialisation and each of the three failures adds one, which
// gives the 4 at the end. The fourth load is never reported as failed, so no timer is left
// running.
TEST_F(AdsManagerTest, EachFailedLoadIsRetriedThreeSecondsLater) {
  ScriptedSdk* sdk = UseScripted();
  sdk->Initialised();
  for (int failure = 1; failure <= 3; ++failure) {
    SCOPED_TRACE(failure);
    const size_t before = sdk->loads.size();
    const double failedAt = engine.time.time;
    sdk->LoadFailed();
    RunFor(engine, 2.9, kDt);
    EXPECT_EQ(sdk->loads.size(), before) << "retried too early";
    // Together with the 2.9 s above this reaches 3 s plus one frame. The retry fires on a frame
    // boundary, hence the tolerance of one and a half frames below.
    RunFor(engine, 0.1 + kDt, kDt);
    ASSERT_EQ(sdk->loads.size(), before + 1);
    EXPECT_NEAR(sdk->loads.back() - failedAt, 3.0, 1.5 * kDt);
  }
  // No back-off and no extra attempts while nothing fails.
  RunFor(engine, 10, kDt);
  EXPECT_EQ(sdk->loads.size(), 4u);
}

// The new SDK never reports its initialisation, so a load recorded on it could only come from the
// timer started by the old one's failure. Four seconds is well past the 3 s retry.
TEST_F(AdsManagerTest, RetryTimerOfAReplacedSdkDoesNothing) {
  ScriptedSdk* old = UseScripted();
  old->Initialised();
  old->LoadFailed();
  ScriptedSdk* sdk = UseScripted();
  RunFor(engine, 4, kDt);
  EXPECT_TRUE(sdk->loads.empty());
}

// Asking is not free of side effects: the initialisation makes load 1, and the first question,
// answered with false, makes load 2. Once a video is ready the question adds nothing.
TEST_F(AdsManagerTest, ReadinessTestRequestsALoadWhenNoneIsReady) {
  ScriptedSdk* sdk = UseScripted();
  sdk->Initialised();
  EXPECT_FALSE(ads->IsRewardedAdReady());
  EXPECT_EQ(sdk->loads.size(), 2u);
  sdk->ready = true;
  EXPECT_TRUE(ads->IsRewardedAdReady());
  EXPECT_EQ(sdk->loads.size(), 2u);
}

// Counts only events without a parameter. It works while the log manager is not ready, as sent
// events are no longer in the held list.
int HeldShowRv() {
  int n = 0;
  for (const auto& e : frame::LogManager::HeldEvents())
    if (e.name == "ShowRv" && !e.hasParam) ++n;
  return n;
}

TEST_F(AdsManagerTest, ShowWithoutAReadyVideoDoesNothingAtAll) {
  frame::LogManager::Reset();  // not ready: events are held where the test can see them
  ScriptedSdk* sdk = UseScripted();
  // Initialised but with no video ready, so the missing video is the only reason left for the
  // refusal.
  sdk->Initialised();
  ads->ShowRewardedAd();
  EXPECT_EQ(HeldShowRv(), 0);
  EXPECT_EQ(sdk->shows, 0);
  EXPECT_FALSE(ads->IsShowAdPausedGame());
  EXPECT_EQ(counts.completed + counts.closed + counts.failed, 0);
}

TEST_F(AdsManagerTest, ShowSetsThePauseFlagUntilTheAppComesBackAndSendsShowRv) {
  ScriptedSdk* sdk = UseScripted();
  sdk->Initialised();
  sdk->ready = true;
  // Reset here, after the initialisation, so that the single ShowRv counted below belongs to this
  // show.
  frame::LogManager::Reset();
  ads->ShowRewardedAd();
  EXPECT_EQ(sdk->shows, 1);
  EXPECT_TRUE(ads->IsShowAdPausedGame());
  EXPECT_EQ(HeldShowRv(), 1);
  ads->ResetShowAdPausedGame();
  EXPECT_FALSE(ads->IsShowAdPausedGame());
}

// The close arrives before the reward here. The reward must still count, and it must not report a
// second close, so neither handler may depend on the other having run.
TEST_F(AdsManagerTest, RewardIsGrantedOnTheRewardNotificationWhateverTheOrder) {
  ScriptedSdk* sdk = UseScripted();
  sdk->Initialised();
  sdk->OnRewardedAdHiddenEvent.OnNext({"797184c5da3aa566"});
  EXPECT_EQ(counts.completed, 0);
  EXPECT_EQ(counts.closed, 1);
  sdk->OnRewardedAdReceivedRewardEvent.OnNext({"797184c5da3aa566", "coins", 5});
  EXPECT_EQ(counts.completed, 1);
  EXPECT_EQ(counts.closed, 1);
}

// Loads add up as 1 from the initialisation, 1 from the display failure and 1 from the close. The
// final sum of 2 is the one failure and the one close.
TEST_F(AdsManagerTest, DisplayFailureAndCloseEachRequestANewLoad) {
  ScriptedSdk* sdk = UseScripted();
  sdk->Initialised();
  sdk->OnRewardedAdDisplayFailedEvent.OnNext({"797184c5da3aa566", -23, "x"});
  EXPECT_EQ(counts.failed, 1);
  EXPECT_EQ(sdk->loads.size(), 2u);
  sdk->OnRewardedAdHiddenEvent.OnNext({"797184c5da3aa566"});
  EXPECT_EQ(sdk->loads.size(), 3u);
  // Loaded, displayed and clicked change nothing.
  sdk->OnRewardedAdLoadedEvent.OnNext({"797184c5da3aa566"});
  sdk->OnRewardedAdDisplayedEvent.OnNext({"797184c5da3aa566"});
  sdk->OnRewardedAdClickedEvent.OnNext({"797184c5da3aa566"});
  EXPECT_EQ(sdk->loads.size(), 3u);
  EXPECT_EQ(counts.completed + counts.closed + counts.failed, 2);
}

// The simulated SDK, mode by mode: what the continue offer receives.
TEST_F(AdsManagerTest, SimulatedVideoPerMode) {
  struct Case {
    SimulatedAdSdk::Mode mode;
    int completed, closed, failed;
    bool overlay;
  };
  const Case cases[] = {
      {SimulatedAdSdk::Mode::READY, 1, 1, 0, true},
      {SimulatedAdSdk::Mode::CLOSE_EARLY, 0, 1, 0, true},
      {SimulatedAdSdk::Mode::FAIL_SHOW, 0, 0, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(SimulatedAdSdk::ModeName(c.mode));
    // The fixture's handlers stay subscribed through all rows, so the totals have to start from
    // zero for each.
    counts = {};
    // Every row loads its video in READY and switches only afterwards, so the row's mode affects
    // the showing and not the loading.
    SimulatedAdSdk::SetMode(SimulatedAdSdk::Mode::READY);
    SimulatedAdSdk* sdk = UseSimulated();
    UntilReady();
    SimulatedAdSdk::SetMode(c.mode);
    const int loadsBefore = sdk->LoadRequests();
    ads->ShowRewardedAd();
    // Expected in every row, also where the show fails: the flag is raised by the attempt.
    EXPECT_TRUE(ads->IsShowAdPausedGame());
    EXPECT_EQ(sdk->Overlay() != nullptr, c.overlay);
    // Longer than the three-second countdown, so a video that runs to its end is closed by then.
    RunFor(engine, 5, kDt);
    EXPECT_EQ(counts.completed, c.completed);
    EXPECT_EQ(counts.closed, c.closed);
    EXPECT_EQ(counts.failed, c.failed);
    EXPECT_EQ(sdk->Overlay(), nullptr);
    EXPECT_EQ(engine.Find(SimulatedAdSdk::kOverlayName), nullptr);
    // After the close or the failure the next video is requested.
    EXPECT_GT(sdk->LoadRequests(), loadsBefore);
    // Nothing more arrives later.
    RunFor(engine, 5, kDt);
    EXPECT_EQ(counts.completed, c.completed);
    EXPECT_EQ(counts.closed, c.closed);
  }
}

TEST_F(AdsManagerTest, SimulatedVideoCountsDownOnAFullScreenOverlayThatTakesTouches) {
  // A screen with a button under the video.
  engine::GameObject* canvas = engine.CreateObject("Canvas");
  engine::GameObject* button = engine.CreateObject("btn_ClickRetry", canvas);
  button->size = {400, 200};
  button->hitTarget = true;
  button->AddComponent<engine::Image>();
  SimulatedAdSdk* sdk = UseSimulated();
  UntilReady();
  // Shows that the point belongs to the button before the video starts; without this the later hit
  // on the overlay would prove little.
  ASSERT_EQ(engine.HitTest(0, 0), button);
  ads->ShowRewardedAd();
  engine::GameObject* overlay = engine.Find(SimulatedAdSdk::kOverlayName);
  ASSERT_NE(overlay, nullptr);
  EXPECT_TRUE(overlay->hitTarget);
  EXPECT_FLOAT_EQ(overlay->size.x, engine.viewSize.x);
  EXPECT_FLOAT_EQ(overlay->size.y, engine.viewSize.y);
  EXPECT_EQ(engine.HitTest(0, 0), overlay);
  // Drawn last: the dark sheet over everything, its countdown on top.
  engine::DrawList list;
  engine.BuildDrawList(list);
  // At least one command below the last two, which are the sheet and the countdown text.
  ASSERT_GE(list.cmds.size(), 3u);
  EXPECT_EQ(list.cmds.back().kind, engine::DrawCmd::Kind::Text);
  const engine::DrawCmd& sheet = list.cmds[list.cmds.size() - 2];
  EXPECT_EQ(sheet.kind, engine::DrawCmd::Kind::Rect);
  EXPECT_FLOAT_EQ(sheet.w, engine.viewSize.x);
  EXPECT_LT(sheet.color.r + sheet.color.g + sheet.color.b, 0.5f);
  auto* text = overlay->GetComponentInChildren<engine::Text>();
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->text, "Video \xE2\x80\xA6 3");
  // The extra frame puts the clock just past the one-second mark, and that lead carries over to
  // the next two waits of exactly one second.
  RunFor(engine, 1.0 + kDt, kDt);
  EXPECT_EQ(text->text, "Video \xE2\x80\xA6 2");
  RunFor(engine, 1.0, kDt);
  EXPECT_EQ(text->text, "Video \xE2\x80\xA6 1");
  EXPECT_EQ(counts.completed, 0);
  RunFor(engine, 1.0, kDt);
  EXPECT_EQ(counts.completed, 1);
  EXPECT_EQ(sdk->Overlay(), nullptr);
  EXPECT_EQ(engine.HitTest(0, 0), button);
}

TEST_F(AdsManagerTest, NoFillRetriesEveryThreeSecondsAndNeverBecomesReady) {
  // Set before the SDK is created, so that the very first load already finds no fill.
  SimulatedAdSdk::SetMode(SimulatedAdSdk::Mode::NO_FILL);
  SimulatedAdSdk* sdk = UseSimulated();
  // init 0.5 s, load 1 s, fail, 3 s, load 1 s, fail ...: attempts at 0.5, 4.5, 8.5 s.
  RunFor(engine, 0.5 + 2 * kDt, kDt);
  EXPECT_EQ(sdk->LoadRequests(), 1);
  RunFor(engine, 4.0, kDt);
  EXPECT_EQ(sdk->LoadRequests(), 2);
  RunFor(engine, 4.0, kDt);
  EXPECT_EQ(sdk->LoadRequests(), 3);
  EXPECT_FALSE(sdk->IsRewardedAdReady(ads->rewardedAdUnitId));
  ads->ShowRewardedAd();
  EXPECT_FALSE(ads->IsShowAdPausedGame());
  // Switching back at run time: the next attempt fills.
  SimulatedAdSdk::SetMode(SimulatedAdSdk::Mode::READY);
  RunFor(engine, 4.1, kDt);
  EXPECT_TRUE(ads->IsRewardedAdReady());
}

// A panel that subscribes with its own methods, as the continue offer does.
class FakeContinuePanel : public engine::Component {
  QB_COMPONENT(FakeContinuePanel)
 public:
  void OnCompleted() { ++completed; }
  void OnClosed() { ++closed; }
  int completed = 0, closed = 0;
};

// The panel's own counters cannot be read once it is destroyed, so the fixture's counters show
// that both events really were raised after it had gone.
TEST_F(AdsManagerTest, PanelDestroyedBeforeTheCloseIsNotCalled) {
  UseSimulated();
  UntilReady();
  engine::GameObject* go = engine.CreateObject("pnl_Continue");
  auto* panel = go->AddComponent<FakeContinuePanel>();
  // AddTo ties the subscription to the panel's lifetime; the handler holds a bare pointer and
  // would write to the destroyed panel without it.
  ads->OnRewardedAdCompleted.Subscribe([panel](const services::AdNotice&) { panel->OnCompleted(); })
      .AddTo(panel->Token());
  ads->OnRewardedAdClosed.Subscribe([panel](const services::AdNotice&) { panel->OnClosed(); })
      .AddTo(panel->Token());
  ads->ShowRewardedAd();
  engine.Destroy(go);
  RunFor(engine, 5, kDt);  // would touch freed memory if the handlers were still called
  EXPECT_EQ(counts.completed, 1);
  EXPECT_EQ(counts.closed, 1);
}

TEST_F(AdsManagerTest, ModeNamesRoundTrip) {
  for (const char* name : {"ready", "no-fill", "fail-show", "close-early"}) {
    // Left without a value on purpose of the check: the ASSERT ends the test before m could be
    // read after a failed parse.
    SimulatedAdSdk::Mode m;
    ASSERT_TRUE(SimulatedAdSdk::ParseMode(name, m)) << name;
    EXPECT_STREQ(SimulatedAdSdk::ModeName(m), name);
  }
  // Starts from a mode other than READY, so an unknown name that silently fell back to READY would
  // be noticed.
  SimulatedAdSdk::Mode m = SimulatedAdSdk::Mode::CLOSE_EARLY;
  EXPECT_FALSE(SimulatedAdSdk::ParseMode("nofill", m));
  EXPECT_EQ(m, SimulatedAdSdk::Mode::CLOSE_EARLY);
}

// The notification itself, as the continue offer relies on it.
struct Listener {
  void A() { log += "a"; }
  void B() { log += "b"; }
  std::string log;
};

// The listener is held by reference and has to outlive every later OnNext. The returned
// subscription is the only handle for taking this one registration out again.
engine::Subscription Listen(services::AdNotification& n, Listener& l, void (Listener::*m)()) {
  return n.Subscribe([&l, m](const services::AdNotice&) { (l.*m)(); });
}

// One listener registers two methods and another shares one of them, so removal by listener or by
// method alone would take out too much. After xa leaves, x gains only "b" and y another "a"; the
// two observers left are xb and ya.
TEST(AdNotificationTest, RunsInOrderAndLeavingTakesOutThatListenerOnly) {
  services::AdNotification n;
  Listener x, y;
  engine::Subscription xa = Listen(n, x, &Listener::A);
  engine::Subscription xb = Listen(n, x, &Listener::B);
  engine::Subscription ya = Listen(n, y, &Listener::A);
  n.OnNext({});
  EXPECT_EQ(x.log, "ab");
  EXPECT_EQ(y.log, "a");
  xa.Dispose();  // not y's A, not x's B
  n.OnNext({});
  EXPECT_EQ(x.log, "abb");
  EXPECT_EQ(y.log, "aa");
  xa.Dispose();  // left already: nothing changes
  EXPECT_EQ(n.ObserverCount(), 2u);
}

TEST(AdNotificationTest, ListenerLeftDuringTheCallIsSkipped) {
  services::AdNotification n;
  std::string log;
  // Declared before the first handler, which captures it by reference, and filled in afterwards.
  // That works because the handler first runs in OnNext.
  engine::Subscription second;
  n.Subscribe([&](const services::AdNotice&) {
    log += "1";
    second.Dispose();
  });
  second = n.Subscribe([&](const services::AdNotice&) { log += "2"; });
  n.OnNext({});
  EXPECT_EQ(log, "1");
  EXPECT_EQ(n.ObserverCount(), 1u);
}

}  // namespace

namespace {

// Each service is first moved away from its starting state; otherwise a reset that did nothing
// could pass.
TEST_F(AdsManagerTest, NewRunStartsWithEveryServiceAsAFreshProcessHasIt) {
  auto* audio = services::AudioManager::Instance();
  audio->CloseOrOpenEffectMusic();
  audio->OpenOrCloseVibrate();
  SimulatedAdSdk::SetMode(SimulatedAdSdk::Mode::NO_FILL);
  services::NativeManager::Desktop().Vibrate();
  services::ResetServicesForNewRun();
  EXPECT_TRUE(audio->IsEffectOpen());
  EXPECT_TRUE(audio->IsVibrateOpen());
  EXPECT_TRUE(audio->playBGMusic);
  EXPECT_EQ(SimulatedAdSdk::GetMode(), SimulatedAdSdk::Mode::READY);
  EXPECT_EQ(services::NativeManager::Desktop().vibrations(), 0);
  // The ad manager has a fresh simulated SDK that initialises and loads on this run's main loop.
  EXPECT_FALSE(ads->isMaxAdInited);
  // The fixture's own handlers are gone too, so its counters no longer move after the reset.
  EXPECT_EQ(ads->OnRewardedAdCompleted.ObserverCount(), 0u);
  // UntilReady asks with the manager's unit id, so the id is given again first.
  ads->InitAdUnits("797184c5da3aa566");
  UntilReady();
}

}  // namespace
