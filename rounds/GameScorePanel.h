#pragma once
#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Ref.h"
#include "frame/SceneRefs.h"

namespace engine {
class Toggle;
}

namespace rounds {

// The score panel after a classic round (pnl_Score, and the new-best pnl_NewScore): the round's
// numbers, the start number of the next round, retry, home, the calendar, mail, share and rate.
class GameScorePanel : public engine::Component {
  QB_COMPONENT(GameScorePanel)
 public:
  using GameObjectRef = engine::Ref<engine::GameObject>;

  GameObjectRef tog_Number5, tog_Number10, tog_Number15;
  GameObjectRef img_Number5_Select, img_Number10_Select, img_Number15_Select;
  GameObjectRef txt_Diamond, txt_Score, txt_TwentyCount, txt_BestScore;
  GameObjectRef ButtonRate;

  void initGameScorePanel();
  void ClickNumber5();
  void ClickNumber10();
  void ClickNumber15();
  void ClickDoubleDiamond() {}
  void ClickRetry();
  void ClickDailyChallenge();
  void ClickBackHome();
  void ClickEmail();
  void ClickShare();
  void OnRate();

  void Awake() override;
  void OnEnable() override;
  void LoadFields(const nlohmann::json& fields, engine::LayoutContext& ctx) override;
  // The scene references by name: the layout sets them, or Awake finds them below the panel.
  static const frame::SceneRef<GameScorePanel> kSceneRefs[];

 private:
  engine::Toggle* ToggleOf(int number) const;
  void ClickNumber(int number, const char* event);
  void ShowSelectMark(int number);
  // The three toggles act as one group that always keeps one on.
  void KeepOneToggleOn(int number, bool on);
};

}  // namespace rounds
