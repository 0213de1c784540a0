// A session played in a real window on a virtual X server, through the window's own mouse and
// keyboard events (xdotool), recorded with --record and replayed headless in a new folder: the
// replay ends on the board the window stored when it quit. F12 in that window saves a picture.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "engine/SaveStore.h"
#include "tests/app/RecordedGame.h"
#include "tests/app/RunBinary.h"
#include "tests/common/Xvfb.h"

namespace {

// The record stored under the player's key in `dir`'s save.
nlohmann::json StoredRecord(const std::string& dir) {
  std::string err;
  auto store = engine::SaveStore::Open(dir + "/save.db", &err);
  if (!store) return nullptr;
  auto v = store->Load("player_data_save");
  return v ? nlohmann::json::parse(*v, nullptr, false) : nullptr;
}

// The shell that plays the session: world points are turned into window pixels from the
// window's size (the view is letterboxed into it), so it holds whatever size the window opens at.
std::string SessionScript(const std::string& data, const std::string& recording, const std::string& log) {
  return "q='" + std::string(QUORBIT_BINARY) + "'\n" + "\"$q\" -v --data-dir '" + data +
         "' --scene 2 --record '" + recording + "' </dev/null 2>'" + log +
         "' & pid=$!\n"
         "wid=$(xdotool search --sync --name '^Quorbit$' | head -1)\n"
         "for i in $(seq 100); do [ -d '" +
         data +
         "/crashes' ] && break; sleep 0.1; done\n"
         "sleep 0.5\n"
         "eval $(xdotool getwindowgeometry --shell $wid)\n"
         "at() { awk -v w=$WIDTH -v h=$HEIGHT -v x=$1 -v y=$2 'BEGIN { s = w / 1080; if (h / 1920 < s) s = h "
         "/ 1920;"
         " printf \"%d %d\", w / 2 + x * s, h / 2 - y * s }'; }\n"
         "click() { xdotool mousemove --window $wid $(at $1 $2) click 1; sleep 0.3; }\n"
         // The stored round opens behind the waiting panel.
         "click 0 -190\n"
         // The 3 in cell 2 dragged onto the 3 in cell 0.
         "xdotool mousemove --window $wid $(at -90 -740) mousedown 1\n"
         "for x in -130 -170 -210 -250 -290 -330 -370 -410 -450; do\n"
         "  xdotool mousemove --window $wid $(at $x -740); sleep 0.03\n"
         "done\n"
         "xdotool mouseup 1; sleep 0.5\n"
         // The pause panel and back, then the window hidden and shown again.
         "click -452 800\n"
         "click 0 80\n"
         "xdotool windowunmap --sync $wid; sleep 0.3; xdotool windowmap --sync $wid; sleep 0.3\n"
         // The next row rises.
         "sleep 2.5\n"
         "xdotool windowfocus --sync $wid; xdotool key F12; sleep 0.5\n"
         // The desktop ends the session: the game quits as at its window's close button.
         "kill -TERM $pid; wait $pid\n";
}

}  // namespace

TEST(RecordedWindowSession, ReplaysHeadlessToTheBoardTheWindowStoredAtItsQuit) {
  if (std::system("command -v xvfb-run >/dev/null 2>&1 && command -v xdotool >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "needs xvfb-run and xdotool";
  testkit::TempFolder dir("qb-record-window");
  const std::string window = dir / "window", replayed = dir / "replayed";
  ASSERT_TRUE(testkit::PrepareRoundFolder(window, testkit::kTwoThrees, "--scene 2"));

  std::ofstream(dir / "session.sh") << SessionScript(window, dir / "r.txt", dir / "window-stderr.txt");
  const std::string cmd = testing_support::XvfbRun("1280x1024") + "sh '" + (dir / "session.sh") + "' >'" +
                          (dir / "xvfb.txt") + "' 2>&1";
  ASSERT_EQ(std::system(cmd.c_str()), 0)
      << testkit::ReadFile(dir / "xvfb.txt") << testkit::ReadFile(dir / "window-stderr.txt");

  const std::string recording = testkit::ReadFile(dir / "r.txt");
  const nlohmann::json stored = StoredRecord(window);
  ASSERT_TRUE(stored.is_object()) << testkit::ReadFile(dir / "window-stderr.txt");
  // What the window was sent arrived: the merge scored, a row rose under the 4, the app was
  // hidden and shown, and the session ended with a quit.
  EXPECT_EQ(stored["curScore"], 3) << recording;
  ASSERT_TRUE(stored["blockData"].is_array());
  EXPECT_EQ(stored["blockData"][6], 4) << stored["blockData"];
  EXPECT_NE(recording.find("app pause"), std::string::npos) << recording;
  EXPECT_NE(recording.find("app resume"), std::string::npos) << recording;
  EXPECT_EQ(recording.substr(recording.size() - 9), "app quit\n") << recording;

  // The replay: its board just before the quit, then its own stored record after it.
  std::string replay = recording;
  replay.insert(replay.size() - 9, "dump board\n");
  const BinaryRun r = RunScript(replay, replayed);
  ASSERT_EQ(r.status, 0) << testkit::ReadFile(replayed + "/stderr.txt");
  const nlohmann::json* board = r.With("cells");
  ASSERT_NE(board, nullptr);
  nlohmann::json numbers = nlohmann::json::array();
  for (const nlohmann::json& c : (*board)["cells"]) numbers.push_back(c.is_null() ? 0 : c["n"].get<int>());
  EXPECT_EQ(numbers, stored["blockData"]);
  EXPECT_EQ(StoredRecord(replayed), stored);

  // F12 saved the window's picture in the data folder, and said where.
  std::vector<std::filesystem::path> shots;
  if (std::filesystem::exists(window + "/screenshots"))
    for (const auto& e : std::filesystem::directory_iterator(window + "/screenshots"))
      shots.push_back(e.path());
  ASSERT_EQ(shots.size(), 1u);
  EXPECT_EQ(shots[0].extension(), ".png");
  EXPECT_EQ(shots[0].filename().string().rfind("quorbit-", 0), 0u) << shots[0];
  EXPECT_GT(std::filesystem::file_size(shots[0]), 1000u);
  EXPECT_NE(testkit::ReadFile(dir / "window-stderr.txt").find("screenshot saved to " + shots[0].string()),
            std::string::npos);
}
