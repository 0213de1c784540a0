#pragma once

namespace services {

// Device features the desktop bridge reaches through the platform layer; a null entry means the
// feature is not there (headless runs, tests).
struct DeviceHooks {
  bool (*rumble)(int milliseconds) = nullptr;  // true when an attached controller rumbled
  bool (*setClipboard)(const char* text) = nullptr;
};

// The SDL forms, in platform/sdl/SdlRumble.cpp: only programs linking the SDL platform have them.
namespace sdl {
bool RumbleControllers(int milliseconds);
bool SetClipboardText(const char* text);
inline DeviceHooks Hooks() {
  DeviceHooks h;
  h.rumble = &RumbleControllers;
  h.setClipboard = &SetClipboardText;
  return h;
}
}  // namespace sdl

}  // namespace services
