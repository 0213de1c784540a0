#pragma once
#include <string>

#include "engine/Drawables.h"
#include "engine/GameObject.h"
#include "engine/Ref.h"
#include "frame/GameContext.h"
#include "frame/UIHelpers.h"

namespace frame {
class UIFacade;
}
namespace player {
class PlayerManager;
}

// What the calendar, the selection screen and the guide share beyond frame/GameContext.h (which
// also holds the round on the game screen) and frame/UIHelpers.h: the button sound.
namespace challenges::screen {

using GameObjectRef = engine::Ref<engine::GameObject>;

void PlayButtonSound();

}  // namespace challenges::screen
