// Escape and Back in every state of the game, through the real binary (15 March 2021). On a panel
// with a close or back button the key is that button: the run that presses the key prints the
// same dumps (scene, board, events, sounds, record, tree) as the run that taps the button. Where
// nothing answers it, the run prints what a run that just waits prints.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/app/RunBinary.h"

namespace {

using nlohmann::json;

constexpr char kTag[] = "backkey";
using BackKeyScenario = ScenarioFolderTest<kTag>;

const char* kClock = "--seed 1 --now 2021-03-15T10:00:00";
const char* kGameScene = "--scene 2 --seed 1 --now 2021-03-15T10:00:00";

// A classic round on the game screen, nothing over it.
const char* kRound = "player set isNewUser false\nplayer set dailyChallengeShowTimes 3\nframes 2\n";
// The start screen, nothing over it.
const char* kHome = "player set isNewUser false\nplayer set dailyChallengeShowTimes 3\nwait 8\n";
// A block in the top row when the first row is due: the round is over.
const char* kLost = "board clear\nboard put 42 5\nwait 14\n";
const char* kGiveUp = "tap btn_ClickGameOver\nwait 5\n";

const char* kDumps = "dump scene\ndump board\ndump events\ndump audio\ndump player\ndump tree\n";

struct Case {
  const char* state;
  const char* args;
  std::string setup;   // the script that reaches the state
  const char* button;  // what the key stands for, as `tap` names it; null: nothing
  std::vector<std::string> panelsAfter;
  const char* stateAfter = "MergeGameSceneState";
  bool changingAfter = false;
};

std::vector<Case> Cases() {
  const std::string round = kRound, home = kHome, lost = kLost, giveUp = kGiveUp;
  const std::string challenge =
      "player set isNewUser false\nplayer set dailyChallengeShowTimes 3\nplayer set isInChallenge true\n"
      "player set curGameTarget "
      R"({"targetType":0,"targetNumber":21,"targetCount":1,"targetTime":0,"timeScale":1.0,)"
      R"("upRowCount":1,"dateKey":"20210315","index":0})"
      "\nframes 2\n";
  return {
      {"a running round", kGameScene, round, "btn_ShowGamePausedPanel", {"pnl_GamePause"}},
      {"the tutorial round",
       kGameScene,
       "player set dailyChallengeShowTimes 3\nframes 2\n",
       "btn_ShowGamePausedPanel",
       {"pnl_GamePause", "pnl_GameGuide"}},
      {"the pause panel",
       kGameScene,
       round + "tap btn_ShowGamePausedPanel\n",
       "pnl_GamePause/btn_ClickClose",
       {}},
      {"the continue offer", kGameScene, round + lost, nullptr, {"pnl_RewardAd"}},
      {"the grey-out of a lost round",
       kGameScene,
       round + lost + "tap btn_ClickGameOver\nwait 1\n",
       nullptr,
       {}},
      {"the score panel", kGameScene, round + lost + giveUp, nullptr, {"pnl_Score"}},
      {"the rate prompt over the score panel",
       kGameScene,
       "player set userRoundCount 3\n" + round + lost + giveUp,
       "pnl_RateUs/btn_ClickClose",
       {"pnl_Score"}},
      {"the calendar over a finished round",
       kGameScene,
       round + lost + giveUp + "tap btn_ClickDailyChallenge\n",
       "btn_ClosePanel",
       {"DailyChallenge"},
       "StartSceneState",
       true},
      {"the fail panel of a challenge",
       kGameScene,
       challenge + lost + giveUp,
       "dailyChallengeFailPanel/btn_ClickCloseBtn",
       {"DailyChallenge"}},
      {"the reach-15 celebration",
       kGameScene,
       round + "board clear\nboard put 0 14\nboard put 1 14\nboard put 3 5\nboard put 5 5\n"
               "drag -270 -740 -450 -740 4\nwait 1.5\n",
       nullptr,
       {"pnl_GameReach15"}},
      {"the waiting panel of a resumed round",
       kGameScene,
       "player set isNewUser false\nplayer set dailyChallengeShowTimes 3\nplayer set isInGaming true\nframes "
       "2\n",
       nullptr,
       {"pnl_GameWaiting"}},
      {"the challenge guide over the game screen",
       kGameScene,
       "player set isNewUser false\nframes 2\n",
       "btn_ClickCloseBtn",
       {}},
      {"the loading screen", kClock, "frames 5\n", nullptr, {"LoadingPanel"}, "LoadingSceneState"},
      {"the start screen", kClock, home, nullptr, {"StartPanel"}, "StartSceneState"},
      {"the change to the game screen",
       kClock,
       home + "tap btn_StartGame\nwait 1\n",
       nullptr,
       {"StartPanel"},
       "MergeGameSceneState",
       true},
      {"the calendar on the start screen",
       kClock,
       home + "tap btn_OpenDailyChallenge\n",
       "btn_ClosePanel",
       {"StartPanel"},
       "StartSceneState"},
      {"the selection screen",
       kClock,
       home + "tap btn_OpenDailyChallenge\ntap ButtonStart\n",
       "SelectPanel/btn_ClosePanel",
       {"StartPanel", "DailyChallenge"},
       "StartSceneState"},
      {"the message over the calendar",
       kClock,
       home + "tap btn_OpenDailyChallenge\ntap btn_NextMonthHandler\n",
       nullptr,
       {"StartPanel", "DailyChallenge", "pnl_CommonMsg"},
       "StartSceneState"},
      {"the challenge guide on the start screen",
       kClock,
       "player set isNewUser false\nwait 8\n",
       "btn_ClickCloseBtn",
       {"StartPanel"},
       "StartSceneState"},
  };
}

// The printed lines of a run, with the moment's label; the run must end normally.
std::vector<std::string> RunCase(const Case& c, const std::string& action, const std::string& dir) {
  BinaryRun r = RunScript(c.setup + "echo @before\n" + action + kDumps, dir, c.args);
  EXPECT_EQ(r.status, 0) << c.state << ": " << (r.lines.empty() ? "" : r.lines.back());
  std::vector<std::string> after;
  bool seen = false;
  for (const std::string& l : r.lines) {
    if (seen) after.push_back(l);
    seen = seen || l == "@before";
  }
  EXPECT_TRUE(seen) << c.state << ": the set-up did not finish";
  return after;
}

// Where two dump lines part, with a little of each around it.
std::string Difference(const std::string& got, const std::string& want) {
  size_t at = 0;
  while (at < got.size() && at < want.size() && got[at] == want[at]) ++at;
  const size_t from = at > 60 ? at - 60 : 0;
  return "at " + std::to_string(at) + ": pressed ..." + got.substr(from, 140) + "\n   tapped ..." +
         want.substr(from, 140);
}

bool SelectionOpen(const std::vector<std::string>& lines) {
  for (const std::string& l : lines)
    if (l.find("\"path\":\"Canvas/DailyChallenge(Clone)/SelectPanel\"") != std::string::npos) return true;
  return false;
}

TEST_F(BackKeyScenario, EscapeAndBackDoWhatTheTopPanelsCloseButtonDoesAndNothingElse) {
  int n = 0;
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.state);
    const std::string base = dir + "/" + std::to_string(n++);
    // A tap takes two frames (down, up): the key is pressed in the second, as the release is.
    const std::string reference = c.button ? std::string("tap ") + c.button + "\n" : "frames 2\n";
    const std::vector<std::string> expected = RunCase(c, reference, base + "-ref");
    for (const char* key : {"escape", "back"}) {
      SCOPED_TRACE(key);
      const std::vector<std::string> got =
          RunCase(c, std::string("frames 1\nkey ") + key + "\n", base + "-" + key);
      ASSERT_EQ(got.size(), expected.size());
      static const char* const kDumpNames[] = {"scene", "board", "events", "audio", "player", "tree"};
      for (size_t i = 0; i < got.size(); ++i)
        EXPECT_TRUE(got[i] == expected[i])
            << "the " << kDumpNames[i] << " dump differs " << Difference(got[i], expected[i]);
      ASSERT_FALSE(got.empty());
      const json scene = json::parse(got[0], nullptr, false);
      EXPECT_EQ(scene.value("panels", std::vector<std::string>{"?"}), c.panelsAfter);
      EXPECT_EQ(scene.value("state", ""), c.stateAfter);
      EXPECT_EQ(scene.value("changing", !c.changingAfter), c.changingAfter);
    }
  }
}

TEST_F(BackKeyScenario, TheSelectionScreenClosesAloneAndTheCalendarNext) {
  const std::string open = std::string(kHome) + "tap btn_OpenDailyChallenge\ntap ButtonStart\n";
  BinaryRun r =
      RunScript(open +
                    "key escape\necho @one\ndump scene\ndump tree\nkey back\necho @two\ndump scene\n"
                    "key escape\necho @three\ndump scene\n",
                dir, kClock);
  ASSERT_EQ(r.status, 0) << (r.lines.empty() ? "" : r.lines.back());
  std::vector<std::string> one, two, three, *at = nullptr;
  for (const std::string& l : r.lines) {
    if (l == "@one")
      at = &one;
    else if (l == "@two")
      at = &two;
    else if (l == "@three")
      at = &three;
    else if (at)
      at->push_back(l);
  }
  ASSERT_EQ(one.size(), 2u);
  ASSERT_EQ(two.size(), 1u);
  ASSERT_EQ(three.size(), 1u);
  EXPECT_EQ(json::parse(one[0]).value("panels", std::vector<std::string>{}),
            (std::vector<std::string>{"StartPanel", "DailyChallenge"}));
  EXPECT_FALSE(SelectionOpen(one)) << "the selection screen is still open";
  EXPECT_EQ(json::parse(two[0]).value("panels", std::vector<std::string>{}),
            std::vector<std::string>{"StartPanel"});
  // On the bare start screen the key does nothing; the run goes on.
  EXPECT_EQ(json::parse(three[0]).value("panels", std::vector<std::string>{}),
            std::vector<std::string>{"StartPanel"});
  EXPECT_EQ(json::parse(three[0]).value("state", ""), "StartSceneState");
}

}  // namespace
