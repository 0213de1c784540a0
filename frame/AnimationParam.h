#pragma once
#include <nlohmann/json.hpp>

#include "engine/Tween.h"

namespace frame {

// The easing and length of one tween, set in a layout:
// {"AnimationCurve": "OutQuad", "Duration": 0.3}.
struct AnimationParam {
  engine::Ease AnimationCurve = engine::Ease::OutQuad;
  float Duration = 0;

  // Reads the fields present; false (and the field left as it was) for a value of the wrong kind
  // or an unknown ease name.
  bool Read(const nlohmann::json& j);
  static bool ParseEase(const std::string& name, engine::Ease& out);
};

}  // namespace frame
