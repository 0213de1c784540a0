#include "rounds/CommonMsgPanel.h"

#include "engine/Engine.h"
#include "frame/GameManager.h"
#include "frame/UIFacade.h"
#include "frame/UIManger.h"
#include "rounds/PanelServices.h"
#include "rounds/PanelSupport.h"

namespace rounds {

const std::function<void()>& CommonMsgPanel::NoAction() {
  static const std::function<void()> none = [] {};
  return none;
}

CommonMsgPanel::CommonMsgPanel() : mOKAction(NoAction()) {}

void CommonMsgPanel::LoadFields(const nlohmann::json& fields, engine::LayoutContext& ctx) {
  ctx.RefObject(fields, "TextTitle", TextTitle);
  ctx.RefObject(fields, "TextContent", TextContent);
}

void CommonMsgPanel::Awake() {
  BasePanel::Awake();
  panel::Resolve(gameObject(), "TextTitle", TextTitle);
  panel::Resolve(gameObject(), "TextContent", TextContent);
}

void CommonMsgPanel::OnEnable() {
  frame::GameManager* root = frame::GameManager::Instance();
  frame::UIFacade* facade = root && root->uiManager ? root->uiManager->mUIFacade.get() : nullptr;
  engine::GameObject* canvas = facade ? facade->canvasTransform.get() : nullptr;
  engine::GameObject* box = gameObject();
  if (!canvas) return;
  // The screens' panels (the calendar) live under the kept canvas, which is drawn over the scene:
  // a box left in the scene would open under them, out of reach.
  if (box->parent() != canvas) {
    engine::GameObject* top = box;
    while (top->parent()) top = top->parent();
    if (!top->dontDestroyOnLoad()) {
      mHomeScene = top->SelfRef();
      mHasHomeScene = true;
    }
  }
  facade->PlaceOverPanels(box);
  if (mWatchingScenes) return;
  mWatchingScenes = true;
  auto self = SelfRef<CommonMsgPanel>();
  engine::Engine::Current()
      .sceneLoaded
      .Subscribe([self](const int&) {
        CommonMsgPanel* p = self.get();
        if (!p || !p->mHasHomeScene || p->mHomeScene.get()) return;
        engine::GameObject* go = p->gameObject();
        if (!go->IsPendingDestroy()) engine::Engine::Current().Destroy(go);
      })
      .AddTo(box);
}

void CommonMsgPanel::InitCommonMsgPanel(const std::string& content, const std::string& title,
                                        std::function<void()> okAction) {
  // Initialised before its first showing, so the references may not be looked up yet.
  panel::Resolve(gameObject(), "TextTitle", TextTitle);
  panel::Resolve(gameObject(), "TextContent", TextContent);
  panel::SetText(TextTitle, title);
  panel::SetText(TextContent, content);
  mOKAction = std::move(okAction);
}

void CommonMsgPanel::ConfirmCallback() {
  PanelServices::Get().PlayButtonAudioClip();
  panel::LogEvent("CommonMessagePanelClickOK", "IAP", 1);
  if (mOKAction) {
    // The action decides what follows; it may close this box or replace its action.
    std::function<void()> action = mOKAction;
    action();
    return;
  }
  panel::HideSelf(this);
}

}  // namespace rounds
