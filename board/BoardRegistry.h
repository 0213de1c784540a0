#pragma once

namespace board {

// Registers the board's components and the controller's button methods with the layout registry.
void RegisterBoardComponents();

}  // namespace board
