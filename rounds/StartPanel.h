#pragma once
#include "engine/Drawables.h"
#include "engine/Ref.h"
#include "frame/BasePanel.h"

namespace player {
class PlayerManager;
}

namespace rounds {

// The home screen between rounds: the start number of classic rounds, start (with or without
// the tutorial), the effect and vibration switches, support mail, rating and the calendar.
class StartPanel : public frame::BasePanel {
  QB_COMPONENT(StartPanel)
 public:
  engine::Ref<engine::Toggle> tog_Number5, tog_Number10, tog_Number15;
  engine::Ref<engine::GameObject> img_Number5_Select, img_Number10_Select, img_Number15_Select;
  engine::Ref<engine::Image> btn_Effect, btn_Vibrate;
  engine::Ref<engine::GameObject> ButtonRate;
  engine::Ref<engine::GameObject> pnl_BestScore, txt_BestScore;  // hidden until there is a best

  void InitPanel() override;
  void CheckNeedShowDailyChallengeGuidePanel();
  // Act only when their own toggle has just been switched on.
  void ClickNumber5();
  void ClickNumber10();
  void ClickNumber15();
  void StartGame();
  void StartGameWithNewUserGuide();
  void OpenOrCloseEffect();
  void RefreshEffectBtn();
  void OpenOrCloseVibrate();
  void RefreshVibrateBtn();
  void SendEmail();
  void OnRate();
  void OpenDailyChallenge();

  void LoadFields(const nlohmann::json& fields, engine::LayoutContext& ctx) override;

  static constexpr const char* kEffectOn = "StartPanel/Effect";
  static constexpr const char* kEffectOff = "StartPanel/EffectStop";
  static constexpr const char* kVibrateOn = "StartPanel/shake";
  static constexpr const char* kVibrateOff = "StartPanel/shakeStop";

 private:
  void ClickNumber(int number);
  void ShowMark(int number);
  engine::Toggle* ToggleOf(int number) const;
  void SyncToggles(int number);
  void PlayButtonSound();
};

}  // namespace rounds
