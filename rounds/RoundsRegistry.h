#pragma once

namespace rounds {

// Registers the game screen's panels and title bars, and the methods their buttons and toggles
// are bound to, with the layout registry. The board controller's own methods are registered by
// the board.
void RegisterRoundsComponents();

}  // namespace rounds
