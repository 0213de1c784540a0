/*
 * Puts process-wide service state back to its starting values between two runs in one process.
 */
#include "services/ServiceRuns.h"

#include "services/AdsManager.h"
#include "services/AudioManager.h"
#include "services/DesktopNativePlatform.h"
#include "services/NativeManager.h"
#include "services/Settings.h"
#include "services/SimulatedAdSdk.h"

namespace services {

void ResetServicesForNewRun() {
  Settings::Reset();
  AudioManager* audio = AudioManager::Instance();
  audio->playEffectMusic = audio->playBGMusic = audio->playVibrate = true;
  audio->audioSource.clear();
  audio->ClearEffectsPlayed();
  // The mode is shared by all instances, so replacing the SDK below would not undo a mode chosen
  // in the last run.
  SimulatedAdSdk::SetMode(SimulatedAdSdk::Mode::READY);
  // Made only by start-up, so that the SDK starts at its place in the order.
  if (AdsManager::Exists()) {
    AdsManager* ads = AdsManager::Instance();
    // The old handlers go before the new SDK comes in, so that its events cannot reach objects of
    // the previous run.
    ads->OnRewardedAdCompleted = {};
    ads->OnRewardedAdClosed = {};
    ads->OnRewardedAdShowFailed = {};
    ads->rewardedAdUnitId.clear();
    ads->UseSdk(std::make_unique<SimulatedAdSdk>());
  }
  NativeManager::Desktop().Reset();
}

}  // namespace services
