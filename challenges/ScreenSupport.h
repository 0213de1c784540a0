#pragma once
#include <functional>
#include <string>

#include "engine/Drawables.h"
#include "engine/GameObject.h"
#include "engine/Ref.h"

namespace frame {
class UIFacade;
}
namespace player {
class PlayerManager;
}

// What the calendar, the selection screen and the guide share: the root's player record and UI
// facade (or a player manager given by a test when no root runs), the button sound, and
// null-safe text, sprite and show calls.
namespace challenges::screen {

using GameObjectRef = engine::Ref<engine::GameObject>;

player::PlayerManager* Players();
// For programs that show the screens without the root (tests); null goes back to the root's.
void SetPlayerManagerOverride(player::PlayerManager* pm);
frame::UIFacade* Facade();
void PlayButtonSound();

// The round on the game screen, as the board fills it in; all empty while no board runs.
struct RoundControl {
  std::function<bool()> running;  // a board is open
  std::function<void()> resume;
  std::function<void()> start;  // a new round with the record's current target
};
RoundControl& Round();
bool RoundRunning();

void SetText(const GameObjectRef& ref, const std::string& text);
void SetFontSize(const GameObjectRef& ref, int size);
// Through the sprite factory when it runs (so a missing picture is logged there), else the path.
void SetSprite(engine::Image* img, const std::string& path);
void SetSprite(const GameObjectRef& ref, const std::string& path);
void Show(const GameObjectRef& ref, bool on);
engine::Image* ImageOf(const GameObjectRef& ref);

}  // namespace challenges::screen
