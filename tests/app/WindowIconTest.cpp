// The window carries the game's icon, drawn from the assets; a copy of the assets without it
// still plays. Checked on a virtual X server, where the window manager would read it.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/common/Files.h"
#include "tests/common/Xvfb.h"

namespace fs = std::filesystem;

namespace {

struct WindowRun {
  int status = -1;
  std::string icon;  // what xprop says of _NET_WM_ICON: "(CARDINAL)=W,H" or ":  not found."
  std::string err;   // the game's stderr
};

// Starts the game in a window under xvfb-run with `assets`, waits for the start-up, asks the X
// server for the window's icon and ends the game as a desktop would (SIGTERM).
WindowRun RunWindow(const std::string& dir, const std::string& assets) {
  const std::string data = dir + "/data", script = dir + "/window.sh", errFile = dir + "/game-stderr.txt";
  std::ofstream(script) << "'" << QUORBIT_BINARY << "' --data-dir '" << data << "' --assets '" << assets
                        << "' 2>'" << errFile << "' </dev/null & pid=$!\n"
                        << "for i in $(seq 300); do [ -d '" << data
                        << "/crashes' ] && break; sleep 0.1; done\n"
                        << "sleep 0.5\n"
                        << "xprop -name Quorbit -f _NET_WM_ICON 32c '=$0,$1\\n' _NET_WM_ICON 2>&1\n"
                        << "kill -TERM $pid; wait $pid\n";
  const std::string cmd = testing_support::XvfbRun() + "sh '" + script + "' 2>'" + dir + "/xvfb-stderr.txt'";
  WindowRun r;
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return r;
  std::array<char, 4096> buf;
  std::string out;
  for (size_t n; (n = fread(buf.data(), 1, buf.size(), p)) > 0;) out.append(buf.data(), n);
  const int st = pclose(p);
  r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  r.icon = out.substr(out.find("_NET_WM_ICON") == std::string::npos ? 0 : out.find("_NET_WM_ICON") + 12);
  while (!r.icon.empty() && (r.icon.back() == '\n' || r.icon.back() == ' ')) r.icon.pop_back();
  r.err = testkit::ReadFile(errFile);
  return r;
}

}  // namespace

TEST(WindowIcon, IsTheGamesIconAndAMissingOneOnlyWarns) {
  if (std::system("command -v xvfb-run >/dev/null 2>&1 && command -v xprop >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "no xvfb-run or xprop (scripts/install-deps.sh installs them)";
  testkit::TempFolder dir("qb-icon");
  fs::create_directories(dir / "with");
  const WindowRun with = RunWindow(dir / "with", QUORBIT_ASSET_DIR);
  EXPECT_EQ(with.status, 0) << with.err;
  EXPECT_EQ(with.icon, "(CARDINAL)=128,128") << with.err;
  EXPECT_EQ(with.err.find("icon"), std::string::npos) << with.err;

  // The same assets without the icons.
  const std::string bare = dir / "bare-assets";
  fs::copy(QUORBIT_ASSET_DIR, bare, fs::copy_options::recursive);
  fs::remove_all(bare + "/Resources/AppIcon");
  fs::create_directories(dir / "without");
  const WindowRun without = RunWindow(dir / "without", bare);
  EXPECT_EQ(without.status, 0) << without.err;
  EXPECT_EQ(without.icon, ":  not found.");
  EXPECT_NE(without.err.find("[warning] no window icon: " + bare + "/Resources/AppIcon/icon_128.png"),
            std::string::npos)
      << without.err;
  EXPECT_EQ(without.err.find("[error]"), std::string::npos) << without.err;
  // The game got as far as its start-up in both.
  EXPECT_TRUE(fs::is_directory(dir / "without/data/crashes"));
}
