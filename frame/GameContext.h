#pragma once

#include <functional>

namespace player {
class PlayerManager;
}
// The round services are declared above the frame (board/RoundServices.h, rounds/PanelServices.h);
// the context only carries them.
namespace board {
class RoundServices;
}
namespace rounds {
class PanelServices;
}

namespace frame {

class UIFacade;

// The round on the game screen, as the board fills it in; all empty while no board runs.
struct RoundControl {
  std::function<bool()> running;  // a board is open
  std::function<void()> resume;
  std::function<void()> start;  // a new round with the record's current target
};

// The one way a panel, a screen or the board reaches the game around it: the running root's
// player record and UI facade, the round services and the open round. The start-up root installs
// the game's own services; a program that shows panels or a board without the root (a test
// fixture) gives its own record and services instead.
class GameContext {
 public:
  // The record given by SetPlayers, else the root's; null when neither exists.
  static player::PlayerManager* Players();
  // The root's UI facade; null without a root.
  static UIFacade* Facade();
  // Null goes back to the root's record.
  static void SetPlayers(player::PlayerManager* pm);

  // The board controller's and the panels' services; null until start-up or a fixture sets them.
  // Read them through board::MergeGameLogic::Services() and rounds::PanelServices::Get(), which
  // fall back to the game's own where nothing was set.
  static board::RoundServices* BoardServices();
  static rounds::PanelServices* PanelServices();
  static void SetBoardServices(board::RoundServices* services);
  static void SetPanelServices(rounds::PanelServices* services);

  static RoundControl& Round();
  static bool RoundRunning();
};

}  // namespace frame
