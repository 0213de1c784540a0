#pragma once
#include "engine/Drawables.h"
#include "engine/Ref.h"
#include "frame/BasePanel.h"

namespace frame {

// The loading screen. Three seconds after it is made it sends the player on: to the board when
// a round is to be resumed or the tutorial is pending, else to the start screen.
class LoadingPanel : public BasePanel {
  QB_COMPONENT(LoadingPanel)
 public:
  void Awake() override;
  void Update(float dt) override;
  void LoadFields(const nlohmann::json& fields, engine::LayoutContext& ctx) override;
  void LoadNextScene();

  // Optional bar that fills over the wait.
  engine::Ref<engine::Image> img_Progress;

  static constexpr float kDelay = 3.0f;

 private:
  float mElapsed = 0;
};

}  // namespace frame
