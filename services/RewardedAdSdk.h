#pragma once
#include <string>

#include "engine/Subject.h"

namespace services {

struct SdkConfiguration {
  bool isSuccessfullyInitialized = true;
};
struct AdInfo {
  std::string adUnitId;
};
struct AdErrorInfo {
  std::string adUnitId;
  int code = 0;
  std::string message;
};
struct AdReward {
  std::string adUnitId;
  std::string label;
  int amount = 0;
};

// The ad-mediation SDK as the game uses it: a key, an initialisation, and rewarded videos that
// are loaded, tested and shown. Every notification arrives on the main loop.
class RewardedAdSdk {
 public:
  virtual ~RewardedAdSdk() = default;
  virtual void SetSdkKey(const std::string& key) = 0;
  virtual void InitializeSdk() = 0;
  virtual void LoadRewardedAd(const std::string& adUnitId) = 0;
  virtual bool IsRewardedAdReady(const std::string& adUnitId) = 0;
  virtual void ShowRewardedAd(const std::string& adUnitId) = 0;

  engine::Subject<SdkConfiguration> OnSdkInitializedEvent;
  engine::Subject<AdInfo> OnRewardedAdLoadedEvent;
  engine::Subject<AdErrorInfo> OnRewardedAdLoadFailedEvent;
  engine::Subject<AdErrorInfo> OnRewardedAdDisplayFailedEvent;
  engine::Subject<AdInfo> OnRewardedAdDisplayedEvent;
  engine::Subject<AdInfo> OnRewardedAdClickedEvent;
  engine::Subject<AdInfo> OnRewardedAdHiddenEvent;
  engine::Subject<AdReward> OnRewardedAdReceivedRewardEvent;
};

}  // namespace services
