#pragma once
#include <functional>
#include <string>

#include "board/RoundPanels.h"
#include "engine/GameObject.h"
#include "engine/Ref.h"
#include "frame/BasePanel.h"
#include "frame/SceneRefs.h"

namespace rounds {

// The message box (pnl_CommonMsg on the game screen, and the start screen's): a title, a
// message and an OK button whose action is the caller's.
class CommonMsgPanel : public frame::BasePanel, public board::ICommonMsgPanel {
  QB_COMPONENT(CommonMsgPanel)
 public:
  using GameObjectRef = engine::Ref<engine::GameObject>;
  CommonMsgPanel();

  GameObjectRef TextTitle, TextContent;
  // Run by OK; the shared no-op until the first initialisation, which may set null.
  std::function<void()> mOKAction;

  // Content first, then the title.
  void InitCommonMsgPanel(const std::string& content, const std::string& title,
                          std::function<void()> okAction);
  void ConfirmCallback();

  void Init(const std::string& content, const std::string& title, std::function<void()> callback) override {
    InitCommonMsgPanel(content, title, std::move(callback));
  }
  void Awake() override;
  void OnEnable() override;
  void LoadFields(const nlohmann::json& fields, engine::LayoutContext& ctx) override;
  // The scene references by name: the layout sets them, or Awake finds them below the panel.
  static const frame::SceneRef<CommonMsgPanel> kSceneRefs[];

  static const std::function<void()>& NoAction();
  // Breaks a message into lines of at most maxChars bytes, at spaces, and inside a long word after a '/'.
  // A text that already holds line breaks is kept as it is.
  static std::string WrapToLines(const std::string& text, size_t maxChars);
  // The font's mean glyph width as a share of its size: enough for the wider letters of a line.
  static constexpr float kCharWidth = 0.56f;

 private:
  // The scene the box came from, once it has been lifted over the kept panels; it goes with it.
  GameObjectRef mHomeScene;
  bool mHasHomeScene = false;
  bool mWatchingScenes = false;
};

}  // namespace rounds
