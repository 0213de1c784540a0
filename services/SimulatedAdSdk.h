#pragma once
#include <memory>
#include <string>

#include "engine/Ref.h"
#include "services/RewardedAdSdk.h"

namespace engine {
class GameObject;
class Text;
}  // namespace engine

namespace services {

// A desktop rewarded-video SDK: it initialises a moment after start, loads in about a second and
// "plays" a video as a full-screen overlay with a countdown. Its behaviour is switched at run
// time (the driver's `ads MODE`), for every instance at once.
class SimulatedAdSdk : public RewardedAdSdk {
 public:
  enum class Mode { READY, NO_FILL, FAIL_SHOW, CLOSE_EARLY };
  static void SetMode(Mode m);
  static Mode GetMode();
  // "ready", "no-fill", "fail-show", "close-early".
  static bool ParseMode(const std::string& text, Mode& out);
  static const char* ModeName(Mode m);

  // Seconds of frame time.
  struct Timing {
    float init = 0.5f;
    float load = 1.0f;
    int countdown = 3;             // whole seconds shown on the overlay
    float closeEarlyAfter = 1.0f;  // close-early: the player closes the video after this long
    float failShow = 0.1f;         // fail-show: the display failure is reported after this long
  };

  SimulatedAdSdk();
  explicit SimulatedAdSdk(Timing t);
  ~SimulatedAdSdk() override;

  void SetSdkKey(const std::string& key) override { mKey = key; }
  void InitializeSdk() override;
  void LoadRewardedAd(const std::string& adUnitId) override;
  bool IsRewardedAdReady(const std::string& adUnitId) override;
  void ShowRewardedAd(const std::string& adUnitId) override;

  bool IsInitialized() const { return mInitialized; }
  bool IsLoading() const { return mLoading; }
  bool IsShowing() const { return mShowing; }
  int LoadRequests() const { return mLoadRequests; }
  bool HasKey() const { return !mKey.empty(); }
  engine::GameObject* Overlay() const { return mOverlay.get(); }

  static constexpr const char* kOverlayName = "RewardedVideoOverlay";

 private:
  void FinishInit();
  void FinishLoad();
  void Tick();
  void Close(bool rewarded);
  void ReportDisplayFailed();
  void BuildOverlay();
  void DestroyOverlay();
  void ShowCount();

  Timing mTiming;
  std::string mKey;
  bool mInitStarted = false;
  bool mInitialized = false;
  bool mLoading = false;
  bool mReady = false;
  bool mShowing = false;
  int mLoadRequests = 0;
  int mLeft = 0;             // seconds left on the overlay
  std::string mLoadingUnit;  // unit of the load in flight, then of the ready video
  std::string mShowingUnit;
  engine::Ref<engine::GameObject> mOverlay;
  engine::Ref<engine::Text> mCountText;
  // Timers hold this weakly, so one that fires after the SDK is gone does nothing.
  std::shared_ptr<int> mAlive = std::make_shared<int>(0);
};

}  // namespace services
