// The drawing-only scale, turn and opacity of an object, and drawing a closed popup's last moment:
// the draw list follows them, touches and `dump tree` rects do not.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/Drawables.h"
#include "engine/Engine.h"

using namespace engine;

namespace {

class DrawStateTest : public ::testing::Test {
 protected:
  Engine eng;
  GameObject* panel = nullptr;
  GameObject* button = nullptr;
  GameObject* hidden = nullptr;

  // A 400 x 200 panel at (100, 50) with a 100 x 40 button 150 to its right and a hidden badge.
  void SetUp() override {
    panel = eng.CreateObject("panel");
    panel->localPosition = Vec3(100, 50, 0);
    panel->size = Vec2(400, 200);
    panel->AddComponent<Image>()->color = Color{1, 1, 1, 0.8f};
    button = eng.CreateObject("button", panel);
    button->localPosition = Vec3(150, 0, 0);
    button->size = Vec2(100, 40);
    button->hitTarget = true;
    button->AddComponent<Image>();
    hidden = eng.CreateObject("badge", panel);
    hidden->size = Vec2(10, 10);
    hidden->AddComponent<Image>();
    hidden->SetActive(false);
  }
  DrawList Draw() const {
    DrawList l;
    eng.BuildDrawList(l);
    return l;
  }
};

TEST_F(DrawStateTest, AScaleAndATurnActAboutTheObjectAndReachItsChildren) {
  struct Case {
    const char* what;
    float scale, turn;
    float buttonX, buttonY, buttonW, rotation;
  } cases[] = {
      {"as laid out", 1, 0, 250, 50, 100, 0},
      {"half size", 0.5f, 0, 175, 50, 50, 0},
      {"a quarter turn", 1, 90, 100, 200, 100, 90},
      {"both", 0.5f, 90, 100, 125, 50, 90},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    panel->drawScale = c.scale;
    panel->drawTurn = c.turn;
    DrawList l = Draw();
    ASSERT_EQ(l.cmds.size(), 2u);
    EXPECT_NEAR(l.cmds[0].cx, 100, 1e-3) << "the panel turns about itself";
    EXPECT_NEAR(l.cmds[0].w, 400 * c.scale, 1e-3);
    EXPECT_NEAR(l.cmds[1].cx, c.buttonX, 1e-3);
    EXPECT_NEAR(l.cmds[1].cy, c.buttonY, 1e-3);
    EXPECT_NEAR(l.cmds[1].w, c.buttonW, 1e-3);
    EXPECT_NEAR(l.cmds[1].rotation, c.rotation, 1e-3);
    EXPECT_FLOAT_EQ(l.cmds[1].drawScale, c.scale);
    // Touches and rects keep the laid-out place.
    EXPECT_EQ(eng.HitTest(290, 50), button);
    EXPECT_FLOAT_EQ(button->WorldRect().w, 100);
  }
}

TEST_F(DrawStateTest, OpacityMultipliesDownTheTreeAndNothingIsDrawnAtZero) {
  panel->drawAlpha = 0.5f;
  button->drawAlpha = 0.5f;
  DrawList l = Draw();
  ASSERT_EQ(l.cmds.size(), 2u);
  EXPECT_FLOAT_EQ(l.cmds[0].color.a, 0.4f);
  EXPECT_FLOAT_EQ(l.cmds[1].color.a, 0.25f);
  panel->drawAlpha = 0;
  EXPECT_TRUE(Draw().cmds.empty());
}

TEST_F(DrawStateTest, AClosedObjectMarkedSoIsDrawnButNeitherTouchedNorListed) {
  panel->SetActive(false);
  EXPECT_TRUE(Draw().cmds.empty());
  panel->drawWhileInactive = true;
  EXPECT_EQ(Draw().cmds.size(), 2u) << "the panel and its button; the badge stays hidden";
  EXPECT_EQ(eng.HitTest(250, 50), nullptr);
  nlohmann::json tree = nlohmann::json::array();
  for (auto& r : eng.Roots()) r->DescribeTreeInto(tree);
  EXPECT_TRUE(tree.empty());
}

TEST_F(DrawStateTest, TheTreeShowsOnlyTheDrawStatesThatDifferFromRest) {
  button->drawScale = 0.92f;
  panel->drawAlpha = 0.5f;
  nlohmann::json tree = nlohmann::json::array();
  panel->DescribeTreeInto(tree);
  ASSERT_EQ(tree.size(), 2u);
  EXPECT_FLOAT_EQ(tree[0].value("alpha", 1.0f), 0.5f);
  EXPECT_FALSE(tree[0].contains("scale"));
  EXPECT_FLOAT_EQ(tree[1].value("scale", 1.0f), 0.92f);
  EXPECT_FALSE(tree[1].contains("alpha") || tree[1].contains("turn"));
  EXPECT_EQ(tree[1]["rect"], nlohmann::json({200.0, 30.0, 100.0, 40.0}));
}

}  // namespace
