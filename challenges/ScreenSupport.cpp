/*
 * Plays the button sound through the current UI facade, and does nothing when there is no facade.
 */
#include "challenges/ScreenSupport.h"

#include "frame/FactoryManager.h"
#include "frame/GameManager.h"
#include "frame/UIFacade.h"
#include "frame/UIManger.h"
#include "player/PlayerManager.h"

namespace challenges::screen {

void PlayButtonSound() {
  if (frame::UIFacade* f = frame::GameContext::Facade()) f->PlayButtonAudioClip();
}

}  // namespace challenges::screen
