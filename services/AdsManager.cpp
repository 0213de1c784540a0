/*
 * Keeps a rewarded video cycle going over an exchangeable SDK. StartSdk starts the SDK, whose
 * initialized event leads to OnSdkInitialized, where the other events are subscribed and the first
 * load is requested. A closed video or a failed display requests the next load at once, a failed
 * load only after a delay. mSubs and mAlive belong to the current SDK and are renewed with it.
 */
#include "services/AdsManager.h"

#include "engine/Engine.h"
#include "engine/Log.h"
#include "frame/LogManager.h"
#include "services/Settings.h"
#include "services/SimulatedAdSdk.h"

namespace services {

AdsManager::AdsManager() : mSdk(std::make_unique<SimulatedAdSdk>()) {
  sExists = true;
  StartSdk();
}

AdsManager::~AdsManager() {
  for (auto& s : mSubs) s.Dispose();
}

void AdsManager::UseSdk(std::unique_ptr<RewardedAdSdk> sdk) {
  // Disposed before the SDK is replaced, so the old one can no longer call into this object.
  for (auto& s : mSubs) s.Dispose();
  mSubs.clear();
  mSdk = std::move(sdk);
  isMaxAdInited = false;
  isShowAdPausedGame = false;
  StartSdk();
}

void AdsManager::StartSdk() {
  // Holds the only strong reference, so replacing it, or destroying the manager, expires the token
  // that pending retry timers test before they use this.
  mAlive = std::make_shared<int>(0);
  if (!mSdk) return;
  // Subscribed before InitializeSdk, because an SDK may raise the event during that very call.
  mSubs.push_back(
      mSdk->OnSdkInitializedEvent.Subscribe([this](const SdkConfiguration&) { OnSdkInitialized(); }));
  mSdk->SetSdkKey(Settings::Current().adSdkKey);
  mSdk->InitializeSdk();
}

void AdsManager::OnSdkInitialized() {
  isMaxAdInited = true;
  RewardedAdSdk& sdk = *mSdk;
  mSubs.push_back(sdk.OnRewardedAdLoadedEvent.Subscribe([](const AdInfo&) {}));
  mSubs.push_back(sdk.OnRewardedAdLoadFailedEvent.Subscribe([this](const AdErrorInfo&) {
    if (!engine::Engine::HasCurrent()) return;
    std::weak_ptr<int> alive = mAlive;
    engine::Engine::Current().scheduler.After(kReloadDelay, [this, alive] {
      if (!alive.expired()) LoadRewardedAd();
    });
  }));
  mSubs.push_back(sdk.OnRewardedAdDisplayFailedEvent.Subscribe([this](const AdErrorInfo&) {
    OnRewardedAdShowFailed.OnNext({});
    LoadRewardedAd();
  }));
  mSubs.push_back(sdk.OnRewardedAdDisplayedEvent.Subscribe([](const AdInfo&) {}));
  mSubs.push_back(sdk.OnRewardedAdClickedEvent.Subscribe([](const AdInfo&) {}));
  mSubs.push_back(sdk.OnRewardedAdHiddenEvent.Subscribe([this](const AdInfo&) {
    OnRewardedAdClosed.OnNext({});
    LoadRewardedAd();
  }));
  // The reward's label and amount mean nothing to the game: a reward is a continue.
  mSubs.push_back(sdk.OnRewardedAdReceivedRewardEvent.Subscribe(
      [this](const AdReward&) { OnRewardedAdCompleted.OnNext({}); }));
  LoadRewardedAd();
}

void AdsManager::InitAdUnits(const std::string& rewardedUnitId) {
  rewardedAdUnitId = rewardedUnitId;
}

void AdsManager::LoadRewardedAd() {
  // Requests made before the SDK is initialized are dropped; OnSdkInitialized makes the first one
  // that counts.
  if (isMaxAdInited && mSdk) mSdk->LoadRewardedAd(rewardedAdUnitId);
}

// Asking has a side effect: a negative answer also requests a load, so a later call may find a
// video ready.
bool AdsManager::IsRewardedAdReady() {
  if (mSdk && mSdk->IsRewardedAdReady(rewardedAdUnitId)) return true;
  LoadRewardedAd();
  return false;
}

void AdsManager::ShowRewardedAd() {
  if (!mSdk || !mSdk->IsRewardedAdReady(rewardedAdUnitId)) return;
  // Set before the show call, so code that runs during it already sees the flag.
  isShowAdPausedGame = true;
  mSdk->ShowRewardedAd(rewardedAdUnitId);
  frame::LogManager::LogCommonEvent("ShowRv", "", 0);
}

}  // namespace services
