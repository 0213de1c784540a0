#pragma once
// Data folders and sessions for the recording tests.
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "tests/app/RunBinary.h"

namespace testkit {

// A round laid out in scene 2 with two 3s a cell apart in the bottom row (cells 0 and 2), played
// until its next row is a few seconds away (the stored timer lags the board by up to a second).
constexpr const char* kTwoThrees = "board clear\nboard put 0 3\nboard put 2 3\nwait 10.5\n";

// The dumps a session and its replay end on.
constexpr const char* kFinalDumps = "dump board\ndump player\ndump scene\ndump events\ndump audio\n";

// A data folder whose record has the tutorial and the challenge guide behind it, so that with
// `--scene 2` a classic round starts at once; `more` runs before the record is saved (a round
// laid out in scene 2, say) and `args` are the run's extra options.
inline bool PrepareRoundFolder(const std::string& dir, const std::string& more = "",
                               const std::string& args = "") {
  const BinaryRun r = RunScript(
      "player set isNewUser false\nplayer set dailyChallengeShowTimes 3\nframes 1\n" + more + "app pause\n",
      dir, "--seed 1 --now 2021-03-15T10:00:00 " + args);
  return r.status == 0 && std::filesystem::exists(dir + "/save.db");
}

// A player's session as driver lines, one step (a few lines) an entry: drags from the lower
// rows, touches held across events of one frame, taps, keys, the app leaving and coming back,
// changes of frame time and idle stretches.
inline std::vector<std::string> RandomSteps(unsigned seed, int count) {
  std::mt19937 gen(seed);
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(gen); };
  auto cellX = [&] { return std::to_string(pick(0, 5) * 180 - 450 + pick(-60, 60)); };
  auto cellY = [&] { return std::to_string(pick(0, 3) * 180 - 740 + pick(-60, 60)); };
  std::vector<std::string> steps;
  for (int i = 0; i < count; ++i) {
    switch (pick(0, 8)) {
      case 0:
      case 1:
      case 2:
        steps.push_back("drag " + cellX() + " " + cellY() + " " + cellX() + " " + cellY() + " " +
                        std::to_string(pick(1, 8)) + "\n");
        break;
      case 3: {
        const std::string x = cellX(), y = cellY();
        steps.push_back("event down " + x + " " + y + "\nevent move " + cellX() + " " + y + "\nmove " +
                        cellX() + " " + cellY() + "\nup " + x + " " + y + "\n");
        break;
      }
      case 4:
        steps.push_back(pick(0, 1) ? "app pause\nwait 0.3\napp resume\n" : "event app pause\napp resume\n");
        break;
      case 5:
        steps.push_back("app focus 0\napp focus 1\n");
        break;
      case 6:
        steps.push_back(std::string("key ") + (pick(0, 1) ? "escape" : "space") + "\n");
        break;
      case 7:
        steps.push_back("dt " + std::to_string(pick(5, 60) / 1000.0) + "\n");
        break;
      default:
        steps.push_back("wait " + std::to_string(pick(1, 30) / 10.0) + "\n");
        break;
    }
  }
  return steps;
}

}  // namespace testkit
