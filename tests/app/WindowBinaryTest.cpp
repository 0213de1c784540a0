// The real window on a virtual X server: where it opens, where it reopens, and fullscreen. Each
// test is one X session driven by a small shell script (xdotool moves and types, xwininfo
// reads the window's place as the X server has it).
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/sdl/WindowPlacement.h"
#include "tests/common/Files.h"
#include "tests/common/Xvfb.h"

namespace {

bool Have(const char* tool) {
  return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0;
}

// What a session printed: "geom X Y W H" and "exit N" lines, in order, and the game's log.
struct XSession {
  std::vector<quorbit::WindowRect> geoms;
  std::vector<int> exits;
  std::string out, log;
};

// Runs `body` under xvfb-run on a screen of `screen` ("1280x720"), with a window manager when
// `wm` is set. The body calls start [ARGS], geom, stop, crash, key KEYS, resize W H, move X Y,
// waitsize W H and waitlog TEXT.
XSession RunX(const testkit::TempFolder& dir, const std::string& screen, bool wm, const std::string& body) {
  const std::string data = dir / "data", log = dir / "game.log", script = dir / "session.sh";
  std::ofstream(script) << "BIN='" << QUORBIT_BINARY << "'; DATA='" << data << "'; LOG='" << log << "'\n"
                        << R"SH(
starts=0
if [ -n "$WM" ]; then
  evilwm -fn fixed >/dev/null 2>&1 &
  for i in $(seq 100); do xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q window && break; sleep 0.05; done
fi
# Started once the window shows and the game's start-up is through (its quit signal handled).
start() {
  starts=$((starts + 1))
  "$BIN" --data-dir "$DATA" --seed 1 -v "$@" </dev/null 2>>"$LOG" & pid=$!
  for i in $(seq 200); do
    # A start that failed ends the session: nothing after it would mean anything.
    kill -0 "$pid" 2>/dev/null || { wait "$pid"; echo "died $?"; exit 1; }
    # By process: the last run's window may not be gone yet.
    wid=$(xdotool search --onlyvisible --pid "$pid" --name '^Quorbit$' 2>/dev/null | head -n1)
    [ -n "$wid" ] && [ "$(grep -c 'crash reporter: ready' "$LOG")" -ge "$starts" ] && break
    sleep 0.05
  done
}
size() { xwininfo -id "$wid" | awk '/Width:/{w=$NF} /Height:/{h=$NF} END{print w, h}'; }
geom() { xwininfo -id "$wid" | awk '/Absolute upper-left X/{x=$NF} /Absolute upper-left Y/{y=$NF} /Width:/{w=$NF} /Height:/{h=$NF} END{print "geom", x, y, w, h}'; }
stop() { kill -TERM "$pid"; wait "$pid"; echo "exit $?"; }
crash() { kill -KILL "$pid"; wait "$pid" 2>/dev/null; }
key() { xdotool windowfocus --sync "$wid"; xdotool key "$1"; }
resize() { xdotool windowsize --sync "$wid" "$1" "$2"; }
move() { xdotool windowmove --sync "$wid" "$1" "$2"; }
waitsize() { for i in $(seq 200); do [ "$(size)" = "$1 $2" ] && break; sleep 0.05; done; }
waitlog() { for i in $(seq 200); do grep -q "$1" "$LOG" && break; sleep 0.05; done; }
)SH" << body << "\n";
  const std::string cmd =
      std::string(wm ? "WM=1 " : "") + testing_support::XvfbRun(screen) + "sh '" + script + "' 2>&1";
  XSession s;
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return s;
  char buf[4096];
  for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) s.out.append(buf, n);
  pclose(p);
  std::istringstream lines(s.out);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream in(line);
    std::string tag;
    in >> tag;
    quorbit::WindowRect r;
    int code = 0;
    if (tag == "geom" && (in >> r.x >> r.y >> r.w >> r.h)) s.geoms.push_back(r);
    if (tag == "exit" && (in >> code)) s.exits.push_back(code);
  }
  s.log = testkit::ReadFile(log);
  return s;
}

std::string Show(const quorbit::WindowRect& r) {
  return std::to_string(r.w) + "x" + std::to_string(r.h) + " at " + std::to_string(r.x) + "," +
         std::to_string(r.y);
}

#define SKIP_WITHOUT_X()                                                            \
  if (!Have("xvfb-run") || !Have("xdotool") || !Have("xwininfo") || !Have("xprop")) \
  GTEST_SKIP() << "needs xvfb-run, xdotool and x11-utils"

}  // namespace

TEST(WindowOnScreen, TheWholeWindowIsOnTheScreenAtStartInPortrait) {
  SKIP_WITHOUT_X();
  struct Case {
    int w, h;
  } cases[] = {{1280, 720}, {1920, 1080}};
  for (const Case& c : cases) {
    const std::string screen = std::to_string(c.w) + "x" + std::to_string(c.h);
    SCOPED_TRACE(screen);
    testkit::TempFolder dir("qb-xfit");
    const XSession s = RunX(dir, screen, false, "start\ngeom\nstop");
    ASSERT_EQ(s.geoms.size(), 1u) << s.out << s.log;
    const quorbit::WindowRect g = s.geoms[0];
    SCOPED_TRACE(Show(g));
    EXPECT_GE(g.x, 0);
    EXPECT_GE(g.y, 0);
    EXPECT_LE(g.x + g.w, c.w);
    EXPECT_LE(g.y + g.h, c.h);
    EXPECT_LE(g.h, c.h * 9 / 10);
    // Portrait 9:16 and as large as that allows, to the pixel.
    EXPECT_LE(std::abs(g.w * 16 - g.h * 9), 16);
    EXPECT_GE(g.h, c.h * 9 / 10 - 1);
    // Centred.
    EXPECT_LE(std::abs(g.x - (c.w - g.w) / 2), 1);
    EXPECT_LE(std::abs(g.y - (c.h - g.h) / 2), 1);
    EXPECT_EQ(s.exits, std::vector<int>{0}) << s.log;
  }
}

TEST(WindowRemembered, TheNextStartReopensAtTheSizeAndPlaceItWasClosedAt) {
  SKIP_WITHOUT_X();
  testkit::TempFolder dir("qb-xkeep");
  const XSession s = RunX(dir, "1280x720", false, R"SH(
start; resize 400 700; move 100 10; sleep 0.1; geom; stop
start; geom
resize 420 600; move 200 50; waitlog 'window place kept: 420x600 at 200,50'; crash
start; geom; stop
echo '{"x":5000,"y":5000,"w":400,"h":700}' > "$DATA/window.json"
start; geom; stop
echo 'not json' > "$DATA/window.json"
start; geom; stop
)SH");
  ASSERT_EQ(s.geoms.size(), 5u) << s.out << s.log;
  const quorbit::WindowRect closed{100, 10, 400, 700};
  EXPECT_EQ(Show(s.geoms[0]), Show(closed));
  // Closed by the desktop: written at quit.
  EXPECT_EQ(Show(s.geoms[1]), Show(closed));
  // Killed after a resize: written when the window came to rest.
  EXPECT_EQ(Show(s.geoms[2]), Show({200, 50, 420, 600}));
  // A remembered place off the screen, or a damaged file: the fitted default, with a warning.
  const quorbit::WindowRect fitted = quorbit::FitWindow({0, 0, 1280, 720});
  EXPECT_EQ(Show(s.geoms[3]), Show(fitted));
  EXPECT_NE(s.log.find("[warning] the window's remembered place is not used (it lies off every display)"),
            std::string::npos)
      << s.log;
  EXPECT_EQ(Show(s.geoms[4]), Show(fitted));
  EXPECT_NE(s.log.find("window.json is not used (it is not JSON)"), std::string::npos) << s.log;
  EXPECT_EQ(s.exits, (std::vector<int>{0, 0, 0, 0})) << s.log;
}

TEST(WindowFullscreen, F11AndAltEnterGoFullscreenAndBackAndTheWindowedSizeIsKept) {
  SKIP_WITHOUT_X();
  // A bare X server has no one to honour a fullscreen request: a small window manager does.
  if (!Have("evilwm")) GTEST_SKIP() << "needs evilwm";
  testkit::TempFolder dir("qb-xfull");
  const XSession s = RunX(dir, "1280x720", true, R"SH(
start; geom
key F11; waitsize 1280 720; geom
stop
start; geom
resize 400 700; move 100 10; sleep 0.1; geom
key F11; waitsize 1280 720; geom
key F11; waitsize 400 700; sleep 0.1; geom
key alt+Return; waitsize 1280 720; geom
stop
start; geom; stop
)SH");
  ASSERT_EQ(s.geoms.size(), 8u) << s.out << s.log;
  const quorbit::WindowRect screen{0, 0, 1280, 720};
  const quorbit::WindowRect opened = s.geoms[0], windowed = s.geoms[3];
  EXPECT_EQ(Show(s.geoms[1]), Show(screen));
  // Closed while fullscreen, never moved: it reopens as the window it was, not over the whole
  // screen, and not shifted by the window manager's frame.
  EXPECT_EQ(Show(s.geoms[2]), Show(opened));
  EXPECT_EQ(Show(windowed), Show({100, 10, 400, 700}));
  EXPECT_EQ(Show(s.geoms[4]), Show(screen));
  EXPECT_EQ(Show(s.geoms[5]), Show(windowed));
  EXPECT_EQ(Show(s.geoms[6]), Show(screen));
  // Moved, then closed while fullscreen: the same, at the place it was moved to.
  EXPECT_EQ(Show(s.geoms[7]), Show(windowed));
  EXPECT_EQ(s.exits, (std::vector<int>{0, 0, 0})) << s.log;
}
