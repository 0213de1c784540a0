#pragma once

namespace services {

// Puts the device services back as a fresh process has them, for a program that runs the game
// more than once (in-process driver tests): audio switches on and no sources, a new simulated ad
// SDK in "ready" mode if the ad manager exists, the desktop bridge's records emptied, the settings
// read again. Call it before the root's start-up.
void ResetServicesForNewRun();

}  // namespace services
