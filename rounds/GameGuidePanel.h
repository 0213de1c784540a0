#pragma once
#include <string>

#include "board/RoundPanels.h"
#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Ref.h"
#include "frame/SceneRefs.h"

namespace rounds {

// The tutorial's panel (pnl_GameGuide): one line of guide text during the steps, and the final
// tip whose button hands the board over to a classic round.
class GameGuidePanel : public engine::Component, public board::IGameGuidePanel {
  QB_COMPONENT(GameGuidePanel)
 public:
  using GameObjectRef = engine::Ref<engine::GameObject>;

  GameObjectRef txt_GuideText, img_LastGuideTip;

  void ShowFirstGuideTip() override;
  void ShowLastGuideTip() override;
  void SetGuideText(const std::string& text) override;

  void Awake() override;
  void LoadFields(const nlohmann::json& fields, engine::LayoutContext& ctx) override;
  // The scene references by name: the layout sets them, or Awake finds them below the panel.
  static const frame::SceneRef<GameGuidePanel> kSceneRefs[];

 private:
  // The text sits inside its bubble; showing or hiding the line shows or hides the bubble too.
  engine::GameObject* GuideLine() const;
};

}  // namespace rounds
