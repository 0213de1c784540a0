/*
 * Both buttons play the click sound, hide the prompt and log their own event; ClickRateUs calls
 * the RateUs service before any of that.
 */
#include "rounds/GameRateUsPanel.h"

#include "rounds/PanelServices.h"
#include "rounds/PanelSupport.h"

namespace rounds {

void GameRateUsPanel::ClickRateUs() {
  PanelServices::Get().RateUs();
  panel::ButtonSound();
  frame::ui::HideSelf(this);
  panel::LogEvent("ClickRateRatePanel");
}

void GameRateUsPanel::ClickClose() {
  panel::ButtonSound();
  frame::ui::HideSelf(this);
  panel::LogEvent("ClickCloseRatePanel");
}

}  // namespace rounds
