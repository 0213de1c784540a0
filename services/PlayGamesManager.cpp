/*
 * Sends a sign-out to the service given to SetService, or to the desktop one while that pointer is
 * null; the pointer is not owned and is looked up on each call.
 */
#include "services/PlayGamesManager.h"

namespace services {

namespace {
IGamesService* gService = nullptr;
}

DesktopGamesService& PlayGamesManager::Desktop() {
  static DesktopGamesService desktop;
  return desktop;
}

void PlayGamesManager::SetService(IGamesService* service) {
  gService = service;
}
IGamesService& PlayGamesManager::Service() {
  return gService ? *gService : Desktop();
}

void PlayGamesManager::SignOut() {
  Service().SignOut();
}

}  // namespace services
