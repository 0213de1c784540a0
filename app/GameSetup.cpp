#include "app/GameHooks.h"

namespace quorbit {

void SetUpGame(GameHooks& hooks) { (void)hooks; }

}  // namespace quorbit
