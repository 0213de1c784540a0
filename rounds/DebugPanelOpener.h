#pragma once
#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Ref.h"

namespace rounds {

// A small button that opens the debug panel. It stays hidden unless the run is a development
// run (the environment variable QUORBIT_DEBUG set to 1).
class DebugPanelOpener : public engine::Component {
  QB_COMPONENT(DebugPanelOpener)
 public:
  static constexpr const char* kPrefab = "Prefab/UI/GameDebugPanel";

  // The panel, made beside the button on first use.
  engine::Ref<engine::GameObject> pnl_Debug;

  void ShowDebugPanel();
  void Awake() override;

  static bool DevelopmentRun();
  // Tests switch development runs on and off without the environment.
  static void SetDevelopmentRunForTests(int on);  // -1 = read the environment
};

}  // namespace rounds
