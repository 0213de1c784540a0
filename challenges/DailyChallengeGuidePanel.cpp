/*
 * Logs the first showing of the challenge guide, and hides the guide on either button; the go
 * button opens the calendar panel before that.
 */
#include "challenges/DailyChallengeGuidePanel.h"

#include "challenges/ScreenSupport.h"
#include "frame/GameContext.h"
#include "frame/LogManager.h"
#include "frame/StringManager.h"
#include "frame/UIFacade.h"
#include "player/PlayerManager.h"

namespace challenges {

void DailyChallengeGuidePanel::Start() {
  player::PlayerManager* pm = frame::GameContext::Players();
  // The flag in the player data is cleared before logging, so later showings leave no event.
  // Without a player manager nothing is logged and the flag stays.
  if (!pm || !pm->GetPlayerData()->isFirstShowChallengeGuide) return;
  pm->GetPlayerData()->isFirstShowChallengeGuide = false;
  frame::LogManager::LogCommonEvent("FirstShowChallengeGuide", "", 0);
}

void DailyChallengeGuidePanel::ClickGoBtn() {
  screen::PlayButtonSound();
  if (frame::UIFacade* f = frame::GameContext::Facade())
    f->ShowPanelInDict(frame::StringManager::DailyChallengePanel);
  gameObject()->SetActive(false);
}

void DailyChallengeGuidePanel::ClickCloseBtn() {
  screen::PlayButtonSound();
  gameObject()->SetActive(false);
}

}  // namespace challenges
