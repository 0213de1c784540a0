#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <functional>
#include <ostream>
#include <string>

#include "engine/Drawables.h"
#include "engine/Engine.h"
#include "tests/common/Files.h"

using namespace engine;

namespace {

constexpr float kFrame = 1.0f / 60.0f;

// A small screen as the app loop sees it: each frame ticks, builds the draw list and draws only
// when the tracker says the picture changed.
struct Screen {
  Screen() {
    eng.screenWidth = 540;
    eng.screenHeight = 960;  // half a pixel per world unit
    GameObject* bg = eng.CreateObject("bg");
    bg->size = {1080, 1920};
    bg->AddComponent<Image>()->color = {0.2f, 0.2f, 0.3f, 1};
    block = eng.CreateObject("block");
    block->size = {160, 160};
    block->localPosition = {-90, -740, 0};
    blockImage = block->AddComponent<SpriteRenderer>();
    blockImage->sprite = "NormalNumber/Number3";
    GameObject* barObject = eng.CreateObject("bar");
    barObject->size = {900, 40};  // 450 pixels
    barObject->localPosition = {0, 660, 0};
    bar = barObject->AddComponent<Image>();
    bar->fillMethod = FillMethod::Horizontal;
    bar->fillAmount = 0.5f;
    GameObject* label = eng.CreateObject("label");
    label->size = {600, 100};
    text = label->AddComponent<Text>();
    text->text = "Score 10";
    hidden = eng.CreateObject("hidden");
    hidden->size = {100, 100};
    hidden->AddComponent<Image>();
    hidden->SetActive(false);
    Frame();
  }

  // One frame of the loop; true when it was drawn.
  bool Frame() {
    eng.Tick(kFrame);
    eng.BuildDrawList(list);
    const uint64_t sig = eng.DrawSignature(list);
    if (!eng.redraw.Changed(sig)) return false;
    eng.redraw.Drawn(sig);
    return true;
  }

  Engine eng;
  DrawList list;
  GameObject* block = nullptr;
  SpriteRenderer* blockImage = nullptr;
  Image* bar = nullptr;
  Text* text = nullptr;
  GameObject* hidden = nullptr;
};

struct ChangeCase {
  const char* what;
  std::function<void(Screen&)> change;
};

void PrintTo(const ChangeCase& c, std::ostream* os) {
  *os << c.what;
}

class RedrawKinds : public ::testing::TestWithParam<ChangeCase> {
 protected:
  Screen screen;
};

TEST_P(RedrawKinds, AChangeIsDrawnOnceAndTheScreenThenRestsAgain) {
  ASSERT_FALSE(screen.Frame()) << "an unchanged screen is not drawn";
  GetParam().change(screen);
  EXPECT_TRUE(screen.Frame()) << GetParam().what;
  // Tweens run to their end, then nothing is drawn.
  for (int i = 0; i < 120; ++i) screen.Frame();
  EXPECT_FALSE(screen.Frame()) << GetParam().what << ", once it is over";
}

INSTANTIATE_TEST_SUITE_P(
    EveryVisibleChange, RedrawKinds,
    ::testing::Values(
        ChangeCase{"a move tween steps",
                   [](Screen& w) {
                     w.eng.tweens.LocalMove(w.block, {90, -740, 0}, 0.5f);
                   }},
        ChangeCase{"a scale tween steps",
                   [](Screen& w) {
                     w.eng.tweens.Scale(w.block, {1.2f, 1.2f, 1}, 0.3f);
                   }},
        ChangeCase{"a shake turns the block",
                   [](Screen& w) { w.eng.tweens.ShakeRotation(w.block, 0.3f, 10); }},
        ChangeCase{"a dragged block moves", [](Screen& w) { w.block->localPosition.x += 3; }},
        ChangeCase{"a block falls a cell", [](Screen& w) { w.block->localPosition.y -= 180; }},
        ChangeCase{"a text changes", [](Screen& w) { w.text->SetText("Score 12"); }},
        ChangeCase{"a text grows", [](Screen& w) { w.text->fontSize = 60; }},
        ChangeCase{"a text turns bold", [](Screen& w) { w.text->bold = true; }},
        ChangeCase{"a text is aligned left", [](Screen& w) { w.text->align = TextAlign::Left; }},
        ChangeCase{"a fill crosses a pixel", [](Screen& w) { w.bar->fillAmount += 1.0f / 450; }},
        ChangeCase{"a fill tween runs", [](Screen& w) { w.eng.tweens.Fill(w.bar, 1, 0.5f); }},
        ChangeCase{"a fill changes its direction",
                   [](Screen& w) { w.bar->fillMethod = FillMethod::Vertical; }},
        ChangeCase{"a sprite changes", [](Screen& w) { w.blockImage->SetSprite("NormalNumber/Number4"); }},
        ChangeCase{"a tint changes",
                   [](Screen& w) {
                     w.blockImage->color = {0.5f, 0.5f, 0.5f, 1};
                   }},
        ChangeCase{"a fade runs", [](Screen& w) { w.eng.tweens.Fade(w.blockImage, 0.2f, 0.3f); }},
        ChangeCase{"a text's colour changes",
                   [](Screen& w) {
                     w.text->color = {1, 0, 0, 1};
                   }},
        ChangeCase{"corners are rounded", [](Screen& w) { w.bar->cornerRadius = 8; }},
        ChangeCase{"an object is shown", [](Screen& w) { w.hidden->SetActive(true); }},
        ChangeCase{"an object is hidden", [](Screen& w) { w.block->SetActive(false); }},
        ChangeCase{"a drawable is switched off", [](Screen& w) { w.blockImage->SetEnabled(false); }},
        ChangeCase{"an object is added",
                   [](Screen& w) {
                     GameObject* g = w.eng.CreateObject("new");
                     g->size = {50, 50};
                     g->AddComponent<Image>();
                   }},
        ChangeCase{"an object is removed", [](Screen& w) { w.eng.Destroy(w.block); }},
        ChangeCase{"the draw order changes", [](Screen& w) { w.block->SetAsFirstSibling(); }},
        ChangeCase{"the window is resized", [](Screen& w) { w.eng.screenWidth = 600; }},
        ChangeCase{"the view grows", [](Screen& w) { w.eng.viewSize = {1200, 2640}; }},
        ChangeCase{"the window is exposed", [](Screen& w) { w.eng.redraw.Invalidate(); }}),
    [](const ::testing::TestParamInfo<ChangeCase>& i) {
      std::string n;
      for (const char* p = i.param.what; *p; ++p)
        n += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
      return n;
    });

TEST(RedrawWorld, WhatDrawsTheSamePictureIsNotDrawnAgain) {
  Screen w;
  struct Case {
    const char* what;
    std::function<void()> change;
  } cases[] = {
      {"nothing", [] {}},
      {"a fill creeps on by less than a pixel", [&] { w.bar->fillAmount += 0.3f / 450; }},
      {"a hidden object moves", [&] { w.hidden->localPosition.x += 50; }},
      {"a text is set to what it shows", [&] { w.text->SetText("Score 10"); }},
      {"a finished tween", [&] { w.eng.tweens.LocalMove(w.block, w.block->localPosition, 0); }},
  };
  for (const Case& c : cases) {
    w.Frame();
    c.change();
    EXPECT_FALSE(w.Frame()) << c.what;
  }
}

TEST(RedrawWorld, AFillIsDrawnToWholePixelsSoASkippedFrameShowsTheSameBar) {
  Screen w;
  // 450 pixels wide: every fill in one pixel's step draws the same command.
  auto drawnFill = [&](float fill) {
    w.bar->fillAmount = fill;
    w.eng.BuildDrawList(w.list);
    for (const DrawCmd& c : w.list.cmds)
      if (c.fillMethod == FillMethod::Horizontal) return c.fill;
    return -1.0f;
  };
  EXPECT_FLOAT_EQ(drawnFill(200.2f / 450), 200.0f / 450);
  EXPECT_FLOAT_EQ(drawnFill(199.6f / 450), 200.0f / 450);
  EXPECT_FLOAT_EQ(drawnFill(200.6f / 450), 201.0f / 450);
  EXPECT_FLOAT_EQ(drawnFill(0.0004f), 0.0f);
  EXPECT_FLOAT_EQ(drawnFill(0.9996f), 1.0f);
  // A bar on a screen twice the size moves in steps half as long.
  w.eng.screenWidth = 1080;
  w.eng.screenHeight = 1920;
  EXPECT_FLOAT_EQ(drawnFill(400.4f / 900), 400.0f / 900);
}

TEST(RedrawScenes, ASceneLoadIsDrawnEvenWhenItLooksLikeTheLastOne) {
  testkit::TempFolder dir("qb-redraw");
  std::filesystem::create_directories(dir.path() + "/Scenes");
  std::ofstream(dir.path() + "/Scenes/1.json")
      << R"({"objects":[{"name":"a","size":[100,100],"components":[{"type":"Image","color":"#336699"}]}]})";
  Engine eng;
  eng.resources.SetRoot(dir.path());
  DrawList list;
  auto frame = [&] {
    eng.Tick(kFrame);
    eng.BuildDrawList(list);
    const uint64_t sig = eng.DrawSignature(list);
    if (!eng.redraw.Changed(sig)) return false;
    eng.redraw.Drawn(sig);
    return true;
  };
  ASSERT_TRUE(eng.LoadSceneNow(1));
  EXPECT_TRUE(frame()) << "the first frame";
  EXPECT_FALSE(frame());
  eng.LoadScene(1);
  EXPECT_TRUE(frame()) << "the same scene loaded again";
  EXPECT_FALSE(frame());
}

}  // namespace
