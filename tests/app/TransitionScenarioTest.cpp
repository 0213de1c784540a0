// Touches while the screen changes, and the calendar's message in the game scene, through the real
// binary (15 March 2021).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/app/RunBinary.h"

namespace {

using nlohmann::json;

constexpr char kTag[] = "transition";
using TransitionScenario = ScenarioFolderTest<kTag>;
const char* kArgs = "--seed 1 --now 2021-03-15T10:00:00";

const char* kHome = R"(player set isNewUser false
player set dailyChallengeShowTimes 3
wait 8
)";

// Index in the tree dump (draw order) of the first object whose path ends in `leaf`; -1 if none.
int DrawIndex(const json& tree, const std::string& leaf) {
  for (size_t i = 0; i < tree.size(); ++i) {
    const std::string p = tree[i].value("path", "");
    if (p.size() >= leaf.size() && p.compare(p.size() - leaf.size(), leaf.size(), leaf) == 0)
      return static_cast<int>(i);
  }
  return -1;
}

std::vector<json> Dumps(const BinaryRun& r, const char* key) {
  std::vector<json> out;
  for (const json& j : r.json)
    if (j.is_object() && j.contains(key)) out.push_back(j);
  return out;
}

TEST_F(TransitionScenario, TheMaskTakesEveryTouchWhileTheScreenChanges) {
  struct Case {
    const char* what;
    const char* touches;  // made while the fade to the game runs
  } cases[] = {
      {"HOW TO PLAY a second after PLAY", "wait 1\ntap btn_StartGameWithNewUserGuide\n"},
      // Touches at the places of the calendar button, 10 March, START and the first challenge.
      {"the calendar and a challenge's START inside the fade",
       "wait 0.3\ndown 0 -640\nup 0 -640\nframes 2\ndown 0 282\nup 0 282\nframes 2\ndown 0 -810\nup 0 -810\n"
       "frames 2\ndown 245 220\nup 245 220\n"},
      {"PLAY pressed again while the screen darkens", "wait 1.5\ntap btn_StartGame\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BinaryRun r = RunScript(std::string(kHome) + "tap btn_StartGame\n" + c.touches +
                                "wait 6\ndump scene\ndump board\ndump player\n",
                            dir + "/" + std::to_string(&c - cases), kArgs);
    ASSERT_EQ(r.status, 0) << (r.lines.empty() ? "" : r.lines.back());
    const json* scene = r.With("scene");
    const json* board = r.With("cells");
    const json* player = r.With("blockData");
    ASSERT_TRUE(scene && board && player);
    EXPECT_EQ(scene->value("state", ""), "MergeGameSceneState");
    EXPECT_FALSE(scene->value("changing", true));
    // The classic round PLAY asked for, not the tutorial nor a challenge: no guide, and
    // full rows.
    EXPECT_EQ(scene->value("panels", std::vector<std::string>{"?"}), std::vector<std::string>{});
    int blocks = 0;
    for (const json& c : board->at("cells")) blocks += !c.is_null();
    EXPECT_GE(blocks, 12) << "a classic round starts with two rows or more";
    EXPECT_EQ(board->value("maxNumber", 0), 20);
    EXPECT_FALSE(player->value("isInChallenge", true));
    EXPECT_TRUE(player->value("isInGaming", false));
  }
}

TEST_F(TransitionScenario, TheLatestDateMessageOfTheGameSceneLiesOverTheCalendar) {
  // A classic round lost at once; its score panel leads to the calendar in the game scene.
  BinaryRun r = RunScript(std::string(kHome) + R"(tap btn_StartGame
wait 5
board clear
board put 42 5
wait 14
tap btn_ClickGameOver
wait 5
tap btn_ClickDailyChallenge
wait 1
tap btn_NextMonthHandler
frames 2
dump scene
dump tree
tap btn_ConfirmCallback
frames 2
dump scene
dump tree
)",
                          dir, kArgs);
  ASSERT_EQ(r.status, 0) << (r.lines.empty() ? "" : r.lines.back());
  std::vector<json> scenes = Dumps(r, "scene");
  std::vector<json> trees;
  for (const json& j : r.json)
    if (j.is_array()) trees.push_back(j);
  ASSERT_EQ(scenes.size(), 2u);
  ASSERT_EQ(trees.size(), 2u);
  EXPECT_EQ(scenes[0].value("state", ""), "MergeGameSceneState");
  EXPECT_EQ(scenes[0].value("panels", std::vector<std::string>{}),
            (std::vector<std::string>{"DailyChallenge", "pnl_CommonMsg"}));
  const int calendar = DrawIndex(trees[0], "DailyChallenge(Clone)");
  const int message = DrawIndex(trees[0], "pnl_CommonMsg");
  ASSERT_GE(calendar, 0);
  ASSERT_GE(message, 0);
  EXPECT_GT(message, calendar) << "the message is drawn after (over) the calendar";
  // Its OK can be reached, and closes it; the calendar stays.
  EXPECT_EQ(scenes[1].value("panels", std::vector<std::string>{}),
            std::vector<std::string>{"DailyChallenge"});
  EXPECT_EQ(DrawIndex(trees[1], "pnl_CommonMsg"), -1);
}

}  // namespace
