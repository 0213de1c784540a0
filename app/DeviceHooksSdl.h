#pragma once
#include "services/DeviceHooks.h"

namespace quorbit {

// The SDL forms of the desktop bridge's device features (app/DeviceHooksSdl.cpp).
bool RumbleControllers(int milliseconds);
bool SetClipboardText(const char* text);
inline services::DeviceHooks SdlDeviceHooks() {
  services::DeviceHooks h;
  h.rumble = &RumbleControllers;
  h.setClipboard = &SetClipboardText;
  return h;
}

}  // namespace quorbit
