#pragma once
#include "engine/Component.h"
#include "engine/Drawables.h"
#include "engine/Ref.h"

namespace rounds {

// The countdown number of the continue offer: 10, 9, ... 0, one step per tick of its animation.
class GameRewardAdCountDown : public engine::Component {
  QB_COMPONENT(GameRewardAdCountDown)
 public:
  static constexpr int kStartNumber = 10;
  engine::Ref<engine::Text> txt_TimeCountDown;  // the text on this object
  int countDownNumber = kStartNumber;

  void UpdateTimeCountDown();

  void Awake() override;
  void OnEnable() override { countDownNumber = kStartNumber; }
};

// The animation that drives the countdown number: one tick as the offer appears and one per
// second of visible countdown after it, each with a small pulse. It holds while a video plays,
// like the ring.
class CountDownTicker : public engine::Component {
  QB_COMPONENT(CountDownTicker)
 public:
  float interval = 1.0f;
  int ticks = GameRewardAdCountDown::kStartNumber + 1;  // 10 down to 0

  void OnEnable() override;
  void Update(float dt) override;
  void LoadFields(const nlohmann::json& fields, engine::LayoutContext& ctx) override;

 private:
  void Tick();
  float mElapsed = 0;
  int mDone = 0;
  bool mFirstFrame = true;
};

}  // namespace rounds
