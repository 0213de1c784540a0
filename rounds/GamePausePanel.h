#pragma once
#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Ref.h"
#include "frame/SceneRefs.h"

namespace rounds {

// The pause panel (pnl_GamePause): resume, retry, home, the sound and vibration switches, share.
class GamePausePanel : public engine::Component {
  QB_COMPONENT(GamePausePanel)
 public:
  using GameObjectRef = engine::Ref<engine::GameObject>;

  GameObjectRef txt_ScoreNumber;
  GameObjectRef btn_Effect, btn_Vibrate;  // images whose sprite shows the switch

  void ClickResume();
  void ClickClose();
  void ClickRetry();
  void ClickBackToStartScene();
  void ClickEffect();
  void ClickVibrate();
  void RefreshEffectBtn();
  void RefreshVibrateBtn();
  void ClickShare();

  void Awake() override;
  void OnEnable() override;
  void LoadFields(const nlohmann::json& fields, engine::LayoutContext& ctx) override;
  // The scene references by name: the layout sets them, or Awake finds them below the panel.
  static const frame::SceneRef<GamePausePanel> kSceneRefs[];

  static constexpr const char* kEffectOn = "StartPanel/Effect";
  static constexpr const char* kEffectOff = "StartPanel/EffectStop";
  static constexpr const char* kVibrateOn = "StartPanel/shake";
  static constexpr const char* kVibrateOff = "StartPanel/shakeStop";

 private:
  void ShowScore();
};

}  // namespace rounds
