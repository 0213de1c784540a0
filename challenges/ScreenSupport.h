#pragma once
#include <functional>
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

// What the calendar, the selection screen and the guide share beyond frame/GameContext.h and
// frame/UIHelpers.h: the button sound and the round on the game screen.
namespace challenges::screen {

using GameObjectRef = engine::Ref<engine::GameObject>;

void PlayButtonSound();

// The round on the game screen, as the board fills it in; all empty while no board runs.
struct RoundControl {
  std::function<bool()> running;  // a board is open
  std::function<void()> resume;
  std::function<void()> start;  // a new round with the record's current target
};
RoundControl& Round();
bool RoundRunning();

}  // namespace challenges::screen
