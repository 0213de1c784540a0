// A recorded session (`--record`) against what it promises: the script it writes holds the
// session's start, frame times and events in the driver's own commands, and replayed headless in
// a new folder it ends on the same game. The window's own recording is in RecordWindowTest.cpp.
#include <gtest/gtest.h>
#include <stdio.h>

#include <cstdlib>
#include <random>
#include <sstream>

#include "app/Commands.h"
#include "app/Script.h"
#include "app/SessionRecorder.h"
#include "engine/SaveStore.h"
#include "tests/app/RecordedGame.h"
#include "tests/app/RunBinary.h"

using namespace quorbit;
using engine::PointerEvent;
using T = PointerEvent::Type;

namespace {

// What the recorder wrote for a session told to it by `feed`, without the header's comments.
std::string Recorded(const std::function<void(SessionRecorder&)>& feed) {
  char* buf = nullptr;
  size_t size = 0;
  FILE* out = open_memstream(&buf, &size);
  {
    SessionRecorder r(out);
    SessionRecorder::Start s;
    s.seed = 9;
    s.now = "2021-03-15T10:00:00";
    s.width = 540;
    s.height = 960;
    s.notes = {"a note\nframes 5"};
    s.save = std::vector<std::pair<std::string, std::string>>{
        {"player_data_save", "{\"a\": 1}"}, {"two\nlines", "x"}, {"dc.save", "{\"b\":\n2}"}};
    r.WriteStart(s, nullptr);
    feed(r);
  }
  std::fclose(out);
  std::string all(buf, size);
  std::free(buf);
  std::string kept;
  std::istringstream in(all);
  for (std::string line; std::getline(in, line);)
    if (line.rfind("# A recorded", 0) != 0 && line.rfind("#   ", 0) != 0 && line.rfind("# The save", 0) != 0)
      kept += line + "\n";
  return kept;
}

constexpr const char* kTop =
    "# a note frames 5\n"
    "seed 9\n"
    "start 2021-03-15T10:00:00\n"
    "screen 540x960\n"
    "save clear\n"
    "save put player_data_save {\"a\": 1}\n"
    "# not carried: the stored value under \"two\\nlines\" (1 bytes) does not fit on one line; the replay "
    "starts without it\n"
    "# not carried: the stored value under \"dc.save\" (8 bytes) does not fit on one line; the replay starts "
    "without it\n";

}  // namespace

TEST(SessionRecorder, WritesFramesAndEventsAsTheCommandsThatReplayThem) {
  const float sixtieth = kDefaultFrameTime;
  struct Case {
    const char* what;
    std::function<void(SessionRecorder&)> feed;
    const char* script;  // after the top
  } cases[] = {
      {"idle frames of one frame time are one line; a new frame time is set first",
       [&](SessionRecorder& r) {
         for (int i = 0; i < 3; ++i) r.OnFrame(sixtieth);
         for (int i = 0; i < 2; ++i) r.OnFrame(0.02f);
         r.OnFrame(sixtieth);
       },
       "frames 3\ndt 0.02\nframes 2\ndt 0.016666668\nframes 1\n"},
      {"an event and its frame are the event's command",
       [&](SessionRecorder& r) {
         r.OnPointer({T::Down, -450, -740});
         r.OnFrame(sixtieth);
         r.OnKey("escape");
         r.OnFrame(sixtieth);
         r.OnPause(true);
         r.OnFrame(sixtieth);
       },
       "down -450 -740\nkey escape\napp pause\n"},
      {"a frame that received several events delivers all but the last without a frame",
       [&](SessionRecorder& r) {
         r.OnFrame(sixtieth);
         r.OnPointer({T::Move, 1.5f, 2.25f});
         r.OnFocus(false);
         r.OnPointer({T::Up, 1.5f, 2.25f});
         r.OnFrame(0.031f);
       },
       "frames 1\ndt 0.031\nevent move 1.5 2.25\nevent app focus 0\nup 1.5 2.25\n"},
      {"the quit ends the script after the events of its frame",
       [&](SessionRecorder& r) {
         r.OnPause(false);
         r.OnQuit();
         r.OnFrame(sixtieth);
       },
       "event app resume\napp quit\n"},
      {"at the end, frames held back are written and undelivered events keep their effect",
       [&](SessionRecorder& r) {
         r.OnFrame(sixtieth);
         r.OnFrame(sixtieth);
         r.OnPause(true);
       },
       "frames 2\nevent app pause\n"},
      {"a long idle stretch is written a second at a time, so a crash loses little",
       [&](SessionRecorder& r) {
         for (int i = 0; i < 130; ++i) r.OnFrame(sixtieth);
       },
       "frames 60\nframes 60\nframes 10\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string text = Recorded(c.feed);
    EXPECT_EQ(text, std::string(kTop) + c.script);
    std::vector<ScriptLine> lines;
    std::string err;
    int at = 0;
    EXPECT_TRUE(ParseScript(text, lines, err, at)) << err << " at line " << at;
  }
}

TEST(SessionRecorder, NumbersReadBackAsTheSameFloat) {
  std::mt19937 gen(5);
  std::uniform_real_distribution<float> world(-1500, 1500), dt(kMinFrameTime, 0.1f);
  for (int i = 0; i < 20000; ++i) {
    for (float v : {world(gen), dt(gen)}) {
      double back = 0;
      ASSERT_TRUE(ParseFloat(SessionRecorder::Number(v), back)) << SessionRecorder::Number(v);
      ASSERT_EQ(static_cast<float>(back), v) << SessionRecorder::Number(v);
    }
  }
}

TEST(ScriptStartLines, AreTakenOnlyAtTheTopAndSayHowTheRunStarts) {
  struct Case {
    const char* script;
    const char* err;  // "" when taken
  } cases[] = {
      {"seed 4\nstart 2021-03-15T10:00:00\nscreen 600x1400\nscene 2\nsave clear\nplayer set isNewUser false\n"
       "frames 1\n",
       ""},
      {"frames 1\nseed 4\n",
       "seed says how the run starts: it belongs at the top of the script, before the first frame"},
      {"dt 0.02\nsave clear\n",
       "save says how the run starts: it belongs at the top of the script, before the first frame"},
      // A resize later on is a screen line too.
      {"frames 1\nscreen 700x1400\n", ""},
      {"seed -1\n", "seed needs a non-negative integer, got \"-1\""},
      {"screen 10x10\n", "screen needs WxH between 64 and 8192, got \"10x10\""},
      {"save put key\n", "save takes: clear | put KEY VALUE..."},
      {"event app quit\n", "event takes: down|move|up X Y, key NAME or app pause|resume|focus 0|focus 1"},
      {"event tap x\n", "event takes: down|move|up X Y, key NAME or app pause|resume|focus 0|focus 1"},
      {"event key enter\n", "unknown key \"enter\" (escape, back, space)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    std::vector<ScriptLine> lines;
    std::string err;
    int at = 0;
    EXPECT_EQ(ParseScript(c.script, lines, err, at), std::string(c.err).empty());
    EXPECT_EQ(err, c.err);
  }
  std::vector<ScriptLine> lines;
  std::string err;
  int at = 0;
  ASSERT_TRUE(
      ParseScript("seed 4\nstart 2021-03-15T10:00:00\nscreen 600x1400\nscene 2\nsave clear\nsave put k  a  b "
                  "\nframes 1\n",
                  lines, err, at));
  const ScriptStart s = ReadScriptStart(lines);
  EXPECT_TRUE(s.haveSeed);
  EXPECT_EQ(s.seed, 4u);
  EXPECT_EQ(s.now, "2021-03-15T10:00:00");
  EXPECT_EQ(s.width, 600);
  EXPECT_EQ(s.height, 1400);
  EXPECT_EQ(s.scene, 2);
  ASSERT_EQ(s.save.size(), 2u);
  EXPECT_TRUE(s.save[0].clear);
  EXPECT_EQ(s.save[1].key, "k");
  EXPECT_EQ(s.save[1].value, "a  b ");
  EXPECT_EQ(s.saveLine, 5);
}

// ---------------------------------------------------------------- through the binary

TEST(RecordedSession, AScriptedSessionReplaysInANewFolderToTheSameDumps) {
  testkit::TempFolder dir("qb-record");
  const std::string played = dir / "played", replayed = dir / "replayed";
  ASSERT_TRUE(testkit::PrepareRoundFolder(played, testkit::kTwoThrees, "--scene 2"));
  // No --seed and no --now: the recording picks both and says them.
  const std::string script =
      "frames 2\n"
      "tap btn_GameWaitingContinue\n"
      "drag -90 -740 -450 -740 4\n"
      "tap btn_ShowGamePausedPanel\n"
      "wait 0.5\n"
      "tap btn_ClickResume\n"
      "event down 90 -740\n"
      "event app pause\n"
      "event app resume\n"
      "move 200 -700\n"
      "dt 0.021\n"
      "up 200 -700\n"
      "app focus 0\n"
      "app focus 1\n"
      "key space\n"
      "wait 3.5\n" +
      std::string(testkit::kFinalDumps);
  const BinaryRun a = RunScript(script, played, "--scene 2 --record '" + (dir / "r.txt") + "'");
  ASSERT_EQ(a.status, 0) << testkit::ReadFile(played + "/stderr.txt");
  const std::string recording = testkit::ReadFile(dir / "r.txt");
  EXPECT_NE(recording.find("\nseed "), std::string::npos) << recording;
  EXPECT_NE(recording.find("\nstart "), std::string::npos) << recording;
  EXPECT_NE(recording.find("\nscene 2\n"), std::string::npos) << recording;
  EXPECT_NE(recording.find("\nsave put player_data_save {"), std::string::npos) << recording;
  EXPECT_NE(recording.find("\nevent app pause\nevent app resume\n"), std::string::npos) << recording;

  // The replay's folder held a save of its own: the recording's replaces it whole.
  {
    std::string err;
    std::filesystem::create_directories(replayed);
    auto store = engine::SaveStore::Open(replayed + "/save.db", &err);
    ASSERT_TRUE(store && store->Save("left.over", "1") && store->Save("player_data_save", "{}")) << err;
  }
  const BinaryRun b = RunScript(recording + testkit::kFinalDumps, replayed);
  ASSERT_EQ(b.status, 0) << testkit::ReadFile(replayed + "/stderr.txt");
  ASSERT_EQ(a.json.size(), 5u);
  EXPECT_EQ(b.lines, a.lines);
  std::string err;
  auto playedStore = engine::SaveStore::Open(played + "/save.db", &err);
  auto replayedStore = engine::SaveStore::Open(replayed + "/save.db", &err);
  ASSERT_TRUE(playedStore && replayedStore) << err;
  EXPECT_EQ(replayedStore->Keys(), playedStore->Keys());
  EXPECT_EQ(a.json[0]["score"], 3) << "the drag merged the two 3s";
  EXPECT_EQ(a.json[0]["cells"][6]["n"], 4) << "and the 4 rose a row";
}

TEST(RecordedSession, ABadFileOrASaveWithoutAFolderIsAnErrorBeforeAnythingRuns) {
  testkit::TempFolder dir("qb-record-bad");
  const ArgsRun bad = RunArgs(
      "--headless --data-dir '" + dir.path() + "' --record '" + dir.path() + "/no/such/r.txt'", dir.path());
  EXPECT_EQ(bad.status, 2);
  EXPECT_NE(bad.err.find("quorbit: --record: cannot write " + dir.path() + "/no/such/r.txt (No such file"),
            std::string::npos)
      << bad.err;
  EXPECT_FALSE(std::filesystem::exists(dir / "save.db")) << "nothing started";

  // A disk that fills up on the way: the game goes on and says the recording is incomplete.
  std::ofstream(dir / "f.txt") << "frames 70\n";
  const ArgsRun full = RunArgs("--headless -q --script '" + (dir / "f.txt") + "' --data-dir '" + dir.path() +
                                   "/full' --record /dev/full",
                               dir.path());
  EXPECT_EQ(full.status, 0);
  EXPECT_EQ(
      full.err,
      "[error] --record: the recording could not be written (No space left on device); it is incomplete\n");

  std::ofstream(dir / "s.txt") << "save clear\nframes 1\n";
  const ArgsRun noFolder = RunArgs("--headless --script '" + (dir / "s.txt") + "'", dir.path());
  EXPECT_EQ(noFolder.status, 2);
  EXPECT_EQ(noFolder.out,
            "{\"error\":\"save lines replace the save of the data folder: name one with "
            "--data-dir\",\"line\":1}\n");
}

// Seeded random sessions of touches, keys, lifecycle notifications and frame times: each one,
// recorded, replays to the same dumps. A failing one is cut down to the shortest failing start
// and kept, with its recording, as replayable scripts. QUORBIT_SOAK_MINUTES runs more.
TEST(RecordedSession, RandomSessionsReplayToTheSameDumps) {
  testkit::TempFolder dir("qb-record-random");
  const std::string base = dir / "base";
  ASSERT_TRUE(testkit::PrepareRoundFolder(base));
  const char* soak = std::getenv("QUORBIT_SOAK_MINUTES");
  const double minutes = soak ? std::atof(soak) : 0;
  const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(minutes * 60);
  int runs = 0;
  for (unsigned seed = 1; runs < 2 || std::chrono::steady_clock::now() < until; ++seed, ++runs) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    const std::vector<std::string> steps = testkit::RandomSteps(seed, 25);
    auto differs = [&](size_t n, std::string* recording) {
      const std::string tag = dir / ("s" + std::to_string(seed) + "-" + std::to_string(n));
      std::filesystem::remove_all(tag);
      std::filesystem::create_directories(tag);
      std::filesystem::copy(base, tag + "/played", std::filesystem::copy_options::recursive);
      std::string script;
      for (size_t i = 0; i < n; ++i) script += steps[i];
      const BinaryRun a =
          RunScript(script + testkit::kFinalDumps, tag + "/played", "--scene 2 --record '" + tag + "/r.txt'");
      *recording = testkit::ReadFile(tag + "/r.txt");
      const BinaryRun b = RunScript(*recording + testkit::kFinalDumps, tag + "/replayed");
      const bool bad = a.status != 0 || b.status != 0 || a.lines != b.lines || a.json.size() != 5;
      if (!bad) std::filesystem::remove_all(tag);
      return bad;
    };
    std::string recording;
    if (!differs(steps.size(), &recording)) continue;
    // The shortest start of the session that still replays differently.
    size_t lo = 0, hi = steps.size();
    while (lo + 1 < hi) {
      const size_t mid = (lo + hi) / 2;
      std::string r;
      if (differs(mid, &r))
        hi = mid;
      else
        lo = mid;
    }
    std::string script;
    for (size_t i = 0; i < hi; ++i) script += steps[i];
    ADD_FAILURE() << "the first " << hi << " steps replay differently; kept in " << dir.path() << "/s" << seed
                  << "-" << hi << "\n"
                  << script;
    const std::string keep = testkit::MakeTempFolder("qb-record-failure");
    std::filesystem::copy(dir.path(), keep, std::filesystem::copy_options::recursive);
    std::fprintf(stderr, "failing sessions kept in %s\n", keep.c_str());
    break;
  }
}
