#pragma once
#include <functional>

#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Ref.h"

namespace frame {

// What Escape and the Back key do while this panel is the top one that says (BackKeyRule finds
// it). Every panel carries one in its layout, so a new panel states its back control where its
// buttons are bound:
//   {"type": "BackKey", "button": "@pnl_X/btn_ClickClose"}  its close or back button is pressed
//   {"type": "BackKey", "nothing": true}   its ways out are choices: the key is kept and ignored
//   {"type": "BackKey", "home": true}      the home screen: ignored, and left to the host (a page
//                                          may leave on it)
//   {"type": "BackKey", "through": true}   not in the way (a hint bubble): what lies under answers
class BackKey : public engine::Component {
  QB_COMPONENT(BackKey)
 public:
  enum class Kind { Press, Nothing, Home, Through };
  Kind kind = Kind::Nothing;
  engine::Ref<engine::GameObject> button;
  // A pressing declaration that only holds at times (the pause button while the round runs);
  // outside them the key is kept and does nothing.
  std::function<bool()> onlyWhile;

  void LoadFields(const nlohmann::json& fields, engine::LayoutContext& ctx) override;
};

}  // namespace frame
