#include "rounds/CommonMsgPanel.h"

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
