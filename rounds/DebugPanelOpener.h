#pragma once
#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Ref.h"

namespace rounds {

// Puts a small button that opens the debug panel on the screen it belongs to, in development
// runs only (the environment variable QUORBIT_DEBUG set to 1). Button and panel live under the
// kept canvas, where they draw above the screen's panels, and go with the screen.
class DebugPanelOpener : public engine::Component {
  QB_COMPONENT(DebugPanelOpener)
 public:
  static constexpr const char* kButtonPrefab = "Prefab/UI/DebugPanelButton";
  static constexpr const char* kPanelPrefab = "Prefab/UI/GameDebugPanel";

  engine::Ref<engine::GameObject> btn_ShowDebugPanel, pnl_Debug;

  void ShowDebugPanel();
  void Awake() override;
  void OnDestroy() override;

  static bool DevelopmentRun();
  // Tests switch development runs on and off without the environment.
  static void SetDevelopmentRunForTests(int on);  // -1 = read the environment

 private:
  engine::GameObject* Host() const;
  engine::GameObject* Make(const char* prefab);
};

}  // namespace rounds
