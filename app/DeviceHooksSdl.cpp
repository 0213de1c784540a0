// Vibration on an attached game controller, and the clipboard, for the desktop native bridge.
#include "app/DeviceHooksSdl.h"

#include <SDL.h>

#include <vector>

namespace quorbit {

namespace {
std::vector<SDL_GameController*> gOpen;

bool EnsureSubsystem() {
  if (SDL_WasInit(SDL_INIT_GAMECONTROLLER)) return true;
  return SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
}

// Controllers stay open: closing one cuts its rumble short. Ones unplugged since are dropped.
void RefreshControllers() {
  for (size_t i = 0; i < gOpen.size();) {
    if (!SDL_GameControllerGetAttached(gOpen[i])) {
      SDL_GameControllerClose(gOpen[i]);
      gOpen.erase(gOpen.begin() + static_cast<long>(i));
    } else {
      ++i;
    }
  }
  for (int i = 0; i < SDL_NumJoysticks(); ++i) {
    if (!SDL_IsGameController(i)) continue;
    SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(i);
    if (SDL_GameControllerFromInstanceID(id)) continue;  // already open
    if (SDL_GameController* gc = SDL_GameControllerOpen(i)) gOpen.push_back(gc);
  }
}
}  // namespace

bool RumbleControllers(int milliseconds) {
  if (!EnsureSubsystem()) return false;
  RefreshControllers();
  bool any = false;
  for (SDL_GameController* gc : gOpen) {
    if (!SDL_GameControllerHasRumble(gc)) continue;
    if (SDL_GameControllerRumble(gc, 0xC000, 0xC000, static_cast<Uint32>(milliseconds)) == 0) any = true;
  }
  return any;
}

bool SetClipboardText(const char* text) {
  // The clipboard belongs to the video subsystem; without a window (headless) there is none.
  if (!SDL_WasInit(SDL_INIT_VIDEO)) return false;
  return SDL_SetClipboardText(text) == 0;
}

}  // namespace quorbit
