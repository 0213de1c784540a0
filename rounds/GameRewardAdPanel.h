#pragma once
#include <vector>

#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Ref.h"
#include "engine/Subject.h"
#include "frame/SceneRefs.h"

namespace rounds {

// The continue offer (pnl_RewardAd): a ten-second countdown ring, the lives left, the score or
// the crown, and the choice between a rewarded video and giving up.
class GameRewardAdPanel : public engine::Component {
  QB_COMPONENT(GameRewardAdPanel)
 public:
  using GameObjectRef = engine::Ref<engine::GameObject>;
  static constexpr float kCountDownSeconds = 10.0f;

  GameObjectRef img_Life1, img_Life2;
  GameObjectRef img_RoundCountDown;  // filled image
  GameObjectRef txt_Score, pnl_Score;
  GameObjectRef img_Crown;

  float curTime = 0;           // seconds of the countdown elapsed
  bool isShowingRvAd = false;  // a video was asked for and has not finished, failed or closed

  void initGameRewardAdPanel();
  void ClickGoOnPlaying();
  void ClickGameOver();
  void OnRvAdShowFailed();
  void OnRvAdCompleted();
  void OnRvAdClosed();

  void Awake() override;
  void OnEnable() override;
  void Update(float dt) override;
  void OnDestroy() override;
  void LoadFields(const nlohmann::json& fields, engine::LayoutContext& ctx) override;
  // The scene references by name: the layout sets them, or Awake finds them below the panel.
  static const frame::SceneRef<GameRewardAdPanel> kSceneRefs[];

 private:
  // The video's notifications this panel listens to, left again when it goes.
  std::vector<engine::Subscription> mAdSubs;
};

}  // namespace rounds
