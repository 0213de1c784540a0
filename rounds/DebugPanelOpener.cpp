/*
 * Creates the debug button when its screen wakes in a development run, and the debug panel on the
 * first press. Both are placed under a host outside this component's own object, so it keeps
 * references to them and destroys them itself in OnDestroy.
 */
#include "rounds/DebugPanelOpener.h"

#include <cstdlib>
#include <cstring>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Resources.h"
#include "frame/GameContext.h"
#include "frame/GameManager.h"
#include "frame/UIFacade.h"
#include "frame/UIManger.h"

namespace rounds {

namespace {
// -1 leaves the choice to the environment; otherwise 1 means on and 0 off.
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

engine::GameObject* DebugPanelOpener::Host() const {
  frame::UIFacade* facade = frame::GameContext::Facade();
  if (facade)
    if (engine::GameObject* canvas = facade->canvasTransform.get()) return canvas;
  return gameObject()->parent();
}

engine::GameObject* DebugPanelOpener::Make(const char* prefab) {
  engine::Engine& eng = engine::Engine::Current();
  auto layout = eng.resources.LoadPrefab(prefab);
  if (!layout) {
    engine::Log::Error("DebugPanelOpener: a debug layout is missing");
    return nullptr;
  }
  engine::GameObject* go = eng.Instantiate(*layout, Host());
  if (go) go->SetAsLastSibling();
  return go;
}

void DebugPanelOpener::Awake() {
  if (!DevelopmentRun()) return;
  if (engine::GameObject* b = Make(kButtonPrefab)) btn_ShowDebugPanel = b->SelfRef();
}

void DebugPanelOpener::ShowDebugPanel() {
  engine::GameObject* panel = pnl_Debug.get();
  // Built once and then reused: later presses only show it and raise it above its siblings.
  if (!panel) {
    panel = Make(kPanelPrefab);
    if (!panel) return;
    pnl_Debug = panel->SelfRef();
  }
  panel->SetActive(true);
  panel->SetAsLastSibling();
}

void DebugPanelOpener::OnDestroy() {
  engine::Engine& eng = engine::Engine::Current();
  // Either reference may be empty, as outside development runs, or its object already on its way
  // out; both cases are skipped.
  for (engine::Ref<engine::GameObject>* ref : {&btn_ShowDebugPanel, &pnl_Debug})
    if (engine::GameObject* go = ref->get(); go && !go->IsPendingDestroy()) eng.Destroy(go);
}

}  // namespace rounds
