#pragma once
#include <nlohmann/json.hpp>
#include <string>

#include "engine/Drawables.h"
#include "engine/GameObject.h"
#include "engine/Layout.h"
#include "engine/Ref.h"
#include "frame/UIHelpers.h"

namespace board {
class MergeGameLogic;
}

// What the panels of the game screen share beyond frame/UIHelpers.h: the block picture, the live
// board controller and the round actions of their buttons.
namespace rounds::panel {

using GameObjectRef = engine::Ref<engine::GameObject>;

// "NormalNumber/Number" + n, the picture of a block of number n.
inline std::string NumberSprite(int n) {
  return "NormalNumber/Number" + std::to_string(n);
}

// The live board controller, or null outside the game screen.
board::MergeGameLogic* Controller();

}  // namespace rounds::panel

namespace rounds::panel {

// The game screen's button sound (the board controller's); the UI facade's when no board is open.
void ButtonSound();
// One analytics event; an empty key sends no parameter.
void LogEvent(const std::string& name, const std::string& key = "", int value = 0);

// Play goes on: the board is unpaused, the popup mask hidden and dragged blocks released.
void Resume();
// The board stays paused behind the mask while the start screen is requested.
void GoHome();
// A new round of the same kind (the same target in a challenge) on the open board.
void RetrySameKind();
// A new classic round on the open board.
void RetryClassic();

}  // namespace rounds::panel
