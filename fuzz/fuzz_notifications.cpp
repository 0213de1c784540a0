// Arbitrary bytes as notifications.json in the data folder, read as the game reads it at the
// first pause. Nothing is thrown, every reminder kept is still to come, and what the game writes
// after the pause reads back as it was written.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/Clock.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "services/DesktopNativePlatform.h"
#include "services/NativeManager.h"

namespace {

void Check(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "fuzz_notifications: %s\n", what);
  std::abort();
}

struct World {
  engine::Engine eng;
  std::string dir;
  World() {
    engine::Log::SetStderr(false);
    dir = (std::filesystem::temp_directory_path() / ("fuzz-notifications-" + std::to_string(::getpid())))
              .string();
    std::filesystem::create_directories(dir);
    eng.SetDataDir(dir);
    engine::LocalDateTime t;
    Check(engine::Clock::Parse("2024-01-15T21:30:00", t), "clock");
    eng.clock.SetFixed(t);
  }
};

World& TheWorld() {
  static World* w = new World();  // kept for the whole run
  return *w;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  World& w = TheWorld();
  const std::string path = w.dir + "/notifications.json";
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  const std::string now = "2024-01-15T21:30:00";
  services::DesktopNativePlatform platform;
  size_t kept = 0;
  try {
    for (const services::Notification& n : platform.notifications()) {
      Check(!n.at.empty() && n.at > now, "a reminder that has fired was kept");
      ++kept;
    }
    services::NativeManager native(platform);
    native.AddNotifications();
    Check(platform.notifications().size() == kept + 3, "the pause did not add three reminders");
    services::DesktopNativePlatform next;
    const auto& back = next.notifications();
    Check(back.size() == kept + 3, "the written file reads back different");
    for (size_t i = 0; i < back.size(); ++i) {
      const services::Notification& a = back[i];
      const services::Notification& b = platform.notifications()[i];
      Check(a.title == b.title && a.text == b.text && a.at == b.at, "a reminder reads back different");
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "fuzz_notifications: thrown: %s\n", e.what());
    std::abort();
  }
  engine::Log::ClearCapture();
  return 0;
}
