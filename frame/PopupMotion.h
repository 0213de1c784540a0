#pragma once
#include "engine/Component.h"
#include "engine/Tween.h"
#include "frame/AnimationParam.h"

namespace frame {

// A popup's entrance (grows from a little smaller and fades in) and exit (shrinks a little and
// fades out). Only the drawing moves: the popup is active, listed and tappable from its first
// frame and out of the tree the moment it closes, so the round flow and its dumps stay as they
// are. A popup that opens while another one is still coming in waits for it, so two popups of
// one moment arrive one after the other.
class PopupMotion : public engine::Component {
  QB_COMPONENT(PopupMotion)
 public:
  AnimationParam open{engine::Ease::OutCubic, 0.2f};
  AnimationParam close{engine::Ease::InQuad, 0.12f};
  float openFromScale = 0.86f;
  float closeToScale = 0.94f;
  bool scales = true;  // false: fade only, and never waits (the mask behind the popups)

  void OnEnable() override;
  void OnDisable() override;
  void LoadFields(const nlohmann::json& fields, engine::LayoutContext& ctx) override;

  // When the entrance now under way ends, in engine time; a test may clear it.
  static double queueEnd;

 private:
  engine::TweenHandle mTween;
  double mQueuedUntil = -1;
};

}  // namespace frame
