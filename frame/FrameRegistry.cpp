#include "frame/FrameRegistry.h"

#include "engine/Layout.h"
#include "frame/CanvasDontDestoryOnLoad.h"
#include "frame/CanvasViewportAdjuster.h"
#include "frame/FullScreenFill.h"
#include "frame/GameManager.h"
#include "frame/LoadingPanel.h"
#include "frame/MergeGamePanel.h"
#include "frame/PanelAdapterBase.h"
#include "rounds/StartPanel.h"
#include "rounds/StartSceneEventReceiver.h"

namespace frame {

namespace {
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
  ComponentRegistry::Register<FullScreenFill>();
  ComponentRegistry::Register<LoadingPanel>();
  ComponentRegistry::Register<MergeGamePanel>();
  ComponentRegistry::Register<rounds::StartPanel>();
  ComponentRegistry::Register<rounds::StartSceneEventReceiver>();

  Bind("LoadNextScene", &MergeGamePanel::LoadNextScene);
  Bind("GameShare", &GameManager::GameShare);

  using rounds::StartPanel;
  Bind("ClickNumber5", &StartPanel::ClickNumber5);
  Bind("ClickNumber10", &StartPanel::ClickNumber10);
  Bind("ClickNumber15", &StartPanel::ClickNumber15);
  Bind("StartGame", &StartPanel::StartGame);
  Bind("StartGameWithNewUserGuide", &StartPanel::StartGameWithNewUserGuide);
  Bind("OpenOrCloseEffect", &StartPanel::OpenOrCloseEffect);
  Bind("OpenOrCloseVibrate", &StartPanel::OpenOrCloseVibrate);
  Bind("SendEmail", &StartPanel::SendEmail);
  Bind("OnRate", &StartPanel::OnRate);
  Bind("OpenDailyChallenge", &StartPanel::OpenDailyChallenge);
}

}  // namespace frame
