#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/Drawables.h"
#include "engine/GameObject.h"
#include "engine/Ref.h"
#include "engine/Tween.h"
#include "frame/IBasePanel.h"
#include "frame/IBaseSceneState.h"

namespace player {
class PlayerManager;
}

namespace frame {

class GameManager;
class UIManger;

// Scene transitions behind a black mask (2 s in, switch, 2 s out), the panel dictionary of the
// current scene state, the loading mask, and a few pass-throughs to the audio manager.
class UIFacade {
 public:
  explicit UIFacade(UIManger* uiManager);
  UIFacade(const UIFacade&) = delete;
  UIFacade& operator=(const UIFacade&) = delete;

  struct PanelEntry {
    std::string name;
    engine::Ref<engine::Component> component;
    IBasePanel* panel = nullptr;
  };

  UIManger* mUIManager;
  engine::Ref<GameManager> gameManager;
  player::PlayerManager* mPlayerManager = nullptr;
  std::vector<PanelEntry> currentScenePanelDict;
  engine::Ref<engine::GameObject> mask;
  engine::Ref<engine::GameObject> loadingMask;
  engine::Ref<engine::Image> maskImage;
  engine::Ref<engine::GameObject> canvasTransform;
  std::shared_ptr<IBaseSceneState> currentSceneState;
  std::shared_ptr<IBaseSceneState> lastSceneState;
  bool isSceneChanging = false;

  // Dropped, not queued, while a transition runs.
  void ChangeSceneState(std::shared_ptr<IBaseSceneState> baseSceneState);
  template <class State>
  void ChangeSceneState() {
    ChangeSceneState(std::make_shared<State>(this));
  }

  void AddPanelToDict(const std::string& uiPanelName);
  engine::GameObject* ShowPanelInDict(const std::string& uiPanelName);
  void HidePanelInDict(const std::string& uiPanelName);
  void InitDict();
  void ClearDict();

  void ShowLoadingMask();
  void HideLoadingMask();
  void ShowMask();
  void HideMask();
  void ExitSceneComplete();
  void ChangeSceneStateFinish();

  // A popup of the current screen goes under the canvas over every panel, and stays under the
  // transition and loading masks.
  void PlaceOverPanels(engine::GameObject* popup);

  // An instance of a UI piece under the canvas at local position zero and scale one.
  engine::GameObject* CreateUIAndSetUIPosition(const std::string& uiName);

  void PlayButtonAudioClip();
  void CloseOrOpenBGMusic();
  void CloseOrOpenEffectMusic();
  bool IsEffectOpen() const;
  void OpenOrCloseVibrate();
  bool IsVibrateOpen() const;

  // The panel component of the current state under the name, or null.
  IBasePanel* GetPanel(const std::string& uiPanelName) const;
  // What the loading screen decides on: a round to resume or the tutorial to play.
  bool NeedsGameScene() const;

  // Places a child among its siblings (0 = drawn first); past the end means last.
  static void SetSiblingIndex(engine::GameObject* go, int index);

  static constexpr int kMaskSiblingIndex = 10;
  static constexpr int kLoadingMaskSiblingIndex = 11;
  static constexpr float kFadeSeconds = 2.0f;
  static constexpr const char* kNoPanelComponent = "获取面板上的IBasePanel脚本失败";

 private:
  engine::TweenHandle FadeMaskTo(float alpha);
};

}  // namespace frame
