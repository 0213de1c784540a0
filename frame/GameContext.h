#pragma once

namespace player {
class PlayerManager;
}

namespace frame {

class UIFacade;

// The one way a panel, a screen or the board reaches the game around it: the running root's
// player record and UI facade. A program that shows panels or a board without the root (a test
// fixture) gives its own record instead.
class GameContext {
 public:
  // The record given by SetPlayers, else the root's; null when neither exists.
  static player::PlayerManager* Players();
  // The root's UI facade; null without a root.
  static UIFacade* Facade();
  // Null goes back to the root's record.
  static void SetPlayers(player::PlayerManager* pm);
};

}  // namespace frame
