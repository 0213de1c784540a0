#pragma once
#include <functional>
#include <string>

#include "engine/Component.h"
#include "engine/Ref.h"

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

  void ShowCommonMessagePanel(const std::string& title, const std::string& content,
                              std::function<void()> callback);
  void HideCommonMessagePanel();
};

}  // namespace rounds
