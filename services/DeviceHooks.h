#pragma once

namespace services {

// Device features the desktop bridge reaches through the platform layer; a null entry means the
// feature is not there (headless runs, tests).
struct DeviceHooks {
  bool (*rumble)(int milliseconds) = nullptr;  // true when an attached controller rumbled
  bool (*setClipboard)(const char* text) = nullptr;
  bool (*shareSheet)(const char* text) = nullptr;  // true when the system's share sheet took it
};

}  // namespace services
