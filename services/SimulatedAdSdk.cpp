/*
 * Acts out a rewarded-video SDK with timers on the engine's main loop, reporting each outcome
 * through an event. The order is InitializeSdk, then LoadRewardedAd once initialisation has
 * finished, then ShowRewardedAd for the loaded unit. A show uses up the video, so the next one
 * needs another load. The mode is read when a load finishes and when a show starts, so a switch
 * made during a load still decides how that load ends.
 */
#include "services/SimulatedAdSdk.h"

#include <atomic>
#include <functional>

#include "engine/Drawables.h"
#include "engine/Engine.h"
#include "engine/Log.h"

namespace services {

namespace {
std::atomic<int> gMode{static_cast<int>(SimulatedAdSdk::Mode::READY)};

struct ModeText {
  SimulatedAdSdk::Mode mode;
  const char* text;
};
const ModeText kModes[] = {{SimulatedAdSdk::Mode::READY, "ready"},
                           {SimulatedAdSdk::Mode::NO_FILL, "no-fill"},
                           {SimulatedAdSdk::Mode::FAIL_SHOW, "fail-show"},
                           {SimulatedAdSdk::Mode::CLOSE_EARLY, "close-early"}};

// Schedules fn on the current engine's main loop; a timer that outlives `alive` does nothing.
void Later(const std::shared_ptr<int>& alive, float seconds, std::function<void()> fn) {
  // Without a current engine the callback is dropped, not postponed.
  if (!engine::Engine::HasCurrent()) return;
  std::weak_ptr<int> w = alive;
  engine::Engine::Current().scheduler.After(seconds, [w, fn = std::move(fn)] {
    if (!w.expired()) fn();
  });
}
}  // namespace

void SimulatedAdSdk::SetMode(Mode m) {
  gMode = static_cast<int>(m);
}
SimulatedAdSdk::Mode SimulatedAdSdk::GetMode() {
  return static_cast<Mode>(gMode.load());
}

// On an unknown text, out keeps its old value.
bool SimulatedAdSdk::ParseMode(const std::string& text, Mode& out) {
  for (const ModeText& m : kModes)
    if (text == m.text) {
      out = m.mode;
      return true;
    }
  return false;
}

const char* SimulatedAdSdk::ModeName(Mode m) {
  for (const ModeText& t : kModes)
    if (t.mode == m) return t.text;
  return "?";
}

SimulatedAdSdk::SimulatedAdSdk() = default;
SimulatedAdSdk::SimulatedAdSdk(Timing t) : mTiming(t) {}

SimulatedAdSdk::~SimulatedAdSdk() {
  // Must happen while the object is still whole: from here on pending timers skip their callbacks,
  // which hold a raw this.
  mAlive.reset();
  DestroyOverlay();
}

void SimulatedAdSdk::InitializeSdk() {
  if (mInitStarted) return;
  if (!engine::Engine::HasCurrent()) {
    engine::Log::Warning("ad SDK: no main loop to initialise on");
    return;
  }
  // Set only once an engine is there, so a call that came too early can be repeated, while a
  // repeat after this point does nothing.
  mInitStarted = true;
  if (mKey.empty()) engine::Log::Warning("ad SDK: initialising without an SDK key");
  Later(mAlive, mTiming.init, [this] { FinishInit(); });
}

void SimulatedAdSdk::FinishInit() {
  mInitialized = true;
  OnSdkInitializedEvent.OnNext(SdkConfiguration{true});
}

void SimulatedAdSdk::LoadRewardedAd(const std::string& adUnitId) {
  ++mLoadRequests;
  // Such a request is counted but gets no event, even if it names another unit than the one being
  // loaded.
  if (!mInitialized || mLoading) return;
  // A unit that is already ready is not loaded again and sends no second event; asking for a
  // different unit discards the ready video.
  if (mReady && adUnitId == mLoadingUnit) return;
  mReady = false;
  mLoading = true;
  mLoadingUnit = adUnitId;
  Later(mAlive, mTiming.load, [this] { FinishLoad(); });
}

void SimulatedAdSdk::FinishLoad() {
  // Cleared before any event goes out, so that a handler can ask for the next load straight away.
  mLoading = false;
  if (mLoadingUnit.empty()) {
    OnRewardedAdLoadFailedEvent.OnNext(AdErrorInfo{mLoadingUnit, -5603, "no ad unit id"});
    return;
  }
  if (GetMode() == Mode::NO_FILL) {
    OnRewardedAdLoadFailedEvent.OnNext(AdErrorInfo{mLoadingUnit, 204, "no fill"});
    return;
  }
  mReady = true;
  OnRewardedAdLoadedEvent.OnNext(AdInfo{mLoadingUnit});
}

bool SimulatedAdSdk::IsRewardedAdReady(const std::string& adUnitId) {
  return mInitialized && mReady && !mShowing && adUnitId == mLoadingUnit;
}

void SimulatedAdSdk::ShowRewardedAd(const std::string& adUnitId) {
  if (!IsRewardedAdReady(adUnitId)) {
    AdErrorInfo err{adUnitId, -24, "no video ready"};
    // Goes through the scheduler even with no delay, rather than being sent directly from this
    // call; err is copied because the locals are gone by then.
    Later(mAlive, 0, [this, err] { OnRewardedAdDisplayFailedEvent.OnNext(err); });
    return;
  }
  mReady = false;  // a video plays once
  const Mode mode = GetMode();
  // The video is used up here too, but no overlay appears and mShowing stays false.
  if (mode == Mode::FAIL_SHOW) {
    mShowingUnit = adUnitId;
    Later(mAlive, mTiming.failShow, [this] { ReportDisplayFailed(); });
    return;
  }
  mShowing = true;
  mShowingUnit = adUnitId;
  mLeft = mTiming.countdown;
  BuildOverlay();
  OnRewardedAdDisplayedEvent.OnNext(AdInfo{adUnitId});
  if (mode == Mode::CLOSE_EARLY)
    Later(mAlive, mTiming.closeEarlyAfter, [this] { Close(false); });
  else
    Later(mAlive, 1.0f, [this] { Tick(); });
}

void SimulatedAdSdk::ReportDisplayFailed() {
  OnRewardedAdDisplayFailedEvent.OnNext(AdErrorInfo{mShowingUnit, -23, "video failed to play"});
}

void SimulatedAdSdk::Tick() {
  if (!mShowing) return;
  // With a countdown of 3 the overlay starts at 3, the first two ticks show 2 and 1, and the third
  // reaches 0 and closes with the reward.
  if (--mLeft > 0) {
    ShowCount();
    Later(mAlive, 1.0f, [this] { Tick(); });
    return;
  }
  Close(true);
}

void SimulatedAdSdk::Close(bool rewarded) {
  // Makes a second close harmless, so one show gives at most one reward and one hidden event.
  if (!mShowing) return;
  // The state and the overlay are settled before the events, so a handler that asks sees the show
  // as over.
  mShowing = false;
  DestroyOverlay();
  // Copied because a reward handler may start another show, which overwrites mShowingUnit before
  // the hidden event is sent.
  const std::string unit = mShowingUnit;
  // Reward first, then the close, as mediation SDKs usually report a finished video.
  if (rewarded) OnRewardedAdReceivedRewardEvent.OnNext(AdReward{unit, "continue", 1});
  OnRewardedAdHiddenEvent.OnNext(AdInfo{unit});
}

void SimulatedAdSdk::BuildOverlay() {
  DestroyOverlay();
  engine::Engine& e = engine::Engine::Current();
  engine::GameObject* root = e.CreateObject(kOverlayName);
  root->MarkDontDestroyOnLoad();
  root->size = {e.viewSize.x, e.viewSize.y};
  root->hitTarget = true;  // the video takes every touch while it plays
  auto* bg = root->AddComponent<engine::Image>();
  bg->color = engine::Color{0.03f, 0.03f, 0.06f, 0.94f};
  engine::GameObject* label = e.CreateObject("txt_Countdown", root);
  label->size = {900, 160};
  auto* text = label->AddComponent<engine::Text>();
  text->fontSize = 72;
  text->color = engine::Color{1, 1, 1, 1};
  text->bold = true;
  mOverlay = root->SelfRef();
  mCountText = text->SelfRef<engine::Text>();
  ShowCount();
}

void SimulatedAdSdk::ShowCount() {
  // The label is looked up through its reference each time, and the update is skipped once it is
  // gone.
  if (auto* t = mCountText.get()) t->SetText("Video \xE2\x80\xA6 " + std::to_string(mLeft));
}

void SimulatedAdSdk::DestroyOverlay() {
  if (engine::GameObject* go = mOverlay.get()) {
    // Out of the way at once; freed at the end of the frame.
    go->SetActive(false);
    // With no current engine the overlay is only hidden, as there is nothing to hand it to for
    // destruction.
    if (engine::Engine::HasCurrent()) engine::Engine::Current().Destroy(go);
  }
  mOverlay.reset();
  mCountText.reset();
}

}  // namespace services
