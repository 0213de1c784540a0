#pragma once

namespace quorbit {

// Fills the frame's hooks with the game: the root's start-up creates every service, the daily
// challenges, the targets and the player record. Call before scene 0 loads; calling again is harmless.
void InstallGameRoot();

}  // namespace quorbit
