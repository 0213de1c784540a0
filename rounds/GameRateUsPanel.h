#pragma once
#include "engine/Component.h"

namespace rounds {

// The rate prompt (pnl_RateUs), opened above a score panel.
class GameRateUsPanel : public engine::Component {
  QB_COMPONENT(GameRateUsPanel)
 public:
  void ClickRateUs();
  void ClickClose();
};

}  // namespace rounds
