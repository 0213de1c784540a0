#include "rounds/DebugPanelOpener.h"

#include <cstdlib>
#include <cstring>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Resources.h"

namespace rounds {

namespace {
int sOverride = -1;
}

bool DebugPanelOpener::DevelopmentRun() {
  if (sOverride >= 0) return sOverride == 1;
  const char* v = std::getenv("QUORBIT_DEBUG");
  return v && std::strcmp(v, "1") == 0;
}

void DebugPanelOpener::SetDevelopmentRunForTests(int on) {
  sOverride = on;
}

void DebugPanelOpener::Awake() {
  if (!DevelopmentRun()) gameObject()->SetActive(false);
}

void DebugPanelOpener::ShowDebugPanel() {
  engine::GameObject* panel = pnl_Debug.get();
  if (!panel) {
    engine::Engine& eng = engine::Engine::Current();
    auto prefab = eng.resources.LoadPrefab(kPrefab);
    if (!prefab) {
      engine::Log::Error(std::string("DebugPanelOpener: no layout ") + kPrefab);
      return;
    }
    panel = eng.Instantiate(*prefab, gameObject()->parent());
    if (!panel) return;
    pnl_Debug = panel->SelfRef();
  }
  panel->SetActive(true);
  panel->SetAsLastSibling();
}

}  // namespace rounds
