#include "rounds/CommonMsgPanel.h"

#include "engine/Engine.h"
#include "frame/GameContext.h"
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

std::string CommonMsgPanel::WrapToLines(const std::string& text, size_t maxChars) {
  if (maxChars < 8 || text.find('\n') != std::string::npos) return text;
  std::string out, line;
  auto flush = [&] {
    if (!out.empty()) out += '\n';
    out += line;
    line.clear();
  };
  size_t i = 0;
  while (i < text.size()) {
    size_t end = text.find(' ', i);
    if (end == std::string::npos) end = text.size();
    std::string word = text.substr(i, end - i);
    i = end + 1;
    // A word longer than a line (a file path) breaks after a '/' where it can, else anywhere.
    while (word.size() > maxChars) {
      if (!line.empty()) flush();
      size_t cut = word.rfind('/', maxChars - 1);
      cut = (cut == std::string::npos || cut == 0) ? maxChars : cut + 1;
      while (cut < word.size() && (static_cast<unsigned char>(word[cut]) & 0xC0) == 0x80)
        --cut;  // whole UTF-8
      line = word.substr(0, cut);
      flush();
      word = word.substr(cut);
    }
    if (!line.empty() && line.size() + 1 + word.size() > maxChars) flush();
    if (!line.empty()) line += ' ';
    line += word;
  }
  if (!line.empty()) flush();
  return out;
}

const frame::SceneRef<CommonMsgPanel> CommonMsgPanel::kSceneRefs[] = {
    {"TextTitle", &CommonMsgPanel::TextTitle},
    {"TextContent", &CommonMsgPanel::TextContent},
};

void CommonMsgPanel::LoadFields(const nlohmann::json& fields, engine::LayoutContext& ctx) {
  frame::LoadSceneRefs(kSceneRefs, *this, fields, ctx);
}

void CommonMsgPanel::Awake() {
  BasePanel::Awake();
  frame::ResolveSceneRefs(kSceneRefs, *this, gameObject());
}

void CommonMsgPanel::OnEnable() {
  frame::UIFacade* facade = frame::GameContext::Facade();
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
  frame::ResolveSceneRefs(kSceneRefs, *this, gameObject());
  frame::ui::SetText(TextTitle, title);
  // Long messages (a file's path) are broken into lines that fit the box.
  std::string shown = content;
  if (engine::GameObject* box = TextContent.get())
    if (auto* t = box->GetComponent<engine::Text>(); t && t->fontSize > 0 && box->size.x > 0)
      shown = WrapToLines(content, static_cast<size_t>(box->size.x / (t->fontSize * kCharWidth)));
  frame::ui::SetText(TextContent, shown);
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
  frame::ui::HideSelf(this);
}

}  // namespace rounds
