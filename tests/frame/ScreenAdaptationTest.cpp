/*
 * Checks how the picture adapts to the screen it runs on. The viewport tests boot a whole game
 * world at a given pixel size and read the view and canvas after one frame. The panel adapter
 * tests swap in a fake platform with a notch and navigation bar and watch which panels shift. The
 * last test builds a small layout and checks that its fill components follow a change of view
 * size. In each case the adaptation shows only after a tick.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/Layout.h"
#include "frame/CanvasViewportAdjuster.h"
#include "frame/FullScreenFill.h"
#include "frame/PanelAdapterBase.h"
#include "services/BasePlatform.h"
#include "tests/frame/GameWorld.h"

using frametest::GameWorld;
using frametest::Record;

namespace {

// A screen size in pixels and whether it should get the 1200 x 2640 view instead of 1080 x 1920.
struct ScreenCase {
  int width, height;
  bool tall;
};

class ViewportTest : public ::testing::TestWithParam<ScreenCase> {
 protected:
  GameWorld world;
  TempAssets probe;
};

TEST_P(ViewportTest, TallScreensGetTheTallerLayoutOnTheFirstFrame) {
  const ScreenCase& c = GetParam();
  frametest::WriteProbeAssets(probe);
  // Create and Boot are separate steps so that the screen size can be set before anything reads
  // it.
  world.Create(probe.Path(), Record(false, false));
  world.eng->screenWidth = c.width;
  world.eng->screenHeight = c.height;
  world.Boot();
  EXPECT_EQ(world.eng->viewSize.y, 1920.0f) << "nothing changes before the first frame";
  world.Frames(1);
  engine::Vec2 view = world.eng->viewSize;
  engine::Vec2 canvas = world.Canvas()->size;
  if (c.tall) {
    EXPECT_EQ(view.x, 1200.0f);
    EXPECT_EQ(view.y, 2640.0f);
    EXPECT_EQ(canvas.x, 1200.0f);
    EXPECT_EQ(canvas.y, 2640.0f);
  } else {
    EXPECT_EQ(view.x, 1080.0f);
    EXPECT_EQ(view.y, 1920.0f);
    EXPECT_EQ(canvas.x, 1080.0f);
    EXPECT_EQ(canvas.y, 1920.0f);
  }
  EXPECT_EQ(frame::CanvasViewportAdjuster::IsTallScreen(c.width, c.height), c.tall);
}

// The limit is a height of twice the width, inclusive: 1080 x 2160 is tall, while one pixel less
// is not. Landscape falls on the ordinary side.
INSTANTIATE_TEST_SUITE_P(Screens, ViewportTest,
                         ::testing::Values(ScreenCase{1080, 2160, true}, ScreenCase{1080, 2159, false},
                                           ScreenCase{540, 1170, true}, ScreenCase{540, 960, false},
                                           ScreenCase{1440, 3200, true}, ScreenCase{1920, 1080, false}));

// A platform that reports a notch and a navigation bar.
class NotchPlatform : public services::BasePlatform {
 public:
  bool notch = true;
  // In screen pixels, not view units.
  float navi = 96;
  void Init() override {}
  bool IsNotchScreen() override { return notch; }
  float GetBottomNaviHeight() override { return navi; }
};

class PanelAdapterTest : public ::testing::Test {
 protected:
  engine::Engine eng;
  NotchPlatform platform;
  services::BasePlatform* saved = nullptr;
  void SetUp() override {
    saved = services::BasePlatform::instance;
    // The platform is a global pointer to a member of this fixture, so TearDown must put the old
    // one back before the fixture is destroyed.
    services::BasePlatform::instance = &platform;
    eng.screenWidth = 1080;
    eng.screenHeight = 2400;
    eng.viewSize = {1200, 2640};
  }
  void TearDown() override { services::BasePlatform::instance = saved; }
  frame::PanelAdapterBase* Panel(frame::PanelType type, float y) {
    engine::GameObject* go = eng.CreateObject("Panel");
    // The x of 5 is there to show that the adapter changes y alone.
    go->localPosition = {5, y, 0};
    auto* a = go->AddComponent<frame::PanelAdapterBase>();
    // Set after the component is added, which is early enough because the adapter moves its panel
    // on the first tick.
    a->panelType = type;
    return a;
  }
};

TEST_F(PanelAdapterTest, TheNavigationBarIsConvertedToWorldUnitsAndTruncated) {
  // Pixels times the full view height over the screen height, where the last argument is half the
  // view height: 96 * 2640 / 2400 = 105.6, cut to 105. A screen height of zero gives 0 instead of
  // a division by zero.
  EXPECT_EQ(frame::PanelAdapterBase::BottomMoveUpHeight(96, 2400, 1320), 105);  // 105.6
  EXPECT_EQ(frame::PanelAdapterBase::BottomMoveUpHeight(0, 2400, 1320), 0);
  EXPECT_EQ(frame::PanelAdapterBase::BottomMoveUpHeight(100, 1920, 960), 100);
  EXPECT_EQ(frame::PanelAdapterBase::BottomMoveUpHeight(96, 0, 1320), 0);
}

TEST_F(PanelAdapterTest, OnANotchedScreenOnlyTitleAndBottomPanelsMove) {
  auto* title = Panel(frame::PanelType::TITLE, 800);
  auto* main = Panel(frame::PanelType::MAIN, 0);
  auto* bottom = Panel(frame::PanelType::BOTTOM, -800);
  eng.Tick(1.0f / 60);
  EXPECT_EQ(title->titleMoveDownHeight, 70);
  EXPECT_EQ(bottom->bottomMoveUpHeight, 105);
  // The title goes down by 70, from 800 to 730, and the bottom panel goes up by 105, from -800 to
  // -695.
  EXPECT_EQ(title->gameObject()->localPosition, engine::Vec3(5, 730, 0));
  EXPECT_EQ(main->gameObject()->localPosition, engine::Vec3(5, 0, 0));
  EXPECT_EQ(bottom->gameObject()->localPosition, engine::Vec3(5, -695, 0));
  eng.Tick(1.0f / 60);
  EXPECT_EQ(title->gameObject()->localPosition.y, 730.0f) << "once, on the first frame";
}

TEST_F(PanelAdapterTest, WithoutANotchNothingMoves) {
  platform.notch = false;
  auto* title = Panel(frame::PanelType::TITLE, 800);
  auto* bottom = Panel(frame::PanelType::BOTTOM, -800);
  eng.Tick(1.0f / 60);
  EXPECT_EQ(title->gameObject()->localPosition.y, 800.0f);
  EXPECT_EQ(bottom->gameObject()->localPosition.y, -800.0f);
  EXPECT_EQ(bottom->bottomMoveUpHeight, 105) << "measured all the same";
}

TEST(FullScreenFillTest, FollowsTheViewStretchedOrCoveringAtTheDesignAspect) {
  // The component types must be registered before the loader can build a layout that names them.
  frame::RegisterFrameComponents();
  engine::Engine eng;
  std::string err;
  auto tree = engine::LayoutLoader::Build(nlohmann::json::parse(R"({"name":"Root","children":[
        {"name":"Cover","size":[1080,1920],"components":[{"type":"FullScreenFill","mode":"cover"}]},
        {"name":"Stretch","size":[100,100],"components":[{"type":"FullScreenFill","mode":"stretch"}]}]})"),
                                          "test", &err);
  ASSERT_TRUE(tree) << err;
  engine::GameObject* root = eng.Adopt(std::move(tree));
  engine::GameObject* cover = root->Find("Cover");
  engine::GameObject* stretch = root->Find("Stretch");
  EXPECT_EQ(cover->size.x, 1080.0f);
  // The object was declared 100 high, so it was already fitted to the default view when the engine
  // adopted the tree, before any tick.
  EXPECT_EQ(stretch->size.y, 1920.0f);

  eng.viewSize = {1200, 2640};
  eng.Tick(1.0f / 60);
  // Cover takes the larger of the two ratios, 1200 / 1080 = 1.11 and 2640 / 1920 = 1.375, and
  // applies it to both sides.
  EXPECT_FLOAT_EQ(cover->size.x, 1485.0f);  // 1080 x 2640 / 1920: the height decides
  EXPECT_FLOAT_EQ(cover->size.y, 2640.0f);
  EXPECT_EQ(stretch->size.x, 1200.0f);
  EXPECT_EQ(stretch->size.y, 2640.0f);

  std::string bad;
  // An unknown mode makes the whole build fail, with an error that names the offending key.
  EXPECT_FALSE(engine::LayoutLoader::Build(
      nlohmann::json::parse(R"({"components":[{"type":"FullScreenFill","mode":"fit"}]})"), "test", &bad));
  EXPECT_NE(bad.find("mode"), std::string::npos);
}

}  // namespace
