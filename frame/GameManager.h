#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Ref.h"

namespace engine {
class SaveStore;
}
namespace player {
class PlayerManager;
}
namespace services {
class NativeManager;
}

namespace frame {

class UIManger;

// The application root, placed once in scene 0. Its Awake runs the start-up sequence (the frame's
// steps here, the rest from the start-up root's hooks, see FrameHooks.h); it then
// lives for the whole process, owns the player manager, the UI manager and the native bridge,
// reacts to pause, focus and quit, shows the loading mask on request and runs the share routine.
class GameManager : public engine::Component {
  QB_COMPONENT(GameManager)
 public:
  GameManager();
  ~GameManager() override;

  // The root; null before start-up and after its object is gone.
  static GameManager* Instance() { return sInstance.get(); }

  // Made by the start-up root (app/); shared so the frame needs only their names.
  std::shared_ptr<player::PlayerManager> playerManager;
  std::unique_ptr<UIManger> uiManager;
  std::shared_ptr<services::NativeManager> nativeManager;
  bool initPlayerManager = false;
  bool isProcessing = false;
  bool isFocus = false;
  // Empty in the scene = the build setting.
  std::string rewardedAdUnitId;
  std::string crashReporterAppId;

  void GameShare();
  void InitEvents();
  // Starts the timed hide: the loading mask goes 20 s later.
  void HideLoadingMask();
  void ShareScreenshot();

  void Awake() override;
  void Start() override;
  // Shows the messages for the player that wait for a screen (see UIManager::ShowWhenPossible).
  void Update(float dt) override;
  void OnDestroy() override;
  void OnApplicationPause(bool paused) override;
  void OnApplicationFocus(bool focus) override;
  void OnApplicationQuit() override;
  void LoadFields(const nlohmann::json& fields, engine::LayoutContext& ctx) override;

  // Development aid (`--scene N`): start-up enters the state of scene 1 or 2 directly, without
  // the loading screen and the mask. 0 or less = the loading screen. Set before scene 0 loads.
  static void SetStartSceneOverride(int scene) { sStartSceneOverride = scene; }
  static int StartSceneOverride() { return sStartSceneOverride; }

  // The start-up steps in the order they ran.
  const std::vector<std::string>& StartupSteps() const { return mStartupSteps; }
  void Step(const char* name) { mStartupSteps.push_back(name); }

  static constexpr float kLoadingMaskTimeout = 20.0f;
  static constexpr float kShareDelay = 0.3f;
  static constexpr float kShareReturnDelay = 1.0f;
  static constexpr const char* kNoticeTitle = "Tips";
  static constexpr const char* kCannotSaveText =
      "Your progress cannot be saved right now. The game keeps trying; check the free space on the device.";

 private:
  void OpenSaveStore();
  // Tells the player, once, of a save file that was set aside and of saves that fail.
  void WatchSaveStore();

  static inline engine::Ref<GameManager> sInstance;
  static inline int sStartSceneOverride = 0;
  std::vector<std::string> mStartupSteps;
  // Used only when the app gave the engine no store (tests, tools).
  std::unique_ptr<engine::SaveStore> mOwnStore;
  bool mFocusReported = false;
};

}  // namespace frame
