// How the game answers touches and shows its popups, through the real binary: pressed buttons,
// lifted and refused blocks, the share notice, the popups' entrance and the best score. All of it
// lives in the drawing (`dump tree` shows it as "scale", "turn" and "alpha"); positions, rects
// and the round flow stay as they were.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/app/RunBinary.h"

namespace {

using nlohmann::json;

constexpr char kTag[] = "feel";
using FeelScenario = ScenarioFolderTest<kTag>;
const char* kArgs = "--seed 1 --now 2021-03-15T10:00:00";

// A run of tests/scenarios/<name>.txt with its markers replaced, its dumps kept per "echo @moment".
struct Moments {
  BinaryRun run;
  std::map<std::string, std::vector<json>> at;

  Moments(const std::string& name, const std::string& dir,
          const std::map<std::string, std::string>& subst = {}) {
    std::ifstream in(std::string(QUORBIT_SOURCE_DIR) + "/tests/scenarios/" + name + ".txt");
    std::stringstream text;
    text << in.rdbuf();
    std::string script = text.str();
    for (auto& [from, to] : subst)
      for (size_t p = script.find(from); p != std::string::npos; p = script.find(from, p + to.size()))
        script.replace(p, from.size(), to);
    run = RunScript(script, dir, kArgs);
    std::string label;
    for (const std::string& line : run.lines) {
      if (!line.empty() && line[0] == '@') {
        label = line.substr(1);
        continue;
      }
      json j = json::parse(line, nullptr, false);
      if (!j.is_discarded()) at[label].push_back(j);
    }
  }
  void ExpectComplete() const {
    ASSERT_EQ(run.status, 0) << (run.lines.empty() ? "" : run.lines.back());
    for (const json& j : run.json) ASSERT_FALSE(j.is_object() && j.contains("error")) << j.dump();
  }
  const json& Get(const std::string& m, bool (*is)(const json&)) const {
    static const json none;
    auto it = at.find(m);
    if (it != at.end())
      for (const json& j : it->second)
        if (is(j)) return j;
    ADD_FAILURE() << "@" << m << " lacks the dump asked for";
    return none;
  }
  const json& Tree(const std::string& m) const {
    return Get(m, [](const json& j) { return j.is_array(); });
  }
  const json& Board(const std::string& m) const {
    return Get(m, [](const json& j) { return j.is_object() && j.contains("cells"); });
  }
  const json& Audio(const std::string& m) const {
    return Get(m, [](const json& j) { return j.is_object() && j.contains("effects"); });
  }
  const json& Scene(const std::string& m) const {
    return Get(m, [](const json& j) { return j.is_object() && j.contains("scene"); });
  }
};

bool EndsWith(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0 &&
         (s.size() == tail.size() || s[s.size() - tail.size() - 1] == '/');
}

// The entry whose path ends in `leaf`; null when none is listed.
const json* Obj(const json& tree, const std::string& leaf) {
  for (const json& o : tree)
    if (EndsWith(o.value("path", ""), leaf)) return &o;
  return nullptr;
}

// The entries of blocks, by cell.
std::map<int, json> Blocks(const json& tree) {
  std::map<int, json> out;
  for (const json& o : tree)
    if (o.contains("block")) out[o["block"].value("cell", -1)] = o;
  return out;
}

float Value(const json* o, const char* key) {
  return o && o->contains(key) ? (*o)[key].get<float>() : 1.0f;
}

int Count(const json& list, const std::string& what) {
  int n = 0;
  for (const json& e : list) n += e == what;
  return n;
}

int Listed(const json& tree, const std::string& leaf) {
  int n = 0;
  for (const json& o : tree) n += EndsWith(o.value("path", ""), leaf);
  return n;
}

// Where the board keeps its blocks: number and position of each cell (statuses follow the finger).
json Cells(const json& board) {
  json out = json::array();
  for (const json& c : board.value("cells", json::array()))
    out.push_back(c.is_null() ? c : json{c["n"], c["x"], c["y"]});
  return out;
}

// The numbers of the cells only (a drag may press a block a little into a neighbour's cell).
json Numbers(const json& board) {
  json out = json::array();
  for (const json& c : board.value("cells", json::array())) out.push_back(c.is_null() ? c : c["n"]);
  return out;
}

TEST_F(FeelScenario, APressedButtonShrinksWhileHeldAndSpringsBackWithoutMovingItsRect) {
  struct Case {
    const char* name;
    const char* x;
    const char* y;
  } cases[] = {
      {"btn_StartGame", "0", "-420"},
      {"btn_OpenDailyChallenge", "0", "-640"},
      {"tog_Number10", "0", "-45"},  // a toggle of the start number
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Moments m("touch_press", dir + "/" + c.name, {{"@X@", c.x}, {"@Y@", c.y}});
    m.ExpectComplete();
    const json* rest = Obj(m.Tree("rest"), c.name);
    const json* held = Obj(m.Tree("held"), c.name);
    const json* springing = Obj(m.Tree("springing"), c.name);
    const json* back = Obj(m.Tree("back"), c.name);
    ASSERT_TRUE(rest && held && springing && back);
    EXPECT_FALSE(rest->contains("scale"));
    EXPECT_NEAR(Value(held, "scale"), 0.92f, 0.002f);
    EXPECT_EQ(held->at("rect"), rest->at("rect")) << "the hit area stays as laid out";
    ASSERT_TRUE(springing->contains("scale")) << "let go three frames ago";
    EXPECT_GT(Value(springing, "scale"), 0.93f);
    EXPECT_FALSE(back->contains("scale"));
    // Let go off the button: no click, the start screen stays.
    EXPECT_EQ(m.Scene("back").value("scene", -1), 1);
  }
}

TEST_F(FeelScenario, AHeldBlockLiftsOverAShadowWithItsPartnerAndSettlesWhenLetGo) {
  Moments m("touch_lift", dir);
  m.ExpectComplete();
  auto rest = Blocks(m.Tree("rest")), held = Blocks(m.Tree("held")), after = Blocks(m.Tree("let-go"));
  ASSERT_TRUE(rest.count(0) && rest.count(1) && rest.count(2));
  ASSERT_TRUE(held.count(0) && held.count(1) && held.count(2));
  EXPECT_NEAR(Value(&held[0], "scale"), 1.08f, 0.002f) << "the held 3";
  EXPECT_NEAR(Value(&held[1], "scale"), 1.08f, 0.002f) << "the 5 linked to it";
  EXPECT_FALSE(held[2].contains("scale")) << "the 6 beside them";
  EXPECT_EQ(Listed(m.Tree("held"), "Shadow"), 2);
  EXPECT_EQ(Listed(m.Tree("rest"), "Shadow"), 0);
  for (int cell : {0, 1, 2}) {
    EXPECT_EQ(held[cell]["rect"], rest[cell]["rect"]) << cell;
    EXPECT_FALSE(after[cell].contains("scale")) << cell;
  }
  EXPECT_EQ(Listed(m.Tree("let-go"), "Shadow"), 0);
  EXPECT_EQ(Cells(m.Board("held")), Cells(m.Board("rest"))) << "positions as the board keeps them";
  EXPECT_EQ(Cells(m.Board("let-go")), Cells(m.Board("rest")));
}

// The picture of the block in `cell` turns; its own entry (the block) does not.
float PictureTurn(const json& tree, int cell) {
  // Blocks share one path; the tree lists each block's children right after it.
  std::string path;
  for (const json& o : tree) {
    if (o.contains("block")) path = o["block"].value("cell", -1) == cell ? o.value("path", "") : "";
    if (!path.empty() && o.value("path", "") == path + "/sprite") return o.value("turn", 0.0f);
  }
  return 0.0f;
}

TEST_F(FeelScenario, AWalkIntoAWallWobblesThePictureOnceWithASoftSoundThatObeysTheEffectSwitch) {
  struct Case {
    const char* what;
    const char* switchLine;
    int refuseSounds;
  } cases[] = {
      {"effects on", "# effects as stored", 1},
      {"effects switched off", "tap btn_Effect", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Moments m("touch_refuse", dir + "/" + std::to_string(&c - cases), {{"@SWITCH@", c.switchLine}});
    m.ExpectComplete();
    EXPECT_NE(PictureTurn(m.Tree("wall"), 0), 0.0f) << "the 3 stopped by the 5";
    for (const json& o : m.Tree("wall"))
      if (o.contains("block")) {
        EXPECT_FALSE(o.contains("turn")) << o.dump();
      }
    EXPECT_EQ(Numbers(m.Board("wall")), Numbers(m.Board("rest"))) << "a wall moves nothing";
    EXPECT_EQ(Count(m.Audio("wall")["effects"], "refuse"), c.refuseSounds);
    // Pushed on against the same wall: no second wobble, and the first one has ended.
    EXPECT_EQ(Count(m.Audio("pushed")["effects"], "refuse"), c.refuseSounds);
    EXPECT_EQ(PictureTurn(m.Tree("pushed"), 0), 0.0f);
    // A walk into free cells is not refused.
    EXPECT_EQ(Count(m.Audio("free")["effects"], "refuse"), c.refuseSounds);
    for (const json& o : m.Tree("free")) EXPECT_FALSE(o.contains("turn")) << o.dump();
  }
}

TEST_F(FeelScenario, ABlockTheTutorialHoldsBackWobblesWhereItIsAndSaysNoSoftly) {
  Moments m("touch_locked", dir);
  m.ExpectComplete();
  // The 6 at the bottom right waits for a later step.
  EXPECT_NE(PictureTurn(m.Tree("touched"), 5), 0.0f);
  EXPECT_EQ(Count(m.Audio("touched")["effects"], "refuse"), 1);
  EXPECT_EQ(Count(m.Audio("rest")["effects"], "refuse"), 0);
  EXPECT_EQ(Cells(m.Board("touched")), Cells(m.Board("rest")));
  EXPECT_EQ(Cells(m.Board("after")), Cells(m.Board("rest")));
  EXPECT_EQ(PictureTurn(m.Tree("after"), 5), 0.0f);
  EXPECT_EQ(Listed(m.Tree("touched"), "Shadow"), 0) << "a refused block is not lifted";
}

TEST_F(FeelScenario, TheDesktopShareCopiesAndSaysSoForAboutTwoSeconds) {
  Moments m("share_notice", dir);
  m.ExpectComplete();
  const json* notice = Obj(m.Tree("shared"), "ScreenNotice/txt_Notice");
  ASSERT_NE(notice, nullptr);
  EXPECT_EQ(notice->value("text", ""), "Copied to the clipboard - paste it to share!");
  EXPECT_EQ(m.Get("shared", [](const json& j) { return j.is_object() && j.contains("shares"); })["shares"],
            1);
  EXPECT_NE(Obj(m.Tree("still"), "ScreenNotice/txt_Notice"), nullptr) << "1.7 s after the share";
  EXPECT_EQ(Obj(m.Tree("gone"), "ScreenNotice"), nullptr) << "2.7 s after the share";
}

TEST_F(FeelScenario, APopupComesInWithItsMaskAndTakesATapInItsFirstFrame) {
  Moments m("popup_motion", dir);
  m.ExpectComplete();
  const json& first = m.Tree("first");
  const json* panel = Obj(first, "pnl_GamePause");
  const json* mask = Obj(first, "pnl_PopupMask");
  ASSERT_TRUE(panel && mask);
  EXPECT_LT(Value(panel, "scale"), 0.9f);
  EXPECT_LT(Value(panel, "alpha"), 0.1f);
  EXPECT_LT(Value(mask, "alpha"), 0.1f);
  EXPECT_FALSE(mask->contains("scale")) << "the mask only fades";
  EXPECT_EQ(m.Scene("first")["panels"], json::array({"pnl_GamePause"}));
  // RESUME tapped in that first frame works.
  EXPECT_EQ(m.Scene("resumed")["panels"], json::array());
  EXPECT_EQ(m.Scene("resumed")["paused"], false);
  EXPECT_EQ(Obj(m.Tree("resumed"), "pnl_GamePause"), nullptr);
  const json* open = Obj(m.Tree("open"), "pnl_GamePause");
  ASSERT_NE(open, nullptr);
  EXPECT_FALSE(open->contains("scale") || open->contains("alpha")) << open->dump();
  EXPECT_FALSE(Obj(m.Tree("open"), "pnl_PopupMask")->contains("alpha"));
}

TEST_F(FeelScenario, TheRatePromptComesInAfterTheNewRecordPanelNotWithIt) {
  Moments m("popup_stacked", dir);
  m.ExpectComplete();
  // Frames from the one in which both panels opened.
  std::vector<const json*> frames;
  for (int i = 1; i <= 40; ++i) {
    const std::string f = "f" + std::to_string(i);
    if (!frames.empty() || Obj(m.Tree(f), "pnl_NewScore")) frames.push_back(&m.Tree(f));
  }
  ASSERT_GE(frames.size(), 26u);
  ASSERT_NE(Obj(*frames[0], "pnl_RateUs"), nullptr) << "both active from the same frame";
  auto alpha = [&](size_t i, const char* leaf) { return Value(Obj(*frames[i], leaf), "alpha"); };
  EXPECT_EQ(alpha(0, "pnl_RateUs"), 0.0f);
  EXPECT_EQ(alpha(6, "pnl_RateUs"), 0.0f) << "0.1 s in, the record panel is still coming";
  EXPECT_GT(alpha(6, "pnl_NewScore"), 0.2f);
  EXPECT_EQ(alpha(14, "pnl_NewScore"), 1.0f) << "in after 0.2 s";
  EXPECT_GT(alpha(18, "pnl_RateUs"), 0.2f);
  EXPECT_LT(alpha(18, "pnl_RateUs"), 1.0f);
  EXPECT_EQ(alpha(26, "pnl_RateUs"), 1.0f);
}

TEST_F(FeelScenario, TheBestScoreShowsOnTheStartScreenOnceThereIsOneAndOnTheScorePanel) {
  struct Case {
    const char* best;
    const char* shown;  // on the start screen; null = no best shown there
  } cases[] = {
      {"0", nullptr},
      {"1234", "BEST 1234"},
      {"9999999", "BEST 9999999"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.best);
    Moments m("best_score", dir + "/" + c.best,
              {{"player set isNewUser false",
                std::string("player set isNewUser false\nplayer set maxScore ") + c.best}});
    m.ExpectComplete();
    const json* start = Obj(m.Tree("start"), "txt_BestScore");
    if (c.shown) {
      ASSERT_NE(start, nullptr);
      EXPECT_EQ(start->value("text", ""), c.shown);
    } else {
      EXPECT_EQ(start, nullptr);
      EXPECT_EQ(Obj(m.Tree("start"), "pnl_BestScore"), nullptr);
    }
    EXPECT_EQ(m.Scene("over")["panels"], json::array({"pnl_Score"}));
    const json* panel = Obj(m.Tree("over"), "pnl_Score/img_Card/txt_BestScore");
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->value("text", ""), std::string("BEST ") + c.best);
  }
}

}  // namespace
