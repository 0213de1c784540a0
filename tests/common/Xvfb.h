#pragma once
// The start of a shell command that runs the rest under a virtual X server of its own.
#include <unistd.h>

#include <string>

namespace testing_support {

// Tests run side by side, each its own process: `xvfb-run -a` alone has them race for the same
// free server number, and one session's server ends under another's game. Each call starts the
// search at a number of its own. Without -noreset the server resets when the game, its only
// client, quits, and refuses the next start for a moment. Under the address sanitizer the
// display's own libraries (D-Bus, the GL driver) hold allocations to the end, which the leak
// check would call ours: window runs skip it, the headless runs check our code for leaks.
inline std::string XvfbRun(const std::string& screen = "1280x1024") {
  static int sessions = 0;
  const int server = 200 + static_cast<int>((::getpid() * 16 + sessions++) % 5000);
  return "env -u SDL_VIDEODRIVER SDL_AUDIODRIVER=dummy ASAN_OPTIONS=\"$ASAN_OPTIONS:detect_leaks=0\" "
         "timeout 60 xvfb-run -a -n " +
         std::to_string(server) + " -s '-noreset -screen 0 " + screen + "x24' ";
}

}  // namespace testing_support
