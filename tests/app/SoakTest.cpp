// A seeded soak: many rounds of random touches and drags, continues included, through the real
// binary, with the board checked at every dump. QUORBIT_SOAK_MINUTES sets the simulated minutes of
// each run (a long soak: QUORBIT_SOAK_MINUTES=600); the default keeps the suite quick.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/app/GamePlay.h"
#include "tests/app/RunBinary.h"
#include "tests/common/Env.h"
#include "tests/common/EventDump.h"
#include "tests/common/Files.h"

namespace {

using nlohmann::json;

// Sets the length of the run and also scales the minimum counts checked at its end, so the two
// stay in step.
int SoakMinutes() {
  return testkit::EnvCount("QUORBIT_SOAK_MINUTES", 30);
}

using testkit::CountEvent;
using testkit::ReadFile;

// A soak is only as good as its checks: each broken dump below must be reported.
json Cell(int n, std::vector<int> links, const char* status = "IDLE") {
  return {{"n", n}, {"type", "NUMBER"}, {"status", status}, {"links", links}, {"x", 0}, {"y", 0}};
}

// A valid board for the cases to break. Cells are numbered along rows of six, so 7 lies directly
// below 1, and 5 and 6 are on different rows. Cells 0, 1 and 7 form one group, with each link
// listed at both ends; 5 and 6 stand alone.
json SmallBoard() {
  json b = {{"cells", json::array()}, {"incoming", json::array()}, {"maxNumber", 20}};
  for (int i = 0; i < 48; ++i) b["cells"].push_back(nullptr);
  for (int i = 0; i < 6; ++i) b["incoming"].push_back(nullptr);
  b["cells"][0] = Cell(3, {1});
  b["cells"][1] = Cell(5, {0, 7});
  b["cells"][7] = Cell(2, {1});
  b["cells"][5] = Cell(9, {});
  b["cells"][6] = Cell(4, {});
  return b;
}

// Builds the nodes that match the board, one for each filled cell in index order. The cases count
// on that order: t[0] is the block of cell 0.
json TreeOf(const json& board) {
  json t = json::array();
  for (int i = 0; i < 48; ++i) {
    const json& c = board["cells"][static_cast<size_t>(i)];
    if (!c.is_null())
      t.push_back({{"path", "GameScene/MergeGameLogic/emp_Blocks/Block(Clone)"},
                   {"block", {{"n", c["n"]}, {"cell", i}, {"status", c["status"]}}}});
  }
  return t;
}

TEST(SoakChecks, ReportEveryKindOfBrokenDump) {
  ASSERT_TRUE(gameplay::BoardProblems(SmallBoard()).empty());
  ASSERT_TRUE(gameplay::TreeBoardProblems(TreeOf(SmallBoard()), SmallBoard()).empty());
  ASSERT_TRUE(gameplay::DrawProblems(TreeOf(SmallBoard())).empty());
  struct Case {
    const char* what;
    void (*breakIt)(json& board, json& tree);
  } cases[] = {
      {"one-sided link", [](json& b, json&) { b["cells"][7]["links"] = json::array(); }},
      {"link across the row end",
       [](json& b, json&) {
         b["cells"][5]["links"] = {6};
         b["cells"][6]["links"] = {5};
       }},
      {"link to an empty cell", [](json& b, json&) { b["cells"][5]["links"] = {11}; }},
      {"link between equal numbers", [](json& b, json&) { b["cells"][7]["n"] = 5; }},
      {"link listed twice",
       [](json& b, json&) {
         b["cells"][0]["links"] = {1, 1};
       }},
      {"group of five",
       [](json& b, json&) {
         b["cells"][7]["links"] = {1, 13};
         b["cells"][13] = Cell(8, {7, 19});
         b["cells"][19] = Cell(6, {13});
       }},
      {"top number left on the board", [](json& b, json&) { b["cells"][5]["n"] = 20; }},
      {"destroyed block in a cell", [](json& b, json&) { b["cells"][5]["status"] = "DESTORY"; }},
      {"placeholder with a number",
       [](json& b, json&) {
         b["cells"][11] = Cell(4, {});
         b["cells"][11]["type"] = "TAKEPLACE";
       }},
      {"block naming another cell", [](json&, json& t) { t[0]["block"]["cell"] = 2; }},
      {"cell without a live block", [](json&, json& t) { t.erase(t.begin()); }},
      {"live block on no cell",
       [](json&, json& t) {
         t.push_back({{"path", "x"}, {"block", {{"n", 7}, {"cell", 30}, {"status", "IDLE"}}}});
       }},
      {"same block in two cells", [](json& b, json&) { b["cells"][11] = b["cells"][5]; }},
      {"block drawn far too large", [](json&, json& t) { t[0]["scale"] = 1.5; }},
      {"popup drawn past opaque", [](json&, json& t) { t[0]["alpha"] = 1.2; }},
      {"shadow under a resting block",
       [](json&, json& t) {
         t.insert(t.begin() + 1, json::object({{"path", t[0]["path"].get<std::string>() + "/Shadow"}}));
       }},
  };
  for (const Case& c : cases) {
    json board = SmallBoard(), tree = TreeOf(board);
    c.breakIt(board, tree);
    const size_t found = gameplay::BoardProblems(board).size() +
                         gameplay::TreeBoardProblems(tree, board).size() +
                         gameplay::DrawProblems(tree).size();
    EXPECT_GT(found, 0u) << c.what;
  }
}

class Soak : public ::testing::TestWithParam<uint32_t> {};

TEST_P(Soak, RandomPlayKeepsTheBoardConsistent) {
  const uint32_t seed = GetParam();
  const std::string dir = testkit::MakeTempFolder("qb-soak");
  ASSERT_FALSE(dir.empty());
  gameplay::PlayOptions o;
  o.frames = SoakMinutes() * 60 * 60;
  o.checkEvery = 8;
  o.treeEvery = 3;
  const std::string script = "player set isNewUser false\nplayer set dailyChallengeShowTimes 3\n" +
                             gameplay::RandomPlay(seed, o) + "echo @end\ndump player\ndump events\n";
  BinaryRun r =
      RunScript(script, dir, "--scene 2 --seed " + std::to_string(seed) + " --now 2021-03-15T10:00:00");
  const std::string err = ReadFile(dir + "/stderr.txt");
  ASSERT_EQ(r.status, 0) << "seed " << seed << ", files in " << dir << "\n" << err.substr(0, 4000);
  for (const char* fault : {"runtime error", "AddressSanitizer", "LeakSanitizer", "[error]"})
    EXPECT_EQ(err.find(fault), std::string::npos)
        << fault << " in the log of seed " << seed << ", files in " << dir;

  // Walk the output: each checkpoint is a board dump, sometimes with the scene and the tree of
  // the same frame.
  std::string label;
  json board, scene;
  int boards = 0, trees = 0, maxRound = 0, failures = 0;
  json player, events;
  for (const std::string& line : r.lines) {
    if (failures > 10) break;
    if (!line.empty() && line[0] == '@') {
      label = line;
      board = json();
      scene = json();
      continue;
    }
    json j = json::parse(line, nullptr, false);
    ASSERT_FALSE(j.is_discarded()) << "not JSON at " << label << ": " << line.substr(0, 200);
    ASSERT_FALSE(j.is_object() && j.contains("error")) << j.dump();
    if (label == "@end") {
      if (j.contains("blockData")) player = j;
      if (j.contains("sent")) events = j;
      continue;
    }
    if (j.is_object() && j.contains("cells")) {
      board = j;
      ++boards;
      for (const std::string& p : gameplay::BoardProblems(j)) {
        ADD_FAILURE() << "seed " << seed << " " << label << ": " << p;
        ++failures;
      }
    } else if (j.is_object() && j.contains("scene")) {
      scene = j;
    } else if (j.is_array() && board.is_object() && scene.value("scene", -1) == 2) {
      ++trees;
      for (const std::string& p : gameplay::TreeBoardProblems(j, board)) {
        ADD_FAILURE() << "seed " << seed << " " << label << ": " << p;
        ++failures;
      }
      for (const std::string& p : gameplay::DrawProblems(j)) {
        ADD_FAILURE() << "seed " << seed << " " << label << ": " << p;
        ++failures;
      }
    }
  }
  EXPECT_EQ(failures, 0) << "files in " << dir;
  ASSERT_TRUE(player.is_object()) << "the run did not reach its end";
  ASSERT_TRUE(events.is_object());

  // The run must have played what it is meant to: many checks, several rounds, some continues.
  maxRound = player.at("userRoundCount").get<int>();
  const int minutes = SoakMinutes();
  EXPECT_GE(boards, minutes * 10);
  EXPECT_GE(trees, minutes);
  EXPECT_GE(maxRound, 1 + minutes / 5) << "rounds started";
  EXPECT_GE(CountEvent(events, "ShowRv"), std::max(1, minutes / 15)) << "continues watched";
  EXPECT_GE(CountEvent(events, "ClickGameOverButton"), std::max(1, minutes / 15)) << "offers given up";
  if (!HasFailure()) std::filesystem::remove_all(dir);
}

// Each seed is a test of its own, with its own folder and run of the binary.
INSTANTIATE_TEST_SUITE_P(Seeds, Soak, ::testing::Values(1u, 2u, 3u, 4u));

}  // namespace
