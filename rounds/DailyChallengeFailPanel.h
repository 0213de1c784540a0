#pragma once
#include "board/RoundPanels.h"
#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Ref.h"
#include "frame/SceneRefs.h"

namespace rounds {

// The panel of a lost challenge (dailyChallengeFailPanel): the biggest block reached, a retry of
// the same target, or back to the calendar.
class DailyChallengeFailPanel : public engine::Component, public board::IDailyChallengeFailPanel {
  QB_COMPONENT(DailyChallengeFailPanel)
 public:
  engine::Ref<engine::GameObject> img_Number;

  void InitNumberImage(int curMaxNumber) override;
  void ClickRetryBtn();
  void ClickCloseBtn();

  void Awake() override;
  void LoadFields(const nlohmann::json& fields, engine::LayoutContext& ctx) override;
  // The scene references by name: the layout sets them, or Awake finds them below the panel.
  static const frame::SceneRef<DailyChallengeFailPanel> kSceneRefs[];
};

}  // namespace rounds
