#pragma once

namespace board {
class RoundServices;
}
namespace services {
class NativeManager;
}

namespace rounds {

class PanelServices;

// The game's own round services, wired to the real device services. The start-up root installs
// them in the game context; the readers fall back to them where nothing was installed.
board::RoundServices& GameBoardServices();
PanelServices& GameOwnPanelServices();
void InstallGameServices();

// The root's native bridge, or a standalone one without a root (tools, tests).
services::NativeManager& RootNative();

}  // namespace rounds
