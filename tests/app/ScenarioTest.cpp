// Whole-game scenarios: the scripts in tests/scenarios run through the real binary, and the JSON
// they dump is checked here. A script marks each moment with "echo @name"; the dumps that follow
// belong to that moment.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "engine/SaveStore.h"
#include "tests/app/GamePlay.h"
#include "tests/app/RunBinary.h"
#include "tests/common/EventDump.h"

namespace {

using nlohmann::json;

const char* kClock = "--seed 1 --now 2021-03-15T10:00:00";

// The full board every continue scenario lays out, rows bottom to top; the scripts put a 14 in
// one cell instead.
const int kFull[48] = {1, 8, 3, 10, 5, 12, 10, 5, 12, 7, 2, 9, 7, 2, 9, 4, 11, 6, 4, 11, 6, 1, 8, 3,
                       1, 8, 3, 10, 5, 12, 10, 5, 12, 7, 2, 9, 7, 2, 9, 4, 11, 6, 4, 11, 6, 1, 8, 3};

struct Moment {
  std::vector<json> dumps;

  const json* Find(bool (*is)(const json&)) const {
    for (const json& j : dumps)
      if (is(j)) return &j;
    return nullptr;
  }
};

class Scenario {
 public:
  // Runs tests/scenarios/<name>.txt; `prelude` lines go first, @DIR@ becomes the data folder and
  // the `subst` pairs replace other markers.
  Scenario(const std::string& name, const std::string& dir, const std::string& args,
           const std::string& prelude = "", const std::map<std::string, std::string>& subst = {})
      : mName(name), mDir(dir) {
    std::ifstream in(std::string(QUORBIT_SOURCE_DIR) + "/tests/scenarios/" + name + ".txt");
    std::stringstream text;
    text << in.rdbuf();
    std::string script = prelude + text.str();
    std::map<std::string, std::string> all = subst;
    all["@DIR@"] = dir;
    for (auto& [from, to] : all)
      for (size_t at = script.find(from); at != std::string::npos; at = script.find(from, at + to.size()))
        script.replace(at, from.size(), to);
    run = RunScript(script, dir, args);
    std::string label;
    for (const std::string& line : run.lines) {
      if (!line.empty() && line[0] == '@') {
        label = line.substr(1);
        continue;
      }
      auto j = json::parse(line, nullptr, false);
      if (!j.is_discarded()) mAt[label].dumps.push_back(std::move(j));
    }
  }

  // The run ended normally and printed every moment of the script.
  void ExpectComplete(const std::vector<std::string>& moments) const {
    ASSERT_EQ(run.status, 0) << mName << " in " << mDir << ": "
                             << (run.lines.empty() ? "" : run.lines.back());
    for (const json& j : run.json) ASSERT_FALSE(j.is_object() && j.contains("error")) << j.dump();
    for (const std::string& m : moments) ASSERT_TRUE(mAt.count(m)) << mName << " never reached @" << m;
  }

  const json& Scene(const std::string& m) const {
    return Get(m, [](const json& j) { return j.contains("scene"); });
  }
  const json& Board(const std::string& m) const {
    return Get(m, [](const json& j) { return j.contains("cells"); });
  }
  const json& Player(const std::string& m) const {
    return Get(m, [](const json& j) { return j.contains("blockData"); });
  }
  const json& Events(const std::string& m) const {
    return Get(m, [](const json& j) { return j.contains("sent"); });
  }
  const json& Audio(const std::string& m) const {
    return Get(m, [](const json& j) { return j.contains("bg"); });
  }
  const json& Tree(const std::string& m) const {
    return Get(m, [](const json& j) { return j.is_array(); });
  }

  BinaryRun run;

 private:
  const json& Get(const std::string& m, bool (*is)(const json&)) const {
    static const json none;
    auto it = mAt.find(m);
    const json* j = it == mAt.end() ? nullptr : it->second.Find(is);
    EXPECT_NE(j, nullptr) << mName << ": @" << m << " lacks the dump asked for";
    return j ? *j : none;
  }

  std::string mName, mDir;
  std::map<std::string, Moment> mAt;
};

// The active object `leaf` inside the top-level object `panel` of the game screen (or anywhere
// when `panel` is empty); null when there is none.
const json* Obj(const json& tree, const std::string& panel, const std::string& leaf) {
  for (const json& o : tree) {
    const std::string p = o.value("path", "");
    const bool named =
        p == leaf || (p.size() > leaf.size() && p.compare(p.size() - leaf.size(), leaf.size(), leaf) == 0 &&
                      p[p.size() - leaf.size() - 1] == '/');
    if (!named) continue;
    if (!panel.empty()) {
      size_t a = p.find('/');
      size_t b = a == std::string::npos ? a : p.find('/', a + 1);
      if (a == std::string::npos || b == std::string::npos || p.substr(a + 1, b - a - 1) != panel) continue;
    }
    return &o;
  }
  return nullptr;
}

std::string Text(const json& tree, const std::string& panel, const std::string& leaf) {
  const json* o = Obj(tree, panel, leaf);
  return o && o->contains("text") ? o->at("text").get<std::string>() : "<missing " + panel + "/" + leaf + ">";
}

std::vector<std::string> Panels(const json& scene) {
  return scene.value("panels", std::vector<std::string>{});
}

bool HasPanel(const json& scene, const std::string& name) {
  for (auto& p : Panels(scene))
    if (p == name) return true;
  return false;
}

// Numbers per cell, 0 for an empty cell.
std::vector<int> Numbers(const json& board) {
  std::vector<int> n;
  for (const json& c : board.at("cells")) n.push_back(c.is_null() ? 0 : c.at("n").get<int>());
  return n;
}

std::vector<int> Row(const std::vector<int>& n, int row) {
  return std::vector<int>(n.begin() + row * 6, n.begin() + row * 6 + 6);
}

std::vector<int> FullRow(int row, int fourteenAt) {
  std::vector<int> r(kFull + row * 6, kFull + row * 6 + 6);
  if (fourteenAt / 6 == row) r[static_cast<size_t>(fourteenAt % 6)] = 14;
  return r;
}

bool AllIdle(const json& board) {
  for (const json& c : board.at("cells"))
    if (!c.is_null() && c.at("status") != "IDLE") return false;
  return true;
}

using testkit::CountEvent;
using testkit::FindEvent;

json StoredPlayer(const std::string& dir) {
  std::string err;
  auto store = engine::SaveStore::Open(dir + "/save.db", &err);
  json j;
  if (!store || store->LoadJson("player_data_save", j) != engine::SaveStore::Read::Ok) return nullptr;
  return j;
}

// The continue offer: it opens when the rise finds the top row full, shows one life icon per
// continue left after this one, and runs its countdown.
void ExpectOffer(const Scenario& s, const std::string& m, int livesShown) {
  EXPECT_EQ(Panels(s.Scene(m)), std::vector<std::string>{"pnl_RewardAd"}) << m;
  EXPECT_EQ(s.Scene(m).value("paused", false), true) << m;
  const json& tree = s.Tree(m);
  EXPECT_EQ(Obj(tree, "pnl_RewardAd", "img_Life1") != nullptr, livesShown >= 1) << m;
  EXPECT_EQ(Obj(tree, "pnl_RewardAd", "img_Life2") != nullptr, livesShown >= 2) << m;
  const json* ring = Obj(tree, "pnl_RewardAd", "img_RoundCountDown");
  ASSERT_NE(ring, nullptr) << m;
  EXPECT_GT(ring->value("fill", 0.0), 0.0) << m;
  EXPECT_LT(ring->value("fill", 1.0), 1.0) << m;
}

constexpr char kScenarioTag[] = "scenario";
using ScenarioTest = ScenarioFolderTest<kScenarioTag>;

// ---------------------------------------------------------------- a classic round

struct RoundCase {
  const char* name;
  int bestBefore;
  const char* panel;  // the score panel that opens
  int bestAfter;
};

void PrintTo(const RoundCase& c, std::ostream* os) {
  *os << c.name;
}

class ClassicRound : public ScenarioTest, public ::testing::WithParamInterface<RoundCase> {};

TEST_P(ClassicRound, FromTheStartScreenToTheScorePanel) {
  const RoundCase& c = GetParam();
  Scenario s("classic_round", dir, kClock, "player set maxScore " + std::to_string(c.bestBefore) + "\n");
  s.ExpectComplete({"start", "game", "laid", "merged", "offer", "grey", "end"});

  EXPECT_EQ(s.Scene("start")["scene"], 1);
  EXPECT_EQ(s.Scene("start")["state"], "StartSceneState");
  EXPECT_TRUE(HasPanel(s.Scene("start"), "StartPanel"));
  EXPECT_EQ(s.Scene("game")["scene"], 2);
  EXPECT_EQ(s.Scene("game")["state"], "MergeGameSceneState");
  EXPECT_EQ(s.Scene("game")["paused"], false);
  EXPECT_TRUE(Panels(s.Scene("game")).empty());

  // The drag merged the two 3s into a 4 in cell 1, and column 0 fell by a row.
  const std::vector<int> laid = Numbers(s.Board("laid")), merged = Numbers(s.Board("merged"));
  EXPECT_EQ(s.Board("merged")["score"], 3);
  EXPECT_EQ(merged[1], 4);
  for (int row = 0; row < 7; ++row)
    EXPECT_EQ(merged[static_cast<size_t>(row * 6)], laid[static_cast<size_t>(row * 6 + 6)]);
  EXPECT_EQ(merged[42], 0);
  for (int i = 2; i < 48; ++i) {
    if (i % 6 != 0) {
      EXPECT_EQ(merged[static_cast<size_t>(i)], laid[static_cast<size_t>(i)]) << "cell " << i;
    }
  }
  EXPECT_TRUE(AllIdle(s.Board("merged")));
  EXPECT_EQ(Text(s.Tree("merged"), "", "txt_CurScoreNumber"), "3");

  // The next rise found the top row occupied: the continue offer, with its countdown sound.
  ExpectOffer(s, "offer", 2);
  EXPECT_EQ(Text(s.Tree("offer"), "pnl_RewardAd", "txt_Score"), "3");
  EXPECT_EQ(s.Audio("offer")["bg"], "countDown");

  // Giving up greys the board out, then the score panel opens.
  const json& end = s.Scene("end");
  EXPECT_TRUE(HasPanel(end, c.panel)) << end.dump();
  EXPECT_FALSE(HasPanel(end, std::string(c.panel) == "pnl_Score" ? "pnl_NewScore" : "pnl_Score"))
      << end.dump();
  EXPECT_FALSE(HasPanel(end, "pnl_RewardAd"));
  EXPECT_EQ(end["paused"], true);
  EXPECT_EQ(s.Audio("end")["bg"], nullptr);
  const json& tree = s.Tree("end");
  EXPECT_EQ(Text(tree, c.panel, "txt_Score"), "3");
  EXPECT_EQ(Text(tree, c.panel, "txt_TwentyCount"), "x 0");
  const json* five = Obj(tree, c.panel, "tog_Number5");
  ASSERT_NE(five, nullptr);
  EXPECT_EQ(five->value("isOn", false), true);
  int blocks = 0, grey = 0;
  for (const json& o : tree) {
    if (o.contains("block")) ++blocks;
    const std::string p = o.value("path", "");
    if (p.size() > 10 && p.compare(p.size() - 10, 10, "/GrayBlock") == 0 &&
        o.value("sprite", "").rfind("GrayNumber/GrayNumber", 0) == 0)
      ++grey;
  }
  EXPECT_EQ(blocks, 47);
  EXPECT_EQ(grey, blocks) << "every block is greyed out";

  const json& player = s.Player("end");
  EXPECT_EQ(player["isInGaming"], false);
  EXPECT_EQ(player["curScore"], 3);
  EXPECT_EQ(player["maxScore"], c.bestAfter);
  EXPECT_EQ(player["userRoundCount"], 1);
  const json& events = s.Events("end");
  const json* finish = FindEvent(events, "analytics", "FinishOneRound");
  ASSERT_NE(finish, nullptr);
  EXPECT_EQ((*finish)["value"], 3);
  const json* tracked = FindEvent(events, "attribution2", "FinishOneRound");
  ASSERT_NE(tracked, nullptr);
  EXPECT_EQ((*tracked)["key"], "curScore");
  EXPECT_EQ(CountEvent(events, "ClickGameOverButton"), 1);
  EXPECT_EQ(CountEvent(events, "StartPanelClickStartGame"), 1);

  // A new best is stored the moment the round ends; a plain end reaches no save point.
  const json stored = StoredPlayer(dir);
  if (c.bestAfter != c.bestBefore) {
    EXPECT_EQ(CountEvent(events, "HasNewScore"), 1);
    ASSERT_FALSE(stored.is_null());
    EXPECT_EQ(stored["maxScore"], c.bestAfter);
  } else {
    EXPECT_EQ(CountEvent(events, "HasNewScore"), 0);
    EXPECT_TRUE(stored.is_null()) << "no save point was reached: " << stored.dump();
  }
}

INSTANTIATE_TEST_SUITE_P(Scenario, ClassicRound,
                         ::testing::Values(RoundCase{"NewBest", 0, "pnl_NewScore", 3},
                                           RoundCase{"EqualBest", 3, "pnl_Score", 3},
                                           RoundCase{"BelowBest", 1000, "pnl_Score", 1000}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- the pause panel

TEST_F(ScenarioTest, PauseStopsTheRoundResumeRetryAndHomeLeaveIt) {
  Scenario s("pause_retry_home", dir, std::string("--scene 2 ") + kClock);
  s.ExpectComplete({"playing", "paused", "still", "effect-off", "effect-on", "resumed", "running", "retry",
                    "leaving", "home"});
  EXPECT_EQ(s.Board("playing")["score"], 3);

  EXPECT_EQ(Panels(s.Scene("paused")), std::vector<std::string>{"pnl_GamePause"});
  EXPECT_EQ(s.Scene("paused")["paused"], true);
  EXPECT_EQ(Text(s.Tree("paused"), "pnl_GamePause", "txt_ScoreNumber"), "3");
  EXPECT_EQ(CountEvent(s.Events("paused"), "ClickPauseButton"), 1);
  // Two seconds on the pause panel do not run the rising-row clock.
  const float pausedAt = s.Board("paused")["curLevelTimer"].get<float>();
  EXPECT_FLOAT_EQ(s.Board("still")["curLevelTimer"].get<float>(), pausedAt);
  EXPECT_EQ(Numbers(s.Board("still")), Numbers(s.Board("paused")));

  // The effect switch flips the sprite and the audio manager's switch, and back.
  const json* off = Obj(s.Tree("effect-off"), "pnl_GamePause", "btn_Effect");
  const json* on = Obj(s.Tree("effect-on"), "pnl_GamePause", "btn_Effect");
  ASSERT_TRUE(off && on);
  EXPECT_EQ((*off)["sprite"], "StartPanel/EffectStop");
  EXPECT_EQ((*on)["sprite"], "StartPanel/Effect");
  EXPECT_EQ(s.Audio("effect-off")["effectOn"], false);
  EXPECT_EQ(s.Audio("effect-on")["effectOn"], true);

  EXPECT_TRUE(Panels(s.Scene("resumed")).empty());
  EXPECT_EQ(s.Scene("resumed")["paused"], false);
  EXPECT_GT(s.Board("running")["curLevelTimer"].get<float>(), pausedAt + 0.9f);

  // Retry: a fresh round of two start rows; the abandoned score is no best.
  EXPECT_TRUE(Panels(s.Scene("retry")).empty());
  EXPECT_EQ(s.Scene("retry")["paused"], false);
  const json& fresh = s.Board("retry");
  EXPECT_EQ(fresh["score"], 0);
  EXPECT_LT(fresh["curLevelTimer"].get<float>(), 0.5f);
  const std::vector<int> n = Numbers(fresh);
  for (int i = 0; i < 12; ++i) EXPECT_GE(n[static_cast<size_t>(i)], 1) << "cell " << i;
  for (int i = 12; i < 48; ++i) EXPECT_EQ(n[static_cast<size_t>(i)], 0) << "cell " << i;
  EXPECT_NE(Row(n, 0), Row(Numbers(s.Board("running")), 0));
  const json& p = s.Player("retry");
  EXPECT_EQ(p["userRoundCount"], 2);
  EXPECT_EQ(p["maxScore"], 0);
  EXPECT_EQ(p["curScore"], 0);
  EXPECT_EQ(p["curLeftRewardAdTimes"], 3);
  EXPECT_EQ(CountEvent(s.Events("retry"), "StartRound2"), 1);

  // Home: the transition starts at once and ends on the start screen, which resets the status.
  EXPECT_EQ(s.Scene("leaving")["changing"], true);
  EXPECT_EQ(s.Scene("home")["scene"], 1);
  EXPECT_EQ(s.Scene("home")["state"], "StartSceneState");
  EXPECT_TRUE(HasPanel(s.Scene("home"), "StartPanel"));
  EXPECT_EQ(s.Player("home")["isInGaming"], false);
  EXPECT_EQ(s.Player("home")["isInChallenge"], false);
}

// ---------------------------------------------------------------- continues

TEST_F(ScenarioTest, ThreeContinuesThroughTheVideoThenTheRoundEnds) {
  Scenario s("continue_video", dir, std::string("--scene 2 ") + kClock);
  s.ExpectComplete(
      {"offer1", "video1", "resumed1", "offer2", "resumed2", "offer3", "resumed3", "over", "score"});

  ExpectOffer(s, "offer1", 2);
  EXPECT_EQ(s.Player("offer1")["curLeftRewardAdTimes"], 3);
  EXPECT_EQ(s.Audio("offer1")["bg"], "countDown");

  // The video plays over the offer; the countdown sound stops.
  EXPECT_TRUE(HasPanel(s.Scene("video1"), "pnl_RewardAd"));
  EXPECT_NE(Obj(s.Tree("video1"), "", "RewardedVideoOverlay"), nullptr);
  EXPECT_EQ(s.Audio("video1")["bg"], nullptr);
  EXPECT_EQ(CountEvent(s.Events("video1"), "ShowRv"), 1);
  EXPECT_EQ(CountEvent(s.Events("video1"), "ClickRvButton"), 1);

  // 14 in the top row: the lower half went and the upper half fell into it.
  {
    const json& b = s.Board("resumed1");
    const std::vector<int> n = Numbers(b);
    EXPECT_TRUE(Panels(s.Scene("resumed1")).empty());
    EXPECT_EQ(b["paused"], false);
    for (int row = 0; row < 4; ++row) EXPECT_EQ(Row(n, row), FullRow(row + 4, 45)) << "row " << row;
    for (int row = 4; row < 8; ++row) EXPECT_EQ(Row(n, row), std::vector<int>(6, 0)) << "row " << row;
    EXPECT_TRUE(AllIdle(b));
    EXPECT_LT(b["curLevelTimer"].get<float>(), 1.5f) << "the rising-row timer restarts";
    EXPECT_EQ(s.Player("resumed1")["curLeftRewardAdTimes"], 2);
    EXPECT_EQ(Obj(s.Tree("offer2"), "", "RewardedVideoOverlay"), nullptr);
  }

  // 14 in the bottom row: the upper half went, the lower half stayed.
  ExpectOffer(s, "offer2", 1);
  {
    const std::vector<int> n = Numbers(s.Board("resumed2"));
    for (int row = 0; row < 4; ++row) EXPECT_EQ(Row(n, row), FullRow(row, 3)) << "row " << row;
    for (int row = 4; row < 8; ++row) EXPECT_EQ(Row(n, row), std::vector<int>(6, 0)) << "row " << row;
    EXPECT_EQ(s.Player("resumed2")["curLeftRewardAdTimes"], 1);
  }

  ExpectOffer(s, "offer3", 0);
  EXPECT_EQ(s.Player("resumed3")["curLeftRewardAdTimes"], 0);
  EXPECT_TRUE(Panels(s.Scene("resumed3")).empty());

  // No continue left: straight to the grey-out, then the plain score panel (0 is no new best).
  EXPECT_TRUE(Panels(s.Scene("over")).empty());
  EXPECT_EQ(s.Scene("over")["paused"], true);
  EXPECT_EQ(Panels(s.Scene("score")), std::vector<std::string>{"pnl_Score"});
  EXPECT_EQ(s.Player("score")["isInGaming"], false);
  EXPECT_EQ(CountEvent(s.Events("score"), "ShowRv"), 3);
}

TEST_F(ScenarioTest, NoFillKeepsTheOfferAndTheLoadRetriesFindAVideo) {
  Scenario s("continue_no_fill", dir, std::string("--scene 2 ") + kClock);
  s.ExpectComplete({"offer", "nofill", "filled", "video", "resumed"});
  ExpectOffer(s, "offer", 2);

  // Nothing to show: the click is logged, the offer stays and counts down.
  EXPECT_EQ(Panels(s.Scene("nofill")), std::vector<std::string>{"pnl_RewardAd"});
  EXPECT_EQ(Obj(s.Tree("nofill"), "", "RewardedVideoOverlay"), nullptr);
  EXPECT_EQ(CountEvent(s.Events("nofill"), "ClickRvButton"), 1);
  EXPECT_EQ(CountEvent(s.Events("nofill"), "ShowRv"), 0);
  EXPECT_EQ(s.Player("nofill")["curLeftRewardAdTimes"], 3);
  const float fillOffer = Obj(s.Tree("offer"), "pnl_RewardAd", "img_RoundCountDown")->value("fill", 0.0f);
  const float fillNoFill = Obj(s.Tree("nofill"), "pnl_RewardAd", "img_RoundCountDown")->value("fill", 0.0f);
  EXPECT_NEAR(fillOffer - fillNoFill, 0.2f, 0.02f) << "two seconds of a ten-second countdown";

  // Videos fill again; with no touch in between, a retry has loaded one: the first press shows it.
  EXPECT_NE(Obj(s.Tree("video"), "", "RewardedVideoOverlay"), nullptr);
  EXPECT_EQ(CountEvent(s.Events("video"), "ShowRv"), 1);
  EXPECT_EQ(CountEvent(s.Events("video"), "ClickRvButton"), 2);
  EXPECT_TRUE(Panels(s.Scene("resumed")).empty());
  EXPECT_EQ(s.Player("resumed")["curLeftRewardAdTimes"], 2);
  const std::vector<int> n = Numbers(s.Board("resumed"));
  for (int row = 4; row < 8; ++row) EXPECT_EQ(Row(n, row), std::vector<int>(6, 0)) << "row " << row;
}

class NoReward : public ScenarioTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(NoReward, VideoWithoutRewardGrantsNoContinue) {
  Scenario s("continue_no_reward", dir, std::string("--scene 2 ") + kClock, "", {{"@MODE@", GetParam()}});
  s.ExpectComplete({"offer", "ended", "later", "resumed"});
  ExpectOffer(s, "offer", 2);

  // The video is over without a reward: the offer is still up, the board untouched.
  EXPECT_EQ(Panels(s.Scene("ended")), std::vector<std::string>{"pnl_RewardAd"});
  EXPECT_EQ(s.Scene("ended")["paused"], true);
  EXPECT_EQ(Obj(s.Tree("ended"), "", "RewardedVideoOverlay"), nullptr);
  EXPECT_EQ(s.Player("ended")["curLeftRewardAdTimes"], 3);
  EXPECT_EQ(s.Player("ended")["blockData"], s.Player("offer")["blockData"]);
  EXPECT_EQ(s.Audio("ended")["bg"], nullptr) << "the countdown sound does not come back";
  // ... and its countdown runs on.
  const float ended = Obj(s.Tree("ended"), "pnl_RewardAd", "img_RoundCountDown")->value("fill", 0.0f);
  const float later = Obj(s.Tree("later"), "pnl_RewardAd", "img_RoundCountDown")->value("fill", 0.0f);
  EXPECT_NEAR(ended - later, 0.1f, 0.02f);

  // A full video afterwards still continues.
  EXPECT_TRUE(Panels(s.Scene("resumed")).empty());
  EXPECT_EQ(s.Player("resumed")["curLeftRewardAdTimes"], 2);
}

INSTANTIATE_TEST_SUITE_P(Scenario, NoReward, ::testing::Values("close-early", "fail-show"),
                         [](const auto& info) {
                           std::string n = info.param;
                           n.erase(std::remove(n.begin(), n.end(), '-'), n.end());
                           return n;
                         });

// ---------------------------------------------------------------- a resumed round

TEST_F(ScenarioTest, QuitThenStartAgainResumesTheStoredBoardBehindTheWaitingPanel) {
  Scenario first("resume_first_run", dir, std::string("--scene 2 ") + kClock);
  first.ExpectComplete({"before"});
  const json stored = StoredPlayer(dir);
  ASSERT_FALSE(stored.is_null()) << "quitting stores the record";
  EXPECT_EQ(stored["isInGaming"], true);
  EXPECT_EQ(stored["curScore"], 3);
  EXPECT_EQ(stored["isNewUser"], false);
  EXPECT_EQ(stored["blockData"], first.Player("before")["blockData"]);

  // A later start on the same folder, from the loading screen, with another seed and clock.
  Scenario second("resume_second_run", dir, "--seed 7 --now 2021-03-15T11:00:00");
  second.ExpectComplete({"resumed", "continued", "running"});
  const json& scene = second.Scene("resumed");
  EXPECT_EQ(scene["scene"], 2) << "the loading screen opens the game directly";
  EXPECT_EQ(Panels(scene), std::vector<std::string>{"pnl_GameWaiting"});
  EXPECT_EQ(scene["paused"], true);

  // The board behind the panel is the stored snapshot: numbers, links and the row timer.
  const json& before = first.Board("before");
  const json& resumed = second.Board("resumed");
  EXPECT_EQ(Numbers(resumed), Numbers(before));
  for (size_t i = 0; i < 48; ++i) {
    if (before["cells"][i].is_null()) continue;
    auto a = before["cells"][i]["links"].get<std::vector<int>>(),
         b = resumed["cells"][i]["links"].get<std::vector<int>>();
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    EXPECT_EQ(b, a) << "links of cell " << i;
  }
  EXPECT_EQ(before["cells"][0]["links"], json::array({1}));
  EXPECT_EQ(before["cells"][12]["links"], json::array({6}));
  EXPECT_EQ(resumed["score"], 3);
  EXPECT_NEAR(resumed["curLevelTimer"].get<float>(), stored["curLevelTime"].get<float>(), 1e-4);
  EXPECT_NEAR(resumed["newLevelTimer"].get<float>(), stored["newLevelTime"].get<float>(), 1e-4);
  EXPECT_TRUE(gameplay::BoardProblems(resumed).empty());

  // Its button resumes play, and the clock runs on from the stored time.
  EXPECT_TRUE(Panels(second.Scene("continued")).empty());
  EXPECT_EQ(second.Scene("continued")["paused"], false);
  EXPECT_GT(second.Board("running")["curLevelTimer"].get<float>(),
            resumed["curLevelTimer"].get<float>() + 0.9f);
  EXPECT_EQ(Numbers(second.Board("running")), Numbers(before));
}

}  // namespace

namespace {

// The last effect played in a moment's `dump audio`, or "" when none.
std::string LastEffect(const json& audio) {
  const json& e = audio.value("effects", json::array());
  return e.empty() ? "" : e.back().get<std::string>();
}

TEST_F(ScenarioTest, TheMergeSoundStepsUpWithTheNumberMadeAndTheSwitchSilencesEveryEffect) {
  struct Case {
    int merged;  // two blocks of this number merge
    const char* clip;
    const char* celebration;  // the panel the number made opens, closed before the next case
  };
  const Case cases[] = {{1, "merge2", nullptr},   {2, "merge3", nullptr},
                        {9, "merge10", nullptr},  {14, "merge15", "pnl_GameReach15"},
                        {18, "merge19", nullptr}, {19, "topNumber", "pnl_GameReach20"}};
  std::string steps;
  for (const Case& c : cases) {
    const std::string n = std::to_string(c.merged);
    steps += "board clear\nboard put 0 " + n + "\nboard put 1 " + n +
             "\ndrag -450 -740 -270 -740\nwait 2\necho @made" + n + "\ndump audio\n";
    if (c.celebration) steps += std::string("tap ") + c.celebration + "/btn_ReachPanelContinue\nframes 2\n";
  }
  std::string full;
  for (int i = 0; i < 48; ++i)
    full += "board put " + std::to_string(i) + " " + std::to_string(kFull[i]) + "\n";
  Scenario s("merge_sounds", dir, std::string("--scene 2 ") + kClock, "",
             {{"@CASES@", steps}, {"@FULL@", full}});
  std::vector<std::string> moments = {"off", "offMerged", "over"};
  for (const Case& c : cases) moments.push_back("made" + std::to_string(c.merged));
  s.ExpectComplete(moments);

  size_t before = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.merged);
    const json& audio = s.Audio("made" + std::to_string(c.merged));
    // One merge, one clip (the celebrations' buttons click in between).
    std::vector<std::string> played;
    for (size_t i = before; i < audio["effects"].size(); ++i)
      if (audio["effects"][i] != "buttonPress") played.push_back(audio["effects"][i]);
    EXPECT_EQ(played, std::vector<std::string>{c.clip});
    before = audio["effects"].size();
  }
  // Switched off: the merge plays nothing (the switch's own button sound came before it).
  EXPECT_EQ(s.Audio("off")["effectOn"], false);
  EXPECT_EQ(s.Audio("offMerged")["effects"], s.Audio("off")["effects"]);
  // Switched on again, the round's end has its own clip.
  EXPECT_EQ(s.Audio("over")["effectOn"], true);
  EXPECT_EQ(LastEffect(s.Audio("over")), "roundOver");
}

}  // namespace

namespace {

TEST_F(ScenarioTest, LinksShowGoldClaspsCentredOnTheirSeams) {
  Scenario s("board_art", dir, std::string("--scene 2 ") + kClock);
  s.ExpectComplete({"linked"});
  struct Clasp {
    const char* leaf;
    const char* sprite;
    float cx, cy, w, h;
  };
  // 0-1 side by side (seam x -360), 0-6 one above the other (seam y -650); each end shows it.
  const Clasp clasps[] = {{"RightConnect", "Game/link_h", -360, -740, 68, 36},
                          {"LeftConnect", "Game/link_h", -360, -740, 68, 36},
                          {"UpConnect", "Game/link_v", -450, -650, 36, 68},
                          {"BottomConnect", "Game/link_v", -450, -650, 36, 68}};
  for (const Clasp& c : clasps) {
    SCOPED_TRACE(c.leaf);
    const json* o = Obj(s.Tree("linked"), "", c.leaf);
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->value("sprite", ""), c.sprite);
    const json& r = (*o)["rect"];
    EXPECT_FLOAT_EQ(r[0].get<float>() + r[2].get<float>() / 2, c.cx);
    EXPECT_FLOAT_EQ(r[1].get<float>() + r[3].get<float>() / 2, c.cy);
    EXPECT_FLOAT_EQ(r[2].get<float>(), c.w);
    EXPECT_FLOAT_EQ(r[3].get<float>(), c.h);
  }
}

TEST_F(ScenarioTest, TheTutorialHintHidesWhileABlockIsHeld) {
  Scenario s("tutorial_hint", dir, kClock);
  s.ExpectComplete({"shown", "held", "released"});
  EXPECT_NE(Obj(s.Tree("shown"), "", "img_NewUserGuide"), nullptr);
  EXPECT_EQ(Obj(s.Tree("held"), "", "img_NewUserGuide"), nullptr) << "drawn over the held block";
  EXPECT_NE(Obj(s.Tree("released"), "", "img_NewUserGuide"), nullptr);
}

}  // namespace
