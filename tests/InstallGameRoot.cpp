// Test programs that boot the game in-process get the game's start-up root, as the app does.
#include "app/GameRoot.h"

namespace {
const bool kInstalled = (quorbit::InstallGameRoot(), true);
}  // namespace
