// Every text of every layout, drawn at the widest value it can show, stays inside its box and
// clear of the images beside it. Measured with the game's own font code.
#include <SDL.h>
#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "frame/GameManager.h"
#include "platform/sdl/SdlPlatform.h"
#include "platform/sdl/TextCache.h"
#include "rounds/CommonMsgPanel.h"

namespace {

using nlohmann::json;

// The widest value a text shows in play, by "parent/name" or by name; other texts show what
// the layout gives them.
const std::map<std::string, std::string> kWidest = {
    {"pnl_TargetTime/txt_TimeCountDown", "999.99"},
    {"txt_MaxScoreNumber", "8888888"},
    {"txt_CurScoreNumber", "8888888"},
    {"txt_ScoreNumber", "8888888"},
    {"txt_Score", "8888888"},
    {"txt_Diamond", "8888"},
    {"txt_TwentyNumber", "x 99"},
    {"txt_TwentyCount", "x 99"},
    {"txt_TargetNumber", "x 4"},
    {"txt_CurTargetNumber", "x 4"},
    {"TextCurMonth", "May 2088"},
    {"TextMonthCrownNum", ": 31"},
    {"dailyChallengeWinPanel/txt_Message", "You won the crown of September 30!"},
    {"TextTitle", "Tips"},
};

// The longest message the message panel shows, broken into lines as the panel breaks it.
std::string LongestMessage(float boxW, int fontSize) {
  const auto chars = static_cast<size_t>(boxW / (fontSize * rounds::CommonMsgPanel::kCharWidth));
  return rounds::CommonMsgPanel::WrapToLines(frame::GameManager::kCannotSaveText, chars);
}

struct Box {
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool Overlaps(const Box& o) const { return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1; }
  bool Inside(const Box& o) const { return x0 >= o.x0 && x1 <= o.x1 && y0 >= o.y0 && y1 <= o.y1; }
};

struct Node {
  const json* j;
  float x, y, sx, sy;  // world centre and scale
  Box box;             // world rect of its size (empty when it has none)
};

const json* ComponentOf(const json& o, const std::string& type) {
  auto comps = o.find("components");
  if (comps == o.end() || !comps->is_array()) return nullptr;
  for (const json& c : *comps)
    if (c.is_object() && c.value("type", "") == type) return &c;
  return nullptr;
}

const json* ImageOf(const json& o) {
  const json* img = ComponentOf(o, "Image");
  return img ? img : ComponentOf(o, "SpriteRenderer");
}

class TextFit {
 public:
  explicit TextFit(quorbit::TextCache& texts) : mTexts(texts) {}

  // Problems of one layout (a scene's "objects" or a prefab's single object), one line each.
  std::vector<std::string> Check(const json& layout, const std::string& file) {
    mFile = file;
    mProblems.clear();
    if (layout.contains("objects")) {
      std::vector<Node> roots;
      for (const json& o : layout["objects"]) roots.push_back(Place(o, nullptr));
      CheckChildren(roots, nullptr);
    } else {
      std::vector<Node> roots = {Place(layout, nullptr)};
      CheckChildren(roots, nullptr);
    }
    return mProblems;
  }

 private:
  static Node Place(const json& o, const Node* parent) {
    float px = 0, py = 0, psx = 1, psy = 1;
    if (parent) px = parent->x, py = parent->y, psx = parent->sx, psy = parent->sy;
    float lx = 0, ly = 0, lsx = 1, lsy = 1;
    if (o.contains("pos")) lx = o["pos"][0].get<float>(), ly = o["pos"][1].get<float>();
    if (o.contains("scale")) {
      const json& s = o["scale"];
      lsx = s.is_array() ? s[0].get<float>() : s.get<float>();
      lsy = s.is_array() ? s[1].get<float>() : s.get<float>();
    }
    Node n{&o, px + lx * psx, py + ly * psy, psx * lsx, psy * lsy, {}};
    if (o.contains("size")) {
      float w = o["size"][0].get<float>() * n.sx, h = o["size"][1].get<float>() * n.sy;
      n.box = {n.x - w / 2, n.y - h / 2, n.x + w / 2, n.y + h / 2};
    }
    return n;
  }

  void CheckChildren(const std::vector<Node>& kids, const Node* parent) {
    for (const Node& k : kids) {
      if (ComponentOf(*k.j, "Text")) CheckText(k, kids, parent);
      std::vector<Node> grand;
      if (auto ch = k.j->find("children"); ch != k.j->end() && ch->is_array())
        for (const json& c : *ch) grand.push_back(Place(c, &k));
      CheckChildren(grand, &k);
    }
  }

  void CheckText(const Node& n, const std::vector<Node>& siblings, const Node* parent) {
    const json& t = *ComponentOf(*n.j, "Text");
    const std::string name = n.j->value("name", "");
    const std::string parentName = parent ? parent->j->value("name", "") : "";
    std::string text = t.value("text", "");
    if (auto it = kWidest.find(parentName + "/" + name); it != kWidest.end())
      text = it->second;
    else if (auto it2 = kWidest.find(name); it2 != kWidest.end())
      text = it2->second;
    else if (name == "TextContent" && n.j->contains("size"))
      text = LongestMessage((*n.j)["size"][0].get<float>(), t.value("fontSize", 48));
    if (text.empty()) return;
    const std::string where =
        mFile + ": " + (parentName.empty() ? "" : parentName + "/") + name + " \"" + text + "\"";
    if (!n.j->contains("size")) {
      mProblems.push_back(where + " has no box");
      return;
    }
    const int px = static_cast<int>(std::lround(t.value("fontSize", 48) * std::fabs(n.sy)));
    int w = 0, h = 0;
    if (!mTexts.Measure(text, px, t.value("bold", false), &w, &h)) {
      mProblems.push_back(where + " cannot be measured");
      return;
    }
    const float boxW = n.box.x1 - n.box.x0;
    if (w > boxW + 0.5f)
      mProblems.push_back(where + " is " + std::to_string(w) + " wide in a box of " +
                          std::to_string(static_cast<int>(boxW)));
    const float boxH = n.box.y1 - n.box.y0;
    if (text.find('\n') != std::string::npos && h > boxH + 0.5f)
      mProblems.push_back(where + " is " + std::to_string(h) + " high in a box of " +
                          std::to_string(static_cast<int>(boxH)));
    // The ink: placed as the renderer places it, capitals' height about 0.75 of the size.
    const std::string align = t.value("align", "center");
    Box ink;
    ink.x0 = align == "left" ? n.box.x0 : align == "right" ? n.box.x1 - w : n.x - w / 2.0f;
    ink.x1 = ink.x0 + w;
    const float inkH = static_cast<float>(h - TTF_FONT_GAP(px));
    ink.y0 = n.y - inkH / 2;
    ink.y1 = n.y + inkH / 2;
    for (const Node& s : siblings) {
      if (s.j == n.j || !s.j->contains("size")) continue;
      // The minutes of a timed challenge are printed on its stopwatch badge.
      if (name == "TextTimeLimit") continue;
      const json* img = ImageOf(*s.j);
      if (!img || img->value("sprite", "").empty()) continue;
      // A card or button behind the whole text is its background; an icon it runs into is not.
      if (ink.Overlaps(s.box) && !ink.Inside(s.box))
        mProblems.push_back(where + " overlaps the image " + s.j->value("name", ""));
    }
    // A ribbon's title stays on its face (560 of its 720 units), clear of the folded ends.
    if (parent && parent->j->contains("size")) {
      const json* img = ImageOf(*parent->j);
      if (img && img->value("sprite", "") == "UI/ribbon") {
        const float face = (parent->box.x1 - parent->box.x0) * 560 / 720 - 2 * 40;
        if (w > face)
          mProblems.push_back(where + " is " + std::to_string(w) + " wide on a ribbon face of " +
                              std::to_string(static_cast<int>(face)));
      }
    }
  }

  // The line gap the font's height holds beyond the glyphs, about a fifth of the size.
  static int TTF_FONT_GAP(int px) { return px / 5; }

  quorbit::TextCache& mTexts;
  std::string mFile;
  std::vector<std::string> mProblems;
};

class TextFitTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_EQ(TTF_Init(), 0) << TTF_GetError(); }
  void SetUp() override { ASSERT_TRUE(texts.SetFont(quorbit::SdlPlatform::kDefaultFont)); }
  quorbit::TextCache texts;
};

TEST_F(TextFitTest, EveryTextOfEveryLayoutFitsAtItsWidestValue) {
  namespace fs = std::filesystem;
  const fs::path assets = fs::path(QUORBIT_SOURCE_DIR) / "assets";
  std::vector<fs::path> files;
  for (const auto& e : fs::recursive_directory_iterator(assets))
    if (e.path().extension() == ".json" && e.path().filename() != "settings.json") files.push_back(e.path());
  std::sort(files.begin(), files.end());
  ASSERT_GT(files.size(), 10u);
  TextFit fit(texts);
  std::vector<std::string> problems;
  for (const fs::path& f : files) {
    std::ifstream in(f);
    json layout = json::parse(in, nullptr, false);
    ASSERT_FALSE(layout.is_discarded()) << f;
    for (const std::string& p : fit.Check(layout, fs::relative(f, assets).string())) problems.push_back(p);
  }
  EXPECT_TRUE(problems.empty()) << ::testing::PrintToString(problems);
}

// The check itself: a box too narrow for its text, a text over the icon beside it, a title
// across a ribbon's ends; and the same texts with room to spare pass.
TEST_F(TextFitTest, CatchesANarrowBoxAnOverlappedIconAndAFullRibbon) {
  const json narrow = json::parse(R"({"name": "pnl", "children": [
      {"name": "txt_Timer", "size": [120, 80],
       "components": [{"type": "Text", "text": "999.99", "fontSize": 54, "bold": true}]},
      {"name": "img_Icon", "pos": [200, 0], "size": [64, 64],
       "components": [{"type": "Image", "sprite": "UI/icon_timer"}]},
      {"name": "txt_Beside", "pos": [120, 0], "size": [300, 60],
       "components": [{"type": "Text", "text": "Crowns earn medals", "fontSize": 34}]},
      {"name": "img_Ribbon", "pos": [0, 300], "size": [720, 150],
       "components": [{"type": "Image", "sprite": "UI/ribbon"}],
       "children": [{"name": "txt_Title", "size": [700, 80],
         "components": [{"type": "Text", "text": "DAILY CHALLENGE", "fontSize": 60, "bold": true}]}]}
  ]})");
  TextFit fit(texts);
  std::vector<std::string> p = fit.Check(narrow, "fixture");
  auto has = [&](const std::string& s) {
    return std::any_of(p.begin(), p.end(),
                       [&](const std::string& x) { return x.find(s) != std::string::npos; });
  };
  EXPECT_TRUE(has("txt_Timer \"999.99\" is ")) << ::testing::PrintToString(p);
  EXPECT_TRUE(has("txt_Beside \"Crowns earn medals\" is ")) << ::testing::PrintToString(p);
  EXPECT_TRUE(has("txt_Beside \"Crowns earn medals\" overlaps the image img_Icon"))
      << ::testing::PrintToString(p);
  EXPECT_TRUE(has("img_Ribbon/txt_Title \"DAILY CHALLENGE\" is ")) << ::testing::PrintToString(p);

  const json roomy = json::parse(R"({"name": "pnl", "children": [
      {"name": "txt_Timer", "size": [260, 80],
       "components": [{"type": "Text", "text": "999.99", "fontSize": 54, "bold": true}]},
      {"name": "img_Icon", "pos": [400, 0], "size": [64, 64],
       "components": [{"type": "Image", "sprite": "UI/icon_timer"}]},
      {"name": "img_Ribbon", "pos": [0, 300], "size": [720, 150],
       "components": [{"type": "Image", "sprite": "UI/ribbon"}],
       "children": [{"name": "txt_Title", "size": [460, 80],
         "components": [{"type": "Text", "text": "DAILY CHALLENGE", "fontSize": 40, "bold": true}]}]}
  ]})");
  EXPECT_EQ(fit.Check(roomy, "fixture"), std::vector<std::string>{});
}

}  // namespace
