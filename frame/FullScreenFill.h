#pragma once
#include "engine/Component.h"

namespace frame {

// Sizes its object to the whole view, which changes once the tall layout is chosen: "stretch"
// fills it exactly, "cover" keeps the design aspect (the object's size in the layout) and
// overflows the view on one side. Meant for full-screen backgrounds under a centred canvas.
class FullScreenFill : public engine::Component {
  QB_COMPONENT(FullScreenFill)
 public:
  enum class Mode { Stretch, Cover };
  Mode mode = Mode::Cover;

  void Awake() override;
  void OnEnable() override { Fit(); }
  void Update(float dt) override;
  void LoadFields(const nlohmann::json& fields, engine::LayoutContext& ctx) override;

 private:
  void Fit();
  engine::Vec2 mDesign;
  engine::Vec2 mFittedFor{-1, -1};
};

}  // namespace frame
