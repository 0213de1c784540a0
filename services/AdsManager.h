#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/Subject.h"
#include "frame/Singleton.h"
#include "services/AdNotification.h"
#include "services/RewardedAdSdk.h"

namespace services {

// Keeps one rewarded video loaded (retrying 3 s after each failed load), shows it on request and
// turns the SDK's notifications into three for the continue offer.
class AdsManager : public frame::Singleton<AdsManager> {
  friend class frame::Singleton<AdsManager>;

 public:
  ~AdsManager() override;

  std::string rewardedAdUnitId;
  bool isShowAdPausedGame = false;
  bool isMaxAdInited = false;
  AdNotification OnRewardedAdShowFailed;
  AdNotification OnRewardedAdCompleted;
  AdNotification OnRewardedAdClosed;

  void InitAdUnits(const std::string& rewardedUnitId);
  void LoadRewardedAd();
  bool IsRewardedAdReady();
  void ShowRewardedAd();
  bool IsShowAdPausedGame() const { return isShowAdPausedGame; }
  void ResetShowAdPausedGame() { isShowAdPausedGame = false; }

  // Puts another SDK in place of the current one and starts it as at construction (another
  // platform's SDK; a fresh one for each test). The unit id and the subscribers stay.
  void UseSdk(std::unique_ptr<RewardedAdSdk> sdk);
  RewardedAdSdk* Sdk() const { return mSdk.get(); }

  static constexpr float kReloadDelay = 3.0f;
  // Whether start-up has made the instance yet (Instance() would make it).
  static bool Exists() { return sExists; }

 private:
  AdsManager();
  void StartSdk();
  void OnSdkInitialized();

  std::unique_ptr<RewardedAdSdk> mSdk;
  std::vector<engine::Subscription> mSubs;
  // Retry timers hold this weakly: they die with the SDK they were started for.
  std::shared_ptr<int> mAlive;
  static inline bool sExists = false;
};

}  // namespace services
