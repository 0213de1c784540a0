#pragma once
#include <functional>
#include <string>

#include "engine/Component.h"
#include "engine/Ref.h"
#include "frame/SceneRefs.h"

namespace rounds {

// Shows the start screen's message box when the common-message event arrives.
class StartSceneEventReceiver : public engine::Component {
  QB_COMPONENT(StartSceneEventReceiver)
 public:
  // The object carrying the screen's message panel.
  engine::Ref<engine::GameObject> CommonMsgPanel;

  void Awake() override;
  void OnDestroy() override;
  void LoadFields(const nlohmann::json& fields, engine::LayoutContext& ctx) override;
  // Its scene references; the message panel is a popup `dump scene` lists.
  static const frame::SceneRef<StartSceneEventReceiver> kSceneRefs[];

  void ShowCommonMessagePanel(const std::string& title, const std::string& content,
                              std::function<void()> callback);
  void HideCommonMessagePanel();
};

inline const frame::SceneRef<StartSceneEventReceiver> StartSceneEventReceiver::kSceneRefs[] = {
    {"CommonMsgPanel", &StartSceneEventReceiver::CommonMsgPanel, frame::SceneRefRole::Popup},
};

}  // namespace rounds
