#include "frame/FrameRegistry.h"

#include "engine/Layout.h"
#include "frame/BackKey.h"
#include "frame/BackKeyRule.h"
#include "frame/CanvasDontDestoryOnLoad.h"
#include "frame/CanvasViewportAdjuster.h"
#include "frame/FullScreenFill.h"
#include "frame/GameManager.h"
#include "frame/LoadingPanel.h"
#include "frame/MergeGamePanel.h"
#include "frame/PanelAdapterBase.h"
#include "frame/PopupMotion.h"

namespace frame {

namespace {
// Wraps a member function without parameters for the registry, dropping the bool that comes with
// the call. The cast is unchecked, so the component passed in must really be a T; registering
// under T's own type name is what ties the two together.
template <class T>
void Bind(const char* method, void (T::*fn)()) {
  engine::ComponentRegistry::RegisterMethod(
      T::kTypeName, method, [fn](engine::Component* c, bool) { (static_cast<T*>(c)->*fn)(); });
}
}  // namespace

void RegisterFrameComponents() {
  using engine::ComponentRegistry;
  ComponentRegistry::Register<GameManager>();
  ComponentRegistry::Register<CanvasDontDestoryOnLoad>();
  ComponentRegistry::Register<CanvasViewportAdjuster>();
  ComponentRegistry::Register<PanelAdapterBase>();
  ComponentRegistry::Register<PopupMotion>();
  ComponentRegistry::Register<FullScreenFill>();
  ComponentRegistry::Register<LoadingPanel>();
  ComponentRegistry::Register<MergeGamePanel>();
  ComponentRegistry::Register<BackKey>();
  ComponentRegistry::Register<BackKeyRule>();

  Bind("LoadNextScene", &MergeGamePanel::LoadNextScene);
  Bind("GameShare", &GameManager::GameShare);
}

}  // namespace frame
