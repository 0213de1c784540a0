#pragma once
#include <string>

#include "board/RoundPanels.h"
#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Ref.h"
#include "frame/SceneRefs.h"

namespace player {
class PlayerManager;
}

namespace rounds {

// The title bar of a challenge round: the target number and count, the count reached and, for a
// time-limited target, the minutes of the limit and the seconds left.
class DailyChallengeTitlePanel : public engine::Component, public board::IDailyChallengeTitlePanel {
  QB_COMPONENT(DailyChallengeTitlePanel)
 public:
  using GameObjectRef = engine::Ref<engine::GameObject>;

  GameObjectRef img_TargetNumber, img_CurTargetNumber;
  GameObjectRef txt_TargetNumber, txt_CurTargetNumber, txt_ClockTime, txt_TimeCountDown;
  GameObjectRef pnl_Target, pnl_TargetTime;
  player::PlayerManager* playerManager = nullptr;  // the root's, taken when the bar is created

  void UpdateTitleData() override;
  void UpdateCurTargetNumber() override;
  void UpdateCurTimeLeft(float leftTime) override;

  void Awake() override;
  void LoadFields(const nlohmann::json& fields, engine::LayoutContext& ctx) override;
  // The scene references by name: the layout sets them, or Awake finds them below the panel.
  static const frame::SceneRef<DailyChallengeTitlePanel> kSceneRefs[];

  // Seconds with exactly two decimals ("89.98").
  static std::string FormatTimeLeft(float leftTime);
  // The shortest decimal text that reads back as the same float ("90", "90.5").
  static std::string FormatPlain(float value);

 private:
  player::PlayerManager* Manager();
  void ResolveRefs();
};

}  // namespace rounds
