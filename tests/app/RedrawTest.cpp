// The game draws a frame only when its picture changes: measured on the real binary, in a window
// on a virtual X server (the loop a player runs) and headless (where screenshots are drawn).
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tests/app/RunBinary.h"
#include "tests/common/Xvfb.h"

namespace {

const char kRedrawTag[] = "redraw";
using RedrawTest = ScenarioFolderTest<kRedrawTag>;

const std::string kArgs = "--seed 1 --now 2021-03-15T10:00:00";
// A returning player who has seen the calendar's guide: the game opens on the start screen.
const std::string kReturning = "player set isNewUser false\nplayer set dailyChallengeShowTimes 3\n";
// Coarse frames while the screen settles, then the normal frame time.
std::string Settle(int seconds) {
  return "dt 0.1\nwait " + std::to_string(seconds) + "\ndt 0.0166667\nframes 1\n";
}

bool HaveXvfb() {
  return std::system("command -v xvfb-run >/dev/null 2>&1") == 0;
}

// The script in a window (no --headless) on a virtual X server.
BinaryRun RunInWindow(const std::string& script, const std::string& dataDir,
                      const std::string& extraArgs = "") {
  std::filesystem::create_directories(dataDir);
  const std::string scriptFile = dataDir + "/script.txt";
  std::ofstream(scriptFile) << script;
  const std::string cmd = testing_support::XvfbRun() + "'" + std::string(QUORBIT_BINARY) + "' --script '" +
                          scriptFile + "' --data-dir '" + dataDir + "' " + extraArgs + " 2>'" + dataDir +
                          "/stderr.txt'";
  BinaryRun r;
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return r;
  std::string acc;
  std::array<char, 1 << 16> buf;
  for (size_t n; (n = fread(buf.data(), 1, buf.size(), p)) > 0;) acc.append(buf.data(), n);
  const int st = pclose(p);
  r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  for (size_t start = 0; start < acc.size();) {
    size_t nl = acc.find('\n', start);
    if (nl == std::string::npos) nl = acc.size();
    r.lines.push_back(acc.substr(start, nl - start));
    auto j = nlohmann::json::parse(r.lines.back(), nullptr, false);
    if (!j.is_discarded()) r.json.push_back(j);
    start = nl + 1;
  }
  return r;
}

// The `dump frames` lines, in order.
std::vector<nlohmann::json> FrameDumps(const BinaryRun& r) {
  std::vector<nlohmann::json> out;
  for (const auto& j : r.json)
    if (j.is_object() && j.contains("rendered")) out.push_back(j);
  return out;
}

long long Delta(const std::vector<nlohmann::json>& d, size_t from, size_t to, const char* key) {
  return d[to][key].get<long long>() - d[from][key].get<long long>();
}

// The pixels of a PNG, or an empty list when it cannot be read.
std::vector<uint32_t> Pixels(const std::string& png, int* w = nullptr) {
  std::vector<uint32_t> out;
  SDL_Surface* raw = IMG_Load(png.c_str());
  if (!raw) return out;
  SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_ARGB8888, 0);
  SDL_FreeSurface(raw);
  if (!s) return out;
  for (int y = 0; y < s->h; ++y) {
    const auto* row =
        reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(s->pixels) + y * s->pitch);
    out.insert(out.end(), row, row + s->w);
  }
  if (w) *w = s->w;

  SDL_FreeSurface(s);
  return out;
}

// How many pixels differ, and where the first one is.
::testing::AssertionResult SamePicture(const std::string& a, const std::string& b) {
  int w = 0;
  std::vector<uint32_t> pa = Pixels(a, &w), pb = Pixels(b);
  if (pa.empty() || pb.empty()) return ::testing::AssertionFailure() << "cannot read " << a << " or " << b;
  if (pa.size() != pb.size()) return ::testing::AssertionFailure() << "sizes differ";
  size_t differ = 0, first = 0;
  for (size_t i = 0; i < pa.size(); ++i)
    if (pa[i] != pb[i] && differ++ == 0) first = i;
  if (differ == 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << differ << " pixels differ, the first at (" << first % w << ", " << first / w << ")";
}

TEST_F(RedrawTest, AnIdleStartScreenIsNotRedrawnInAWindow) {
  if (!HaveXvfb()) GTEST_SKIP() << "no xvfb-run";
  // The loading screen and the start screen's entrance are over after 8 s.
  const BinaryRun r = RunInWindow(kReturning + Settle(8) + "dump scene\ndump frames\nwait 2\ndump frames\n",
                                  dir + "/data", kArgs);
  ASSERT_EQ(r.status, 0) << testkit::ReadFile(dir + "/data/stderr.txt");
  const nlohmann::json* scene = r.With("state");
  ASSERT_NE(scene, nullptr);
  ASSERT_EQ((*scene)["state"], "StartSceneState");
  ASSERT_FALSE((*scene)["changing"].get<bool>());
  const auto d = FrameDumps(r);
  ASSERT_EQ(d.size(), 2u) << testkit::ReadFile(dir + "/data/stderr.txt");
  EXPECT_GT(d[0]["rendered"].get<long long>(), 0) << "the loading and start screens were drawn";
  EXPECT_LT(d[0]["rendered"].get<long long>(), d[0]["ticked"].get<long long>());
  EXPECT_EQ(Delta(d, 0, 1, "ticked"), 120);
  EXPECT_EQ(Delta(d, 0, 1, "rendered"), 0) << "2 s of an unchanged start screen";
}

TEST_F(RedrawTest, AnUntouchedRoundIsRedrawnOnlyWhenTheTimeBarCrossesAPixel) {
  if (!HaveXvfb()) GTEST_SKIP() << "no xvfb-run";
  // 540 x 960: the 892-unit bar is 446 pixels long and empties in 13 s, 34 pixels a second.
  const BinaryRun r = RunInWindow(kReturning + Settle(3) + "dump frames\nwait 2\ndump frames\ndump board\n",
                                  dir + "/data", kArgs + " --scene 2");
  ASSERT_EQ(r.status, 0) << testkit::ReadFile(dir + "/data/stderr.txt");
  const auto d = FrameDumps(r);
  ASSERT_EQ(d.size(), 2u);
  const nlohmann::json* board = r.With("newLevelTimer");
  ASSERT_NE(board, nullptr);
  ASSERT_FALSE((*board)["paused"].get<bool>());
  EXPECT_EQ(Delta(d, 0, 1, "ticked"), 120);
  const long long drawn = Delta(d, 0, 1, "rendered");
  EXPECT_GE(drawn, 66) << "the bar moved about 69 pixels";
  EXPECT_LE(drawn, 72);
}

// On a display whose GL is drawn by the processor (the virtual X server's), the window draws like
// the headless game, into a frame of its own copied to the window: the same pixels, a round's and
// a burst's, and a software renderer's cost instead of a GL drawn in software.
TEST_F(RedrawTest, AWindowWithSoftwareGlShowsTheHeadlessPicture) {
  if (!HaveXvfb()) GTEST_SKIP() << "no xvfb-run";
  struct Case {
    const char* what;
    std::string script;
  } cases[] = {
      {"a running round", kReturning + Settle(3)},
      {"bursts of a merge", kReturning + Settle(3) + "board clear\nboard put 0 3\nboard put 2 3\nframes 2\n" +
                                "drag -450 -740 -270 -740\nframes 2\ndrag -270 -740 -90 -740\nframes 6\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string run = dir + "/" + std::to_string(&c - cases);
    const std::string script = c.script + "screenshot " + run + "/shot.png\n";
    const BinaryRun win = RunInWindow(script, run + "/window", kArgs + " --scene 2 --size 540x960 -v");
    ASSERT_EQ(win.status, 0) << testkit::ReadFile(run + "/window/stderr.txt");
    const std::string log = testkit::ReadFile(run + "/window/stderr.txt");
    if (log.find("GL renderer: llvmpipe") == std::string::npos)
      GTEST_SKIP() << "this display's GL is not llvmpipe";
    EXPECT_NE(log.find("drawing in software into the window's frame"), std::string::npos) << log;
    std::filesystem::rename(run + "/shot.png", run + "/window.png");
    ASSERT_EQ(RunScript(script, run + "/headless", kArgs + " --scene 2").status, 0)
        << testkit::ReadFile(run + "/headless/stderr.txt");
    EXPECT_TRUE(SamePicture(run + "/window.png", run + "/shot.png"));
  }
}

// Screenshots taken over frames that were not drawn show what a fresh drawing of the same frame
// shows, pixel for pixel: headless, where each screenshot is drawn only when the picture changed.
TEST_F(RedrawTest, ASkippedFrameLooksLikeAFreshDrawingOfIt) {
  struct Case {
    const char* what;
    std::string prelude, args;
    int frames;  // screenshots one frame apart
  } cases[] = {
      {"the start screen", kReturning + Settle(8), kArgs, 2},
      {"a running round", kReturning + Settle(3), kArgs + " --scene 2", 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string run = dir + "/" + std::to_string(&c - cases);
    std::string script = c.prelude;
    for (int k = 0; k < c.frames; ++k)
      script +=
          (k ? "frames 1\n" : "") + std::string("screenshot ") + run + "/kept" + std::to_string(k) + ".png\n";
    script += "dump frames\n";
    const BinaryRun kept = RunScript(script, run + "/kept", c.args);
    ASSERT_EQ(kept.status, 0) << testkit::ReadFile(run + "/kept/stderr.txt");
    const auto d = FrameDumps(kept);
    ASSERT_EQ(d.size(), 1u);
    const long long drawn = d[0]["rendered"].get<long long>();
    EXPECT_LT(drawn, c.frames) << "some screenshots came from a frame not drawn again";
    for (int k = 0; k < c.frames; ++k) {
      SCOPED_TRACE("frame " + std::to_string(k));
      std::string fresh = c.prelude + (k ? "frames " + std::to_string(k) + "\n" : "") + "screenshot " + run +
                          "/fresh" + std::to_string(k) + ".png\n";
      const std::string freshDir = run + "/fresh" + std::to_string(k);
      ASSERT_EQ(RunScript(fresh, freshDir, c.args).status, 0) << testkit::ReadFile(freshDir + "/stderr.txt");
      EXPECT_TRUE(SamePicture(run + "/kept" + std::to_string(k) + ".png",
                              run + "/fresh" + std::to_string(k) + ".png"));
    }
  }
}

}  // namespace
