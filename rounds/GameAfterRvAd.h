#pragma once
#include "engine/Component.h"

namespace rounds {

// The panel after a rewarded video (pnl_AfterRvAd); nothing in the game opens it by itself.
class GameAfterRvAd : public engine::Component {
  QB_COMPONENT(GameAfterRvAd)
 public:
  void ClickGetCoins();
};

}  // namespace rounds
