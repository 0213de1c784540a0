// Whole-game scenarios of the tutorial and the daily challenges: the scripts tests/scenarios/
// tutorial_*.txt and dc_*.txt run through the real binary; each "echo @name" marks a moment and
// the dumps that follow belong to it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "tests/app/RunBinary.h"
#include "tests/common/EventDump.h"

namespace {

using nlohmann::json;

// 15 March 2021: March starts on a Monday, so 10 March sits in the cell named "11".
const char* kMidMarch = "--seed 1 --now 2021-03-15T10:00:00";

class Moments {
 public:
  Moments(const std::string& name, const std::string& dir, const std::string& args) : mName(name) {
    std::ifstream in(std::string(QUORBIT_SOURCE_DIR) + "/tests/scenarios/" + name + ".txt");
    std::stringstream text;
    text << in.rdbuf();
    std::string script = text.str();
    for (size_t at = script.find("@DIR@"); at != std::string::npos;
         at = script.find("@DIR@", at + dir.size()))
      script.replace(at, 5, dir);
    run = RunScript(script, dir, args);
    std::string label;
    for (const std::string& line : run.lines) {
      if (!line.empty() && line[0] == '@') {
        label = line.substr(1);
        mAt[label];
        continue;
      }
      auto j = json::parse(line, nullptr, false);
      if (!j.is_discarded()) mAt[label].push_back(std::move(j));
    }
  }

  void ExpectComplete(const std::vector<std::string>& moments) const {
    ASSERT_EQ(run.status, 0) << mName << ": " << (run.lines.empty() ? "" : run.lines.back());
    for (const json& j : run.json) ASSERT_FALSE(j.is_object() && j.contains("error")) << j.dump();
    for (const std::string& m : moments) ASSERT_TRUE(mAt.count(m)) << mName << " never reached @" << m;
  }

  const json& Scene(const std::string& m) const {
    return Get(m, [](const json& j) { return j.is_object() && j.contains("scene"); });
  }
  const json& Board(const std::string& m) const {
    return Get(m, [](const json& j) { return j.is_object() && j.contains("cells"); });
  }
  const json& Player(const std::string& m) const {
    return Get(m, [](const json& j) { return j.is_object() && j.contains("blockData"); });
  }
  const json& Events(const std::string& m) const {
    return Get(m, [](const json& j) { return j.is_object() && j.contains("sent"); });
  }
  const json& Tree(const std::string& m) const {
    return Get(m, [](const json& j) { return j.is_array(); });
  }
  // "dump challenges" prints the stored value, null while nothing has been stored.
  const json& Challenges(const std::string& m) const {
    return Get(m, [](const json& j) {
      if (j.is_null()) return true;
      if (!j.is_object() || j.empty()) return false;
      const json& first = j.begin().value();
      return first.is_object() && first.contains("ChallengeSts");
    });
  }

  BinaryRun run;

 private:
  const json& Get(const std::string& m, bool (*is)(const json&)) const {
    static const json none = json::object();
    auto it = mAt.find(m);
    if (it != mAt.end())
      for (const json& j : it->second)
        if (is(j)) return j;
    ADD_FAILURE() << mName << ": @" << m << " lacks the dump asked for";
    return none;
  }

  std::string mName;
  std::map<std::string, std::vector<json>> mAt;
};

constexpr char kChallengeTag[] = "dc-scenario";
using ChallengeScenario = ScenarioFolderTest<kChallengeTag>;

bool EndsWithSegment(const std::string& path, const std::string& leaf) {
  return path == leaf ||
         (path.size() > leaf.size() && path.compare(path.size() - leaf.size(), leaf.size(), leaf) == 0 &&
          path[path.size() - leaf.size() - 1] == '/');
}

// The active object whose path ends in `leaf` (one or more whole segments); null when none is.
const json* Obj(const json& tree, const std::string& leaf) {
  for (const json& o : tree)
    if (EndsWithSegment(o.value("path", ""), leaf)) return &o;
  return nullptr;
}

std::string Field(const json& tree, const std::string& leaf, const char* field) {
  const json* o = Obj(tree, leaf);
  return o && o->contains(field) ? o->at(field).get<std::string>()
                                 : "<no " + std::string(field) + " at " + leaf + ">";
}

std::string Text(const json& tree, const std::string& leaf) {
  return Field(tree, leaf, "text");
}
std::string Sprite(const json& tree, const std::string& leaf) {
  return Field(tree, leaf, "sprite");
}

std::vector<std::string> Panels(const json& scene) {
  return scene.value("panels", std::vector<std::string>{});
}

// Cell -> number of every occupied cell.
std::map<int, int> Blocks(const json& board) {
  std::map<int, int> b;
  const json& cells = board.at("cells");
  for (size_t i = 0; i < cells.size(); ++i)
    if (!cells[i].is_null()) b[static_cast<int>(i)] = cells[i].at("n").get<int>();
  return b;
}

using testkit::CountEvent;

double LeftTime(const json& player) {
  return player.value("challengeLeftTime", -1000.0);
}

// ---------------------------------------------------------------- the tutorial

struct TutorialStep {
  int step;
  std::map<int, int> blocks;  // what the board holds when the step begins
  const char* hint;           // the hint's sprite, null when the hint is hidden
  const char* guide;          // the guide line, null when the guide panel is closed
};

// The six moves as the hints show them; each row is the board the previous move leaves.
const TutorialStep kSteps[] = {
    {1,
     {{0, 2}, {1, 5}, {2, 2}, {4, 6}, {5, 3}, {11, 4}},
     "NormalNumber/Number2",
     "Drag and merge the same number"},
    {2, {{1, 5}, {2, 3}, {4, 6}, {5, 3}, {11, 4}}, "NormalNumber/Number4", "Move the number away"},
    {3, {{1, 5}, {2, 3}, {3, 4}, {4, 6}, {5, 3}}, "NormalNumber/Number3", "Drag and merge the same number"},
    {4, {{1, 5}, {2, 4}, {3, 4}, {4, 6}}, "NormalNumber/Number4", "Drag and merge the same number"},
    {5, {{1, 5}, {3, 5}, {4, 6}}, "NormalNumber/Number5", nullptr},
    {6, {{3, 6}, {4, 6}}, "NormalNumber/Number6", nullptr},
    {7, {{4, 7}}, nullptr, nullptr},
};

TEST_F(ChallengeScenario, NewPlayerPlaysTheTutorialStepByStepIntoAClassicRound) {
  Moments s("tutorial_first_start", dir, kMidMarch);
  s.ExpectComplete(
      {"loading", "step1", "step2", "step3", "step4", "step5", "step6", "step7", "classic", "risen"});

  EXPECT_EQ(s.Scene("loading").value("state", ""), "LoadingSceneState");
  EXPECT_EQ(s.Scene("loading").value("scene", -1), 0);
  // No record yet: the first start goes from loading straight into the tutorial round.
  const json& first = s.Player("step1");
  EXPECT_EQ(first.value("isNewUser", false), true);
  EXPECT_EQ(first.value("isInChallenge", true), false);

  for (const TutorialStep& t : kSteps) {
    const std::string m = "step" + std::to_string(t.step);
    SCOPED_TRACE(m);
    const json& scene = s.Scene(m);
    EXPECT_EQ(scene.value("state", ""), "MergeGameSceneState");
    const json& board = s.Board(m);
    EXPECT_EQ(board.value("newUserStep", 0), t.step);
    EXPECT_EQ(Blocks(board), t.blocks);
    for (const json& c : board.at("cells"))
      if (!c.is_null()) {
        EXPECT_EQ(c.at("status"), "IDLE");
      }
    // The tutorial raises no row.
    for (const json& c : board.at("incoming")) EXPECT_TRUE(c.is_null());

    const json& tree = s.Tree(m);
    if (t.hint)
      EXPECT_EQ(Sprite(tree, "img_NewUserGuide"), t.hint);
    else
      EXPECT_EQ(Obj(tree, "img_NewUserGuide"), nullptr);
    const bool guideOpen = Panels(scene) == std::vector<std::string>{"pnl_GameGuide"};
    if (t.guide) {
      EXPECT_TRUE(guideOpen);
      EXPECT_EQ(Text(tree, "pnl_GameGuide/img_GuideBubble/txt_GuideText"), t.guide);
      EXPECT_EQ(Obj(tree, "img_LastGuideTip"), nullptr);
    } else if (t.step < 7) {
      EXPECT_TRUE(Panels(scene).empty());
      EXPECT_EQ(Obj(tree, "pnl_GameGuide"), nullptr);
    }
  }

  // After the sixth merge the final tip opens; the guide line is gone and the row timer is
  // already full, so the first row rises as soon as the round starts.
  const json& tip = s.Tree("step7");
  EXPECT_EQ(Panels(s.Scene("step7")), std::vector<std::string>{"pnl_GameGuide"});
  EXPECT_NE(Obj(tip, "img_LastGuideTip/img_Card/btn_NewGameStartAfterGuide"), nullptr);
  EXPECT_EQ(Obj(tip, "txt_GuideText"), nullptr);
  EXPECT_GE(s.Board("step7").value("curLevelTimer", 0.0), 100.0);

  // The first tutorial logs each first-time step once.
  const json& ev = s.Events("step7");
  EXPECT_EQ(CountEvent(ev, "analytics", "EnterNewUserTeach"), 1);
  EXPECT_EQ(CountEvent(ev, "analytics", "FinishNewUserStep1"), 1);
  EXPECT_EQ(CountEvent(ev, "analytics", "FinishNewUserStep3"), 1);
  EXPECT_EQ(CountEvent(ev, "analytics", "FinishAllNewUserSteps"), 1);

  // The classic round: the guide closes and a full row comes up under the 7 at once.
  EXPECT_TRUE(Panels(s.Scene("classic")).empty());
  EXPECT_EQ(s.Scene("classic").value("paused", true), false);
  const json& risen = s.Board("risen");
  std::map<int, int> after = Blocks(risen);
  ASSERT_EQ(after.count(10), 1u) << risen.dump();
  EXPECT_EQ(after[10], 7);
  for (int cell = 0; cell < 6; ++cell) EXPECT_EQ(after.count(cell), 1u) << "row 0 cell " << cell;
  EXPECT_EQ(after.size(), 7u);
  EXPECT_EQ(risen.value("maxNumber", 0), 20);
  const json& player = s.Player("risen");
  EXPECT_EQ(player.value("isNewUser", true), false);
  EXPECT_EQ(player.value("isFirstAllNewUserStep", true), false);
  EXPECT_EQ(player.value("isInChallenge", true), false);
}

// ---------------------------------------------------------------- a won challenge

TEST_F(ChallengeScenario, PastDayChallengeWonAndTheCalendarCrownsTheDay) {
  Moments s("dc_past_day_win", dir, kMidMarch);
  s.ExpectComplete({"start", "calendar", "picked", "select", "round", "flying", "won", "replay", "crowned"});

  EXPECT_EQ(s.Scene("start").value("state", ""), "StartSceneState");

  // The calendar opens on the current month with today marked, later days as future days and no
  // crown anywhere.
  const json& cal = s.Tree("calendar");
  EXPECT_EQ(Panels(s.Scene("calendar")), (std::vector<std::string>{"StartPanel", "DailyChallenge"}));
  EXPECT_EQ(Text(cal, "TextCurMonth"), "Mar 2021");
  EXPECT_EQ(Obj(cal, "DateItems/1"), nullptr) << "1 March is a Monday: the Sunday cell is blank";
  EXPECT_EQ(Text(cal, "DateItems/2/TextCurDayNum"), "1");
  EXPECT_EQ(Text(cal, "DateItems/11/TextCurDayNum"), "10");
  EXPECT_EQ(Sprite(cal, "DateItems/11/ButtonDate"), "UI/day_normal");
  EXPECT_EQ(Sprite(cal, "DateItems/16/ButtonDate"), "UI/day_today");
  EXPECT_EQ(Sprite(cal, "DateItems/17/ButtonDate"), "UI/day_future");
  EXPECT_EQ(Text(cal, "DateItems/32/TextCurDayNum"), "31");
  EXPECT_EQ(Obj(cal, "DateItems/33"), nullptr) << "no cell after 31 March";
  for (const json& o : cal) EXPECT_FALSE(EndsWithSegment(o.value("path", ""), "ImageCrown")) << o.dump();
  EXPECT_EQ(Text(cal, "TextMonthCrownNum"), ": 0");
  EXPECT_TRUE(s.Challenges("calendar").is_null());

  // Picking 10 March selects it.
  const json& picked = s.Tree("picked");
  EXPECT_NE(Obj(picked, "DateItems/11/ImageSelected"), nullptr);
  EXPECT_EQ(Text(picked, "TextSelectDayInfo"), "10 Mar");

  // The selection screen lists the day's three challenges; the first is 19 x 1 in 2 minutes.
  const json& sel = s.Tree("select");
  EXPECT_EQ(Text(sel, "SelectItem0/img_Level/txt_Level"), "EASY");
  EXPECT_EQ(Text(sel, "SelectItem1/img_Level/txt_Level"), "NORMAL");
  EXPECT_EQ(Text(sel, "SelectItem2/img_Level/txt_Level"), "HARD");
  EXPECT_EQ(Text(sel, "SelectItem0/TextDCDesc"), "gain 19x1");
  EXPECT_EQ(Sprite(sel, "SelectItem0/ImageDCIcon"), "DailyChallenge/Select/dc_target_3min");
  EXPECT_EQ(Text(sel, "SelectItem0/TextTimeLimit"), "2");
  for (const char* item : {"SelectItem0", "SelectItem1", "SelectItem2"})
    EXPECT_NE(Obj(sel, std::string(item) + "/btn_StartChallenge"), nullptr) << item;

  // The challenge round: the stored target is that day's, the title bar shows it and the clock.
  const json& player = s.Player("round");
  EXPECT_EQ(player.value("isInChallenge", false), true);
  const json& target = player.at("curGameTarget");
  EXPECT_EQ(target.value("dateKey", ""), "20210310");
  EXPECT_EQ(target.value("targetType", -1), 1);
  EXPECT_EQ(target.value("targetNumber", 0), 19);
  EXPECT_EQ(target.value("targetCount", 0), 1);
  EXPECT_EQ(s.Board("round").value("maxNumber", 0), 19);
  EXPECT_GT(LeftTime(player), 110.0);
  EXPECT_LT(LeftTime(player), 120.0);
  const json& bar = s.Tree("round");
  EXPECT_EQ(Sprite(bar, "dailyChallengeTitlePanel/img_TargetNumber"), "NormalNumber/Number19");
  EXPECT_EQ(Text(bar, "dailyChallengeTitlePanel/txt_CurTargetNumber"), "x 0");
  EXPECT_NE(Obj(bar, "pnl_TargetTime/txt_TimeCountDown"), nullptr);

  // The merge of the two 18s makes the target, which leaves the board; the clock stops at once.
  EXPECT_TRUE(Blocks(s.Board("flying")).empty());
  EXPECT_EQ(s.Board("flying").value("paused", false), true);
  const double stopped = LeftTime(s.Player("flying"));

  // The win panel: the day is recorded under the template position, and the clock stood still.
  EXPECT_EQ(Panels(s.Scene("won")), std::vector<std::string>{"dailyChallengeWinPanel"});
  const json& won = s.Tree("won");
  EXPECT_NE(Obj(won, "dailyChallengeWinPanel/img_Card/btn_Continue"), nullptr);
  EXPECT_EQ(Obj(won, "dailyChallengeFailPanel"), nullptr);
  // An earlier day's crown is named by its day, not called today's.
  EXPECT_EQ(Text(won, "dailyChallengeWinPanel/img_Card/txt_Message"), "You won the crown of March 10!");
  EXPECT_EQ(s.Player("won").value("curTwentyCount", 0), 1);
  EXPECT_DOUBLE_EQ(LeftTime(s.Player("won")), stopped);
  const json record = {
      {"20210310", {{"DateKey", "20210310"}, {"ChallengeSts", {{{"Index", 6}, {"IsCompleted", true}}}}}}};
  EXPECT_EQ(s.Challenges("won"), record);
  EXPECT_EQ(CountEvent(s.Events("won"), "analytics", "FinishTimeLimitedC"), 1);
  EXPECT_EQ(CountEvent(s.Events("won"), "analytics", "FailTimeLimitedC"), 0);

  // Continue opens the calendar on the challenge's month; the big crown is on its way and the day
  // still shows its number.
  EXPECT_EQ(Panels(s.Scene("replay")), std::vector<std::string>{"DailyChallenge"});
  const json& replay = s.Tree("replay");
  EXPECT_NE(Obj(replay, "ImageAnimCrown"), nullptr);
  EXPECT_EQ(Text(replay, "DateItems/11/TextCurDayNum"), "10");
  EXPECT_EQ(Obj(replay, "DateItems/11/ImageCrown"), nullptr);
  EXPECT_EQ(Text(replay, "TextMonthCrownNum"), ": 0");

  // When the replay is over the day wears the crown and the month counts it.
  const json& crowned = s.Tree("crowned");
  EXPECT_EQ(Text(crowned, "TextCurMonth"), "Mar 2021");
  EXPECT_EQ(Sprite(crowned, "DateItems/11/ImageCrown"), "UI/crown");
  EXPECT_EQ(Obj(crowned, "DateItems/11/TextCurDayNum"), nullptr);
  EXPECT_EQ(Obj(crowned, "ImageAnimCrown"), nullptr);
  for (const json& o : crowned) {
    const std::string p = o.value("path", "");
    if (EndsWithSegment(p, "ImageCrown")) {
      EXPECT_TRUE(EndsWithSegment(p, "DateItems/11/ImageCrown")) << p;
    }
  }
  EXPECT_EQ(Text(crowned, "TextMonthCrownNum"), ": 1");
  const json* progress = Obj(crowned, "ImageMedalProgress");
  ASSERT_NE(progress, nullptr);
  EXPECT_NEAR(progress->value("fill", 0.0), 1.0 / 31.0, 1e-6);
  const json* dayCrown = Obj(crowned, "ImageDayCrown");
  ASSERT_NE(dayCrown, nullptr);
  EXPECT_DOUBLE_EQ(dayCrown->value("fill", 0.0), 1.0);
  EXPECT_EQ(s.Challenges("crowned"), record);
}

// ---------------------------------------------------------------- a challenge that runs out

TEST_F(ChallengeScenario, TimeRunsOutTheVideoAddsThirtySecondsThenTheFailPanel) {
  Moments s("dc_time_runs_out", dir, kMidMarch);
  s.ExpectComplete({"started", "closing", "offer1", "resumed", "offer2", "grey", "fail", "retry"});

  const json& start = s.Player("started");
  EXPECT_EQ(start.at("curGameTarget").value("targetType", -1), 1);
  EXPECT_EQ(start.value("curLeftRewardAdTimes", 0), 3);
  EXPECT_TRUE(Panels(s.Scene("closing")).empty());
  EXPECT_GT(LeftTime(s.Player("closing")), 0.0);

  // At zero the continue offer opens on a paused round, the clock reading 0.00.
  const json& offer = s.Scene("offer1");
  EXPECT_EQ(Panels(offer), std::vector<std::string>{"pnl_RewardAd"});
  EXPECT_EQ(offer.value("paused", false), true);
  EXPECT_LE(LeftTime(s.Player("offer1")), 0.0);
  EXPECT_GT(LeftTime(s.Player("offer1")), -0.1);
  EXPECT_EQ(Text(s.Tree("offer1"), "pnl_TargetTime/txt_TimeCountDown"), "0.00");

  // The video gives 30 s more and uses no continue.
  const json& resumed = s.Player("resumed");
  EXPECT_TRUE(Panels(s.Scene("resumed")).empty());
  EXPECT_EQ(s.Scene("resumed").value("paused", true), false);
  EXPECT_GT(LeftTime(resumed), 26.0);
  EXPECT_LE(LeftTime(resumed), 30.0);
  EXPECT_EQ(resumed.value("curLeftRewardAdTimes", 0), 3);
  char shown[16];
  std::snprintf(shown, sizeof shown, "%.2f", LeftTime(resumed));
  EXPECT_EQ(Text(s.Tree("resumed"), "pnl_TargetTime/txt_TimeCountDown"), shown);

  // It runs out again: the offer is back, as a time-out never uses up the continues.
  EXPECT_EQ(Panels(s.Scene("offer2")), std::vector<std::string>{"pnl_RewardAd"});
  EXPECT_LE(LeftTime(s.Player("offer2")), 0.0);
  EXPECT_NE(Obj(s.Tree("offer2"), "btn_ClickGameOver"), nullptr);

  // Giving up greys the board out; the fail panel follows, never the win panel.
  EXPECT_TRUE(Panels(s.Scene("grey")).empty());
  EXPECT_EQ(Panels(s.Scene("fail")), std::vector<std::string>{"dailyChallengeFailPanel"});
  const json& fail = s.Tree("fail");
  EXPECT_EQ(Obj(fail, "dailyChallengeWinPanel"), nullptr);
  EXPECT_NE(Obj(fail, "dailyChallengeFailPanel/img_Card/btn_ClickRetryBtn"), nullptr);
  int highest = 0;
  for (auto& [cell, n] : Blocks(s.Board("fail"))) highest = std::max(highest, n);
  ASSERT_GT(highest, 0);
  EXPECT_EQ(Sprite(fail, "dailyChallengeFailPanel/img_Card/img_Number"),
            "NormalNumber/Number" + std::to_string(highest));
  EXPECT_EQ(s.Player("fail").value("curTwentyCount", -1), 0);
  const json& ev = s.Events("fail");
  EXPECT_EQ(CountEvent(ev, "analytics", "FailTimeLimitedC"), 1);
  EXPECT_EQ(CountEvent(ev, "analytics", "FinishTimeLimitedC"), 0);
  EXPECT_TRUE(s.Challenges("fail").is_null()) << "a lost challenge records nothing";

  // Retry starts the same challenge over with the whole time.
  EXPECT_TRUE(Panels(s.Scene("retry")).empty());
  const json& retry = s.Player("retry");
  EXPECT_EQ(retry.at("curGameTarget"), start.at("curGameTarget"));
  EXPECT_GT(LeftTime(retry), 115.0);
  EXPECT_LE(LeftTime(retry), 120.0);
}

}  // namespace
