#include "rounds/GameAfterRvAd.h"

#include "rounds/PanelSupport.h"

namespace rounds {

void GameAfterRvAd::ClickGetCoins() {
  panel::HideSelf(this);
}

}  // namespace rounds
