#include <SDL.h>
#include <SDL_image.h>
#include <SDL_mixer.h>
#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <cmath>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Drawables.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/PixelFile.h"
#include "platform/sdl/MixerAudio.h"
#include "platform/sdl/PngWriter.h"
#include "platform/sdl/SdlPlatform.h"
#include "tests/common/TestAssets.h"

using namespace quorbit;
using engine::Color;
using engine::DrawCmd;
using engine::FillMethod;

namespace {

// Channels run from 0 to 255 but are kept as ints, so that the differences taken in Near can go
// negative instead of wrapping.
struct Rgb {
  int r, g, b;
};

const Color kRed{1, 0, 0, 1}, kGreen{0, 1, 0, 1}, kBlue{0, 0, 1, 1}, kWhite{1, 1, 1, 1}, kBlack{0, 0, 0, 1};

// Adding a half before the cast rounds to the nearest step: 0.2 becomes 51 and 0.5 becomes 128.
// Nothing is clamped, so the channels must lie between 0 and 1. Alpha is dropped.
Rgb ToRgb(const Color& c) {
  return {static_cast<int>(c.r * 255 + 0.5f), static_cast<int>(c.g * 255 + 0.5f),
          static_cast<int>(c.b * 255 + 0.5f)};
}

::testing::AssertionResult Near(Rgb got, Rgb want, int tol = 4) {
  // The tolerance applies to each channel on its own and is inclusive: with the default of 4, a
  // wanted 51 accepts 47 to 55.
  if (std::abs(got.r - want.r) <= tol && std::abs(got.g - want.g) <= tol && std::abs(got.b - want.b) <= tol)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "got (" << got.r << "," << got.g << "," << got.b << ") want ("
                                       << want.r << "," << want.g << "," << want.b << ")";
}

// A PNG whose pixel colour is a function of its position.
void WritePng(const std::string& file, int w, int h, const std::function<SDL_Color(int, int)>& at) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
  // A failed ASSERT returns from this helper only. The calling test carries on with the failure
  // recorded.
  ASSERT_NE(s, nullptr);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      SDL_Color c = at(x, y);
      // The pitch is the row length in bytes and may include padding, so the row is found on a
      // byte pointer before the cast to 32-bit pixels. SDL_MapRGBA packs the channels in the
      // surface's own order.
      reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch)[x] =
          SDL_MapRGBA(s->format, c.r, c.g, c.b, c.a);
    }
  // IMG_SavePNG creates no folders, so the path has to exist first.
  std::filesystem::create_directories(std::filesystem::path(file).parent_path());
  ASSERT_EQ(IMG_SavePNG(s, file.c_str()), 0) << IMG_GetError();
  SDL_FreeSurface(s);
}

// A screenshot read back from its PNG, addressed in world units.
class Frame {
 public:
  // Converting to ARGB8888 fixes the layout that Pixel takes apart with shifts, whatever format
  // the PNG was loaded in. If loading or converting fails, mSurf stays null and Ok reports it.
  Frame(const std::string& png, ViewMapping m) : mMap(m) {
    SDL_Surface* raw = IMG_Load(png.c_str());
    if (raw) {
      mSurf = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_ARGB8888, 0);
      SDL_FreeSurface(raw);
    }
  }
  ~Frame() {
    if (mSurf) SDL_FreeSurface(mSurf);
  }
  // The frame owns its surface and frees it in the destructor, so a copy would free the same
  // surface twice.
  Frame(const Frame&) = delete;
  Frame& operator=(const Frame&) = delete;
  // Check this before asking for sizes or pixels: those methods dereference the surface without a
  // test.
  bool Ok() const { return mSurf != nullptr; }
  int Width() const { return mSurf->w; }
  int Height() const { return mSurf->h; }
  // Coordinates count from the top-left corner with y downwards and are not range-checked, so the
  // caller must stay inside the frame.
  Rgb Pixel(int x, int y) const {
    Uint32 p =
        reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(mSurf->pixels) + y * mSurf->pitch)[x];
    return {static_cast<int>((p >> 16) & 255), static_cast<int>((p >> 8) & 255), static_cast<int>(p & 255)};
  }
  // World y points up and the origin is the centre of the view. At 540 x 960 pixels for a 1080 x
  // 1920 view, a unit is half a pixel, so (-350, 0) reads pixel (95, 480). The casts cut off
  // fractions, which is why the tests sample well away from edges.
  Rgb At(float wx, float wy) const {
    engine::Vec2 p = mMap.WorldToPixel(wx, wy);
    return Pixel(static_cast<int>(p.x), static_cast<int>(p.y));
  }

 private:
  SDL_Surface* mSurf = nullptr;
  ViewMapping mMap;
};

// Position is the centre of the rect, not a corner: centre 300 with width 100 covers 250 to 350.
// Fields not set here keep their defaults, and tests add rotation, fill or radius afterwards.
DrawCmd RectCmd(float cx, float cy, float w, float h, Color c) {
  DrawCmd d;
  d.kind = DrawCmd::Kind::Rect;
  d.cx = cx;
  d.cy = cy;
  d.w = w;
  d.h = h;
  d.color = c;
  return d;
}

// The command keeps the address of the path, not a copy. Pass a string that outlives the render; a
// literal would make a temporary that is gone before the command is used.
DrawCmd SpriteCmd(const std::string& path, float cx, float cy, float w, float h, Color tint = kWhite) {
  DrawCmd d = RectCmd(cx, cy, w, h, tint);
  d.kind = DrawCmd::Kind::Sprite;
  d.sprite = &path;
  return d;
}

// The text is referenced by address but its colour is copied here. After a change of t.color a new
// command must be built for the colour to show.
DrawCmd TextCmd(const engine::Text& t, float cx, float cy, float w, float h) {
  DrawCmd d = RectCmd(cx, cy, w, h, t.color);
  d.kind = DrawCmd::Kind::Text;
  d.text = &t;
  return d;
}

// Counts the captured log entries that contain the part. The count is written even when it is
// zero, so a caller can tell "reported once" from "reported again".
bool HasLog(const std::string& part, int* count = nullptr) {
  int n = 0;
  for (auto& e : engine::Log::Captured())
    if (e.text.find(part) != std::string::npos) ++n;
  if (count) *count = n;
  return n > 0;
}

// Starting the platform is left to the tests, since each picks its own surface size, and some test
// Init itself or use the mixer without it.
class PlatformTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // SDL reads the driver names when its subsystems start, so they must be set before Start or
    // SDL_InitSubSystem. Clearing the log capture keeps messages of earlier tests out of the
    // HasLog counts.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    engine::Log::ClearCapture();
    // A sprite is named relative to Resources/Sprite and without its extension: "Test/White" is
    // the file Test/White.png below it.
    std::string spr = assets.Path() + "/Resources/Sprite/Test/";
    WritePng(spr + "White.png", 16, 16, [](int, int) { return SDL_Color{255, 255, 255, 255}; });
    // Left half red, right half blue.
    WritePng(spr + "LeftRight.png", 20, 20, [](int x, int) {
      return x < 10 ? SDL_Color{255, 0, 0, 255} : SDL_Color{0, 0, 255, 255};
    });
    // Top half green, bottom half red.
    WritePng(spr + "TopBottom.png", 20, 20, [](int, int y) {
      return y < 10 ? SDL_Color{0, 255, 0, 255} : SDL_Color{255, 0, 0, 255};
    });
  }

  void Start(int w, int h, const std::string& font = "") {
    PlatformOptions o;
    o.headless = true;
    o.width = w;
    o.height = h;
    o.assetsDir = assets.Path();
    o.fontPath = font;
    std::string err;
    ASSERT_TRUE(platform.Init(o, &err)) << err;
    // Two different dark tones let a test tell the empty view, which reads 0, from the bars beside
    // it, which read 51.
    platform.viewBackground = kBlack;
    platform.letterboxColor = Color{0.2f, 0.2f, 0.2f, 1};
  }

  // Renders the list and reads the frame back through a PNG.
  std::unique_ptr<Frame> Draw(const std::vector<DrawCmd>& cmds, engine::Vec2 view = {1080, 1920}) {
    // The same view size goes to Render and to the mapping of the frame. If they differed, At
    // would look up the wrong pixels.
    engine::DrawList list;
    list.cmds = cmds;
    platform.Render(list, view);
    platform.Present();
    // Calls overwrite the same file, but a Frame holds its pixels in memory, so frames from
    // earlier calls stay valid.
    std::string png = assets.Path() + "/shot.png", err;
    EXPECT_TRUE(platform.Screenshot(png, &err)) << err;
    auto f = std::make_unique<Frame>(png, platform.Mapping(view));
    // EXPECT rather than ASSERT, because ASSERT needs a function that returns void.
    EXPECT_TRUE(f->Ok());
    return f;
  }

  // Members are destroyed in reverse order, so the platform goes away before the assets it was
  // started with.
  TempAssets assets;
  SdlPlatform platform;
  // Kept as members because SpriteCmd stores their addresses.
  std::string white = "Test/White", leftRight = "Test/LeftRight", topBottom = "Test/TopBottom";
};

// ---- the view in the frame ----

TEST_F(PlatformTest, ViewIsLetterboxedIntoAWideSurfaceAndClipsWhatLiesOutside) {
  Start(1000, 1000);
  // 1080 x 1920 units into 1000 x 1000 pixels: 562.5 pixels wide, bars of 218.75 on either side.
  auto f = Draw({RectCmd(-440, 860, 100, 100, kRed), RectCmd(0, 0, 200, 200, kGreen),
                 RectCmd(-700, 0, 200, 200, kBlue)});
  ASSERT_EQ(f->Width(), 1000);
  Rgb bar{51, 51, 51};
  // Pixel 100 is x = (100 - 500) / 0.5208 = -768 in world units, inside the blue rect's span of
  // -800 to -600. Reading the bar colour here shows that the rect was clipped.
  EXPECT_TRUE(Near(f->Pixel(100, 500), bar));
  EXPECT_TRUE(Near(f->Pixel(900, 500), bar));
  // The view begins at pixel 218.75, so 215 and 222 fall on either side of its edge.
  EXPECT_TRUE(Near(f->Pixel(215, 10), bar));  // just left of the view
  EXPECT_TRUE(Near(f->Pixel(222, 10), {0, 0, 0}));
  EXPECT_TRUE(Near(f->At(-440, 860), ToRgb(kRed)));  // top-left corner region
  EXPECT_TRUE(Near(f->Pixel(500, 500), ToRgb(kGreen)));
  // The blue rect sits left of the view: the bar stays a bar.
  EXPECT_TRUE(Near(f->Pixel(200, 500), bar));
}

TEST_F(PlatformTest, RenderWithoutAViewSizeUsesTheCurrentEnginesView) {
  Start(600, 1320);
  engine::Engine eng;
  // 1200 x 2640 units fit 600 x 1320 pixels at exactly half a pixel per unit, without bars. The
  // red rect spans 550 to 590: past the 540 where a 1080-wide view ends, but before 600.
  eng.viewSize = {1200, 2640};
  engine::DrawList list;
  list.cmds = {RectCmd(570, 0, 40, 40, kRed)};  // outside a 1080-wide view, inside a 1200-wide one
  platform.Render(list);
  std::string png = assets.Path() + "/tall.png", err;
  ASSERT_TRUE(platform.Screenshot(png, &err)) << err;
  // The mapping is given the engine's view size by hand, since it must match the one Render took
  // from the engine.
  Frame f(png, platform.Mapping(eng.viewSize));
  EXPECT_TRUE(Near(f.At(570, 0), ToRgb(kRed)));
  EXPECT_TRUE(Near(f.At(0, 0), {0, 0, 0}));
}

// ---- sprites and rects ----

TEST_F(PlatformTest, SpritesAreStretchedTintedAndLaterCommandsDrawOnTop) {
  Start(540, 960);
  auto f =
      Draw({SpriteCmd(leftRight, -200, 0, 400, 200), SpriteCmd(white, 300, 300, 100, 100, kGreen),
            SpriteCmd(white, 300, -300, 100, 100, Color{1, 1, 1, 0.5f}), RectCmd(-300, 0, 50, 50, kGreen)});
  // The 20-pixel image fills 400 x 200 units: left half red, right half blue.
  EXPECT_TRUE(Near(f->At(-350, 0), ToRgb(kRed)));
  EXPECT_TRUE(Near(f->At(-50, 0), ToRgb(kBlue)));
  // The sprite reaches from -100 to 100 in y, so 95 is just inside and 110 in the next check just
  // outside.
  EXPECT_TRUE(Near(f->At(-300, 95), ToRgb(kRed)));  // still inside at the top edge
  EXPECT_TRUE(Near(f->At(-200, 110), {0, 0, 0}));
  EXPECT_TRUE(Near(f->At(300, 300), ToRgb(kGreen)));
  EXPECT_TRUE(Near(f->At(300, -300), {128, 128, 128}, 3));  // half alpha over black
  EXPECT_TRUE(Near(f->At(-300, 0), ToRgb(kGreen)));         // the rect drawn after the sprite
}

// A sprite's pixel file, when there is one, is what is drawn; a damaged one is passed over for
// the PNG, with a warning.
TEST_F(PlatformTest, SpritesComeFromTheirPixelFileOrFromThePngWhenItIsDamaged) {
  Start(540, 960);
  const std::string spr = assets.Path() + "/Resources/Sprite/Test/";
  auto writePixels = [](const std::string& file, uint32_t rgba, size_t keep) {
    std::vector<unsigned char> px(size_t(8) * 8 * 4);
    for (size_t i = 0; i < px.size(); ++i) px[i] = static_cast<unsigned char>(rgba >> (8 * (i % 4)));
    std::vector<unsigned char> data = engine::PixelFile::Encode(px.data(), 8, 8);
    data.resize(std::min(keep, data.size()));
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
  };
  WritePng(spr + "Both.png", 8, 8, [](int, int) { return SDL_Color{255, 0, 0, 255}; });
  writePixels(spr + "Both.qpx", 0xffff0000u, SIZE_MAX);  // blue
  WritePng(spr + "Damaged.png", 8, 8, [](int, int) { return SDL_Color{0, 255, 0, 255}; });
  writePixels(spr + "Damaged.qpx", 0xffff0000u, 13);  // its header and the first op only
  std::string both = "Test/Both", damaged = "Test/Damaged";
  auto f = Draw({SpriteCmd(both, -200, 0, 200, 200), SpriteCmd(damaged, 200, 0, 200, 200)});
  EXPECT_TRUE(Near(f->At(-200, 0), ToRgb(kBlue)));
  EXPECT_TRUE(Near(f->At(200, 0), ToRgb(kGreen)));
  EXPECT_TRUE(HasLog("damaged pixel file"));
}

// A picture only the still layer shows is let go once the layer holds it, and read again (from
// its pixel file) when the layer is rebuilt; one the rest of the frame draws too is kept.
TEST_F(PlatformTest, PicturesOnlyTheStillLayerShowsAreLetGoUntilItIsRebuilt) {
  Start(540, 960);
  const std::string spr = assets.Path() + "/Resources/Sprite/Test/";
  auto writePixels = [](const std::string& file, uint32_t rgba) {
    std::vector<unsigned char> px(size_t(8) * 8 * 4);
    for (size_t i = 0; i < px.size(); ++i) px[i] = static_cast<unsigned char>(rgba >> (8 * (i % 4)));
    std::vector<unsigned char> data = engine::PixelFile::Encode(px.data(), 8, 8);
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
  };
  writePixels(spr + "Backdrop.qpx", 0xffff0000u);  // blue
  writePixels(spr + "Shared.qpx", 0xff00ff00u);    // green
  std::string backdrop = "Test/Backdrop", shared = "Test/Shared";
  auto still = [](DrawCmd c) {
    c.still = true;
    return c;
  };
  auto frame = [&](float backdropX) {
    return std::vector<DrawCmd>{still(SpriteCmd(backdrop, backdropX, 0, 200, 200)),
                                still(SpriteCmd(shared, 0, 400, 100, 100)),
                                SpriteCmd(shared, 0, -400, 100, 100)};
  };
  const uint64_t builds = platform.StillLayerBuilds();
  auto f = Draw(frame(-200));
  EXPECT_EQ(platform.StillLayerBuilds(), builds + 1);
  EXPECT_EQ(platform.KeptSprites(), 1u) << "only the picture drawn outside the layer is kept";
  EXPECT_TRUE(Near(f->At(-200, 0), ToRgb(kBlue)));
  EXPECT_TRUE(Near(f->At(0, 400), ToRgb(kGreen)));
  // The same layer again: copied as it is, nothing read again.
  f = Draw(frame(-200));
  EXPECT_EQ(platform.StillLayerBuilds(), builds + 1);
  EXPECT_EQ(platform.KeptSprites(), 1u);
  EXPECT_TRUE(Near(f->At(-200, 0), ToRgb(kBlue)));
  EXPECT_TRUE(Near(f->At(0, -400), ToRgb(kGreen)));
  // The layer changes: its picture is read again and shows at its new place.
  f = Draw(frame(200));
  EXPECT_EQ(platform.StillLayerBuilds(), builds + 2);
  EXPECT_TRUE(Near(f->At(200, 0), ToRgb(kBlue)));
  EXPECT_TRUE(Near(f->At(-200, 0), {0, 0, 0}));
  EXPECT_EQ(platform.KeptSprites(), 1u);
}

// A picture from a pixel file that no frame has drawn for ten seconds is let go, and read again
// when it comes back; one read from its PNG (not cheap to read again) is kept.
TEST_F(PlatformTest, PicturesNotDrawnForTenSecondsAreLetGoAndComeBackWhole) {
  Start(540, 960);
  const std::string spr = assets.Path() + "/Resources/Sprite/Test/";
  auto writeQuick = [&](const std::string& name, int side) {
    std::vector<unsigned char> px(size_t(side) * side * 4);
    for (size_t i = 0; i < px.size(); ++i) px[i] = i % 4 == 1 || i % 4 == 3 ? 255 : 0;  // green
    std::vector<unsigned char> data = engine::PixelFile::Encode(px.data(), side, side);
    std::ofstream(spr + name + ".qpx", std::ios::binary)
        .write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
  };
  writeQuick("Quick", 8);
  writeQuick("Panel", 300);  // a panel's size: let go sooner
  WritePng(spr + "Slow.png", 8, 8, [](int, int) { return SDL_Color{0, 0, 255, 255}; });
  const std::string quickName = "Test/Quick", slowName = "Test/Slow", panelName = "Test/Panel";
  const DrawCmd quick = SpriteCmd(quickName, -200, 0, 100, 100), slow = SpriteCmd(slowName, 200, 0, 100, 100),
                panel = SpriteCmd(panelName, 0, 300, 100, 100);
  auto f = Draw({quick, slow, panel});
  ASSERT_EQ(platform.KeptSprites(), 3u);
  engine::DrawList other;
  other.cmds.push_back(RectCmd(0, 0, 100, 100, kWhite));
  for (int i = 0; i < 61; ++i) platform.Render(other, {1080, 1920});
  EXPECT_EQ(platform.KeptSprites(), 2u) << "the large picture went after half a second or so";
  for (int i = 61; i < 599; ++i) platform.Render(other, {1080, 1920});
  EXPECT_EQ(platform.KeptSprites(), 2u) << "not yet ten seconds of frames";
  for (int i = 0; i < 62; ++i) platform.Render(other, {1080, 1920});
  EXPECT_EQ(platform.KeptSprites(), 1u) << "the pixel file's picture went, the PNG's stayed";
  f = Draw({quick, slow, panel});
  EXPECT_TRUE(Near(f->At(-200, 0), ToRgb(kGreen)));
  EXPECT_TRUE(Near(f->At(200, 0), ToRgb(kBlue)));
  EXPECT_TRUE(Near(f->At(0, 300), ToRgb(kGreen)));
  EXPECT_EQ(platform.KeptSprites(), 3u);
}

// Sprites shown at their own pixel size take a different path to the surface than scaled ones;
// it must keep the draw order, the view's clip and the fill crop all the same.
TEST_F(PlatformTest, SpritesAtTheirPixelSizeKeepOrderClipAndCrop) {
  Start(1080, 960);  // half a pixel per unit, bars of 270 pixels
  std::string big = "Test/Big";
  // 100 pixels wide at half a pixel per unit matches the 200 units used below, so no scaling is
  // needed. The 20-pixel image of the fixture would be enlarged.
  WritePng(assets.Path() + "/Resources/Sprite/Test/Big.png", 100, 100, [](int x, int) {
    return x < 50 ? SDL_Color{255, 0, 0, 255} : SDL_Color{0, 0, 255, 255};
  });
  DrawCmd cropped = SpriteCmd(big, 0, -400, 200, 200);
  // Drawn at y -500 to -300, clear of the green rect, so that the half cut off by the fill shows
  // the black background.
  cropped.fillMethod = FillMethod::Horizontal;
  cropped.fill = 0.5f;
  auto f = Draw({RectCmd(0, 0, 600, 600, kGreen), SpriteCmd(big, 0, 0, 200, 200),
                 RectCmd(60, 0, 20, 20, kWhite), SpriteCmd(big, -540, 400, 200, 200), cropped});
  EXPECT_TRUE(Near(f->At(-50, 0), ToRgb(kRed)));
  EXPECT_TRUE(Near(f->At(30, 0), ToRgb(kBlue)));
  EXPECT_TRUE(Near(f->At(60, 0), ToRgb(kWhite)));     // drawn after the sprite, so on top
  EXPECT_TRUE(Near(f->At(0, 200), ToRgb(kGreen)));    // the rect before it, around it
  // This sprite spans x -640 to -440 while the view starts at -540. The sample at -480 lies in its
  // right, blue half, and the one at -600 below lies over the bar.
  EXPECT_TRUE(Near(f->At(-480, 400), ToRgb(kBlue)));  // inside the view
  EXPECT_TRUE(Near(f->At(-600, 400), {51, 51, 51}));  // the half over the bar is cut off
  EXPECT_TRUE(Near(f->At(-50, -400), ToRgb(kRed)));
  EXPECT_TRUE(Near(f->At(50, -400), {0, 0, 0}));
}

// A fade or a popup's entrance takes its own path: a small picture through a plain copy, a large
// one read in place and stretched as it is blended. Either blends, scales, clips and keeps the
// draw order like the others.
TEST_F(PlatformTest, FadingAndComingInSpritesBlendClipAndKeepOrder) {
  Start(1080, 960);  // bars of 270 pixels on each side
  for (int side : {100, 400}) {
    SCOPED_TRACE(side);
    std::string big = "Test/Big" + std::to_string(side);
    WritePng(assets.Path() + "/Resources/Sprite/" + big + ".png", side, side, [&](int x, int) {
      return x < side / 2 ? SDL_Color{255, 0, 0, 255} : SDL_Color{0, 0, 255, 255};
    });
    DrawCmd faded = SpriteCmd(big, 0, 0, 200, 200, Color{1, 1, 1, 0.5f});
    DrawCmd coming = SpriteCmd(big, 0, -400, 100, 100, Color{1, 1, 1, 0.5f});
    coming.drawScale = 0.5f;  // a 200-unit sprite on its way in
    DrawCmd edge = SpriteCmd(big, -540, 400, 200, 200, Color{1, 1, 1, 0.5f});
    auto f = Draw({RectCmd(0, 0, 1080, 1920, kGreen), faded, RectCmd(60, 0, 20, 20, kWhite), coming, edge});
    EXPECT_TRUE(Near(f->At(-50, 0), {128, 128, 0}, 3)) << "half red over green";
    EXPECT_TRUE(Near(f->At(30, 0), {0, 128, 128}, 3)) << "half blue over green";
    EXPECT_TRUE(Near(f->At(60, 0), ToRgb(kWhite))) << "drawn after the fade, so on top";
    EXPECT_TRUE(Near(f->At(-30, -400), {128, 128, 0}, 3));
    EXPECT_TRUE(Near(f->At(30, -400), {0, 128, 128}, 3));
    EXPECT_TRUE(Near(f->At(-70, -400), ToRgb(kGreen))) << "the smaller picture leaves this uncovered";
    EXPECT_TRUE(Near(f->At(-480, 400), {0, 128, 128}, 3));
    EXPECT_TRUE(Near(f->At(-600, 400), {51, 51, 51})) << "the bar stays unpainted";
  }
}

// An entrance draws its picture at a new size every frame or two: of a small picture only the
// copies the last two frames drew are kept (one picture, one size here), of a large one none, and
// none of either once it has come in.
TEST_F(PlatformTest, AnEntranceKeepsOnlyTheCopiesOfItsLastFrames) {
  Start(1080, 1920);
  for (int side : {200, 400}) {
    SCOPED_TRACE(side);
    const std::string pic = "Test/Big" + std::to_string(side);
    WritePng(assets.Path() + "/Resources/Sprite/" + pic + ".png", side, side, [](int, int) {
      return SDL_Color{255, 0, 0, 255};
    });
    size_t most = 0;
    for (int step = 0; step <= 12; ++step) {
      const float p = step / 12.0f, k = 0.86f + 0.14f * p;
      DrawCmd coming = SpriteCmd(pic, 0, 0, side * k, side * k, Color{1, 1, 1, p});
      coming.drawScale = k;
      auto f = Draw({RectCmd(0, 0, 1080, 1920, kGreen), coming});
      EXPECT_LE(platform.PassingBytes(), size_t(side) * side * 4) << "step " << step;
      most = std::max(most, platform.PassingBytes());
      const Uint8 red = static_cast<Uint8>(std::lround(255 * p));
      EXPECT_TRUE(Near(f->At(0, 0), {red, static_cast<Uint8>(255 - red), 0}, 3)) << "step " << step;
    }
    if (side == 200)
      EXPECT_GT(most, 0u) << "a small picture's entrance used copies";
    else
      EXPECT_EQ(most, 0u) << "a large one is read in place";
    for (int i = 0; i < 2; ++i) Draw({RectCmd(0, 0, 1080, 1920, kGreen), SpriteCmd(pic, 0, 0, side, side)});
    EXPECT_EQ(platform.PassingBytes(), 0u);
  }
}

// A fading sprite whose opacity differs from pixel to pixel: each one blends over the frame with
// its own opacity (times the fade), rounded as the renderer rounds, at any offset along a row.
TEST_F(PlatformTest, FadingSpriteBlendsEachPixelWithItsOwnOpacity) {
  Start(1080, 1920);  // a pixel a unit
  std::string ramp = "Test/Ramp";
  auto texel = [](int x, int y) {
    return SDL_Color{static_cast<Uint8>(x * 9), static_cast<Uint8>(255 - y * 9), static_cast<Uint8>(x * y),
                     static_cast<Uint8>((x * 37 + y * 11) % 256)};
  };
  WritePng(assets.Path() + "/Resources/Sprite/Test/Ramp.png", 27, 23, texel);
  const Color grey{0.4f, 0.6f, 0.2f, 1};
  // 27 x 23 centred at (0.5, 0.5) units: its left column sits on an odd pixel.
  auto f = Draw({RectCmd(0, 0, 200, 200, grey), SpriteCmd(ramp, 0.5f, 0.5f, 27, 23, Color{1, 1, 1, 0.6f})});
  const Rgb under = f->Pixel(540 - 60, 960);  // the rect as drawn, beside the sprite
  ASSERT_TRUE(Near(under, ToRgb(grey)));
  const unsigned fade = 153, m = fade + (fade >> 7);
  int wrong = 0;
  for (int y = 0; y < 23; ++y)
    for (int x = 0; x < 27; ++x) {
      const SDL_Color t = texel(x, y);
      const int a = static_cast<int>((t.a * m) >> 8);
      auto mix = [&](int s, int d) {
        const int v = s * a + d * (255 - a) + 128;
        return (v + 1 + (v >> 8)) >> 8;
      };
      const Rgb want{mix(t.r, under.r), mix(t.g, under.g), mix(t.b, under.b)};
      const Rgb got = f->Pixel(540 - 13 + x, 960 - 12 + y);  // world y points up
      if (!Near(got, want, 0) && ++wrong <= 3)
        ADD_FAILURE() << "at " << x << "," << y << ": " << Near(got, want, 0).message();
    }
  EXPECT_EQ(wrong, 0);
}

// A command's clip cuts it on both paths to the surface (a scaled rect through the renderer, a
// sprite at its pixel size blitted straight), and the next unclipped command paints freely again.
TEST_F(PlatformTest, ClippedCommandsAreCutToTheirClipOnEveryPath) {
  Start(1080, 960);  // half a pixel per unit
  std::string big = "Test/Big";
  WritePng(assets.Path() + "/Resources/Sprite/Test/Big.png", 100, 100, [](int, int) {
    return SDL_Color{0, 0, 255, 255};
  });
  auto clipTo = [](DrawCmd d, float x0, float y0, float x1, float y1) {
    d.clipped = true;
    d.clipX0 = x0, d.clipY0 = y0, d.clipX1 = x1, d.clipY1 = y1;
    return d;
  };
  // A row below a board edge at y -100 rises into it: only its part above the edge shows.
  auto f = Draw({clipTo(RectCmd(-200, -100, 200, 200, kRed), -500, -100, 500, 500),
                 clipTo(SpriteCmd(big, 200, -100, 200, 200), -500, -100, 500, 500),
                 RectCmd(0, -400, 100, 100, kGreen),
                 clipTo(RectCmd(0, 400, 100, 100, kWhite), 600, 600, 700, 700)});
  EXPECT_TRUE(Near(f->At(-200, -50), ToRgb(kRed)));
  EXPECT_TRUE(Near(f->At(-200, -150), {0, 0, 0}));
  EXPECT_TRUE(Near(f->At(200, -50), ToRgb(kBlue)));
  EXPECT_TRUE(Near(f->At(200, -150), {0, 0, 0}));
  EXPECT_TRUE(Near(f->At(0, -400), ToRgb(kGreen)));  // not clipped: the view's clip is back
  EXPECT_TRUE(Near(f->At(0, 400), {0, 0, 0}));       // a clip that misses it hides it all
}

TEST_F(PlatformTest, PartialFillsCropTheImageInsteadOfSqueezingIt) {
  Start(540, 960);
  // The sample points tell cropping from squeezing. Half a fill of 400 units covers -200 to 0; a
  // squeezed image would turn blue at -100, so red at -40 proves the crop. Likewise a quarter
  // filled from the bottom covers -200 to -100, and a squeezed image would already be green at
  // -130.
  struct Case {
    const char* name;
    const std::string* sprite;
    FillMethod method;
    float fill;
    std::vector<std::pair<engine::Vec2, Rgb>> expect;
  } cases[] = {
      // Half of a red|blue image filled from the left shows only its red half, at full scale.
      {"horizontal",
       &leftRight,
       FillMethod::Horizontal,
       0.5f,
       {{{-150, 0}, {255, 0, 0}}, {{-40, 0}, {255, 0, 0}}, {{40, 0}, {0, 0, 0}}, {{150, 0}, {0, 0, 0}}}},
      {"horizontal 3/4",
       &leftRight,
       FillMethod::Horizontal,
       0.75f,
       {{{-150, 0}, {255, 0, 0}}, {{40, 0}, {0, 0, 255}}, {{120, 0}, {0, 0, 0}}}},
      // A quarter of a green-over-red image filled from the bottom shows red only, low down.
      {"vertical",
       &topBottom,
       FillMethod::Vertical,
       0.25f,
       {{{0, -180}, {255, 0, 0}}, {{0, -130}, {255, 0, 0}}, {{0, -70}, {0, 0, 0}}, {{0, 100}, {0, 0, 0}}}},
      {"vertical 3/4",
       &topBottom,
       FillMethod::Vertical,
       0.75f,
       {{{0, -100}, {255, 0, 0}}, {{0, 50}, {0, 255, 0}}, {{0, 130}, {0, 0, 0}}}},
      {"nothing filled", &white, FillMethod::Horizontal, 0.0f, {{{0, 0}, {0, 0, 0}}, {{-190, 0}, {0, 0, 0}}}},
      {"fill ignored without a method", &white, FillMethod::None, 0.0f, {{{0, 0}, {255, 255, 255}}}},
  };
  for (auto& c : cases) {
    DrawCmd d = SpriteCmd(*c.sprite, 0, 0, 400, 400);
    d.fillMethod = c.method;
    // A fill of 0 draws nothing with a method set, but is ignored with FillMethod::None: the last
    // two cases hold both sides of that rule.
    d.fill = c.fill;
    auto f = Draw({d});
    for (auto& [p, want] : c.expect)
      EXPECT_TRUE(Near(f->At(p.x, p.y), want)) << c.name << " at " << p.x << "," << p.y;
  }
}

TEST_F(PlatformTest, RadialFillSweepsFromTheTopInTheChosenDirection) {
  Start(540, 960);
  // The four flags name the quadrants in clockwise order from the top. A quarter fill lights only
  // the top right when clockwise and only the top left when not; three quarters leave out just the
  // last quadrant of the sweep.
  struct Case {
    float fill;
    bool clockwise;
    bool topRight, bottomRight, bottomLeft, topLeft;
  } cases[] = {
      {0.25f, true, true, false, false, false}, {0.25f, false, false, false, false, true},
      {0.5f, true, true, true, false, false},   {0.75f, true, true, true, true, false},
      {0.75f, false, false, true, true, true},  {1.0f, true, true, true, true, true},
  };
  for (auto& c : cases) {
    // Sprites and plain rects are both tried, as the fill has to look the same for the two kinds.
    for (bool sprite : {true, false}) {
      DrawCmd d = sprite ? SpriteCmd(white, 0, 0, 400, 400, kGreen) : RectCmd(0, 0, 400, 400, kGreen);
      d.fillMethod = FillMethod::Radial360;
      d.fill = c.fill;
      d.fillClockwise = c.clockwise;
      auto f = Draw({d});
      auto on = [&](bool b) { return b ? ToRgb(kGreen) : Rgb{0, 0, 0}; };
      std::string what = std::string(sprite ? "sprite" : "rect") + " fill " + std::to_string(c.fill) +
                         (c.clockwise ? " cw" : " ccw");
      // The points at 100 units along both axes lie on the diagonals, in the middle of their
      // quadrants and far from the sweep's edges.
      EXPECT_TRUE(Near(f->At(100, 100), on(c.topRight))) << what;
      EXPECT_TRUE(Near(f->At(100, -100), on(c.bottomRight))) << what;
      EXPECT_TRUE(Near(f->At(-100, -100), on(c.bottomLeft))) << what;
      EXPECT_TRUE(Near(f->At(-100, 100), on(c.topLeft))) << what;
    }
  }
}

TEST_F(PlatformTest, RotationTurnsCounterClockwiseAboutTheCentre) {
  Start(540, 960);
  // A thin bar along x, turned 45 degrees counter-clockwise, runs from bottom-left to top-right.
  DrawCmd bar = RectCmd(0, 0, 600, 20, kRed);
  // The turned bar reaches 300 units from the centre, so (150, 150), at about 212, lies on it.
  // (200, 0) is about 141 units off its axis, while the bar is only 10 to either side.
  bar.rotation = 45;
  auto f = Draw({bar});
  EXPECT_TRUE(Near(f->At(150, 150), ToRgb(kRed)));
  EXPECT_TRUE(Near(f->At(-150, -150), ToRgb(kRed)));
  EXPECT_TRUE(Near(f->At(150, -150), {0, 0, 0}));
  EXPECT_TRUE(Near(f->At(200, 0), {0, 0, 0}));

  bar.rotation = 90;
  f = Draw({bar});
  EXPECT_TRUE(Near(f->At(0, 250), ToRgb(kRed)));
  EXPECT_TRUE(Near(f->At(250, 0), {0, 0, 0}));

  // A red|blue sprite turned a quarter counter-clockwise has its red (left) half at the bottom.
  DrawCmd s = SpriteCmd(leftRight, 0, 0, 400, 400);
  s.rotation = 90;
  f = Draw({s});
  EXPECT_TRUE(Near(f->At(0, -120), ToRgb(kRed)));
  EXPECT_TRUE(Near(f->At(0, 120), ToRgb(kBlue)));

  // A half-filled sprite turns about the whole image's centre: its filled left half ends up below.
  s.fillMethod = FillMethod::Horizontal;
  // The filled part alone is centred on (-100, 0). Turned about that point it would cover y -100
  // to 100 and miss the sample at -120, so red there shows that the pivot is the centre of the
  // whole image.
  s.fill = 0.5f;
  f = Draw({s});
  EXPECT_TRUE(Near(f->At(0, -120), ToRgb(kRed)));
  EXPECT_TRUE(Near(f->At(0, 120), {0, 0, 0}));
}

TEST_F(PlatformTest, RoundedRectsLeaveTheirCornersOpen) {
  Start(540, 960);
  DrawCmd r = RectCmd(0, 0, 400, 200, kGreen);
  // The corner circles are centred 60 units in from both edges, at (-140, 40) for the top left.
  // The sample (-195, 95) is about 78 units from there, outside the radius, so it must stay black.
  r.cornerRadius = 60;
  auto f = Draw({r});
  EXPECT_TRUE(Near(f->At(0, 0), ToRgb(kGreen)));
  EXPECT_TRUE(Near(f->At(-190, 0), ToRgb(kGreen)));  // the straight left edge
  EXPECT_TRUE(Near(f->At(0, 95), ToRgb(kGreen)));    // the straight top edge
  for (auto [x, y] : {std::pair{-195.f, 95.f}, {195.f, 95.f}, {195.f, -95.f}, {-195.f, -95.f}})
    EXPECT_TRUE(Near(f->At(x, y), {0, 0, 0})) << x << "," << y;
  // Without a radius the corners are filled.
  f = Draw({RectCmd(0, 0, 400, 200, kGreen)});
  EXPECT_TRUE(Near(f->At(-195, 95), ToRgb(kGreen)));
}

// Every pixel of two frames of the same size, as the count of those that differ.
int DifferingPixels(const Frame& a, const Frame& b) {
  if (a.Width() != b.Width() || a.Height() != b.Height()) return -1;
  int n = 0;
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width(); ++x) {
      Rgb p = a.Pixel(x, y), q = b.Pixel(x, y);
      if (p.r != q.r || p.g != q.g || p.b != q.b) ++n;
    }
  return n;
}

// The leading still commands are composed once and copied while they draw the same; any change to
// what they draw, or to the view, composes them again; the picture is always the one drawn
// without the layer.
TEST_F(PlatformTest, TheStillLayerIsComposedOnceAndAgainOnlyWhenItsPictureChanges) {
  Start(540, 960);
  engine::Text label;
  label.text = "Still";
  label.fontSize = 60;
  label.color = kWhite;
  std::string other = topBottom;
  auto bottom = [&] {
    std::vector<DrawCmd> cmds = {RectCmd(0, 0, 1080, 1920, Color{0.1f, 0.1f, 0.3f, 1}),
                                 SpriteCmd(leftRight, -200, 300, 300, 300, Color{1, 1, 1, 0.5f}),
                                 RectCmd(200, -300, 400, 200, Color{0, 1, 0, 0.4f}),
                                 TextCmd(label, 0, 700, 600, 120)};
    cmds[2].cornerRadius = 40;
    return cmds;
  };
  // What moves above it.
  auto withTop = [&](std::vector<DrawCmd> still, float x) {
    for (auto& c : still) c.still = true;
    still.push_back(RectCmd(x, 0, 100, 100, kRed));
    return still;
  };
  auto uncached = [&](std::vector<DrawCmd> cmds, engine::Vec2 view = {1080, 1920}) {
    for (auto& c : cmds) c.still = false;
    return Draw(cmds, view);
  };

  auto first = Draw(withTop(bottom(), 0));
  EXPECT_EQ(platform.StillLayerBuilds(), 1u);
  auto moved = Draw(withTop(bottom(), 150));
  EXPECT_EQ(platform.StillLayerBuilds(), 1u) << "only what lies above it moved";
  EXPECT_EQ(DifferingPixels(*moved, *uncached(withTop(bottom(), 150))), 0);
  EXPECT_TRUE(Near(moved->At(0, 0), ToRgb(Color{0.1f, 0.1f, 0.3f, 1})));  // where the red square was
  Draw(withTop(bottom(), 150));
  const uint64_t built = platform.StillLayerBuilds();
  ASSERT_EQ(built, 1u) << "the uncached frames in between compose nothing";

  struct Change {
    const char* what;
    std::function<void(std::vector<DrawCmd>&)> apply;
  };
  const Change changes[] = {
      {"a sprite", [&](std::vector<DrawCmd>& c) { c[1].sprite = &other; }},
      {"a rectangle's place", [](std::vector<DrawCmd>& c) { c[2].cx += 30; }},
      {"a rectangle's size", [](std::vector<DrawCmd>& c) { c[2].w += 40; }},
      {"a colour",
       [](std::vector<DrawCmd>& c) {
         c[2].color = Color{1, 1, 0, 0.4f};
       }},
      {"a fill",
       [](std::vector<DrawCmd>& c) {
         c[1].fillMethod = FillMethod::Horizontal;
         c[1].fill = 0.5f;
       }},
      {"a text", [&](std::vector<DrawCmd>& c) { c[3].text = nullptr, c[3].kind = DrawCmd::Kind::Rect; }},
      {"a command hidden", [](std::vector<DrawCmd>& c) { c.erase(c.begin() + 2); }},
  };
  uint64_t builds = built;
  for (const Change& ch : changes) {
    SCOPED_TRACE(ch.what);
    std::vector<DrawCmd> cmds = bottom();
    ch.apply(cmds);
    auto got = Draw(withTop(cmds, 150));
    EXPECT_EQ(platform.StillLayerBuilds(), ++builds);
    EXPECT_EQ(DifferingPixels(*got, *uncached(withTop(cmds, 150))), 0);
    // Back to the base picture: composed again, and right.
    got = Draw(withTop(bottom(), 150));
    EXPECT_EQ(platform.StillLayerBuilds(), ++builds);
    EXPECT_EQ(DifferingPixels(*got, *moved), 0);
  }
  // Another view (a resized window leaves bars at the sides): composed again, bars outside it.
  auto wide = Draw(withTop(bottom(), 150), {1200, 1920});
  EXPECT_EQ(platform.StillLayerBuilds(), ++builds);
  EXPECT_EQ(DifferingPixels(*wide, *uncached(withTop(bottom(), 150), {1200, 1920})), 0);
  auto again = Draw(withTop(bottom(), 150), {1200, 1920});
  EXPECT_EQ(platform.StillLayerBuilds(), builds);
  EXPECT_EQ(DifferingPixels(*again, *wide), 0);
}

// A burst's particles: small turned rounded squares and tiles drawn at a fraction of their size
// come from small masks and copies, turned by the renderer, and still land where the turn puts them.
TEST_F(PlatformTest, SmallTurnedShapesAndShrunkSpritesTurnAboutTheirCentre) {
  WritePng(assets.Path() + "/Resources/Sprite/Test/BigLeftRight.png", 180, 180, [](int x, int) {
    return x < 90 ? SDL_Color{255, 0, 0, 255} : SDL_Color{0, 0, 255, 255};
  });
  const std::string big = "Test/BigLeftRight";
  Start(1080, 1920);
  struct Case {
    const char* what;
    DrawCmd cmd;
    std::vector<std::pair<engine::Vec2, Rgb>> expect;
  };
  DrawCmd bar = RectCmd(300, 0, 60, 20, kGreen);
  bar.cornerRadius = 6;
  bar.rotation = 90;
  DrawCmd tile = SpriteCmd(big, -300, 0, 48, 48);
  tile.rotation = 180;
  DrawCmd tilted = SpriteCmd(big, 0, -400, 40, 40);
  tilted.rotation = 90;
  const Rgb bg{0, 0, 0};
  const Case cases[] = {
      {"a rounded bar stood up",
       bar,
       {{{300, 22}, ToRgb(kGreen)}, {{300, -22}, ToRgb(kGreen)}, {{322, 0}, bg}}},
      {"a tile turned half round: its red half on the right",
       tile,
       {{{-315, 0}, ToRgb(kBlue)}, {{-285, 0}, ToRgb(kRed)}, {{-330, 0}, bg}}},
      {"a tile turned a quarter: its red half at the bottom",
       tilted,
       {{{0, -410}, ToRgb(kRed)}, {{0, -390}, ToRgb(kBlue)}, {{25, -400}, bg}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto f = Draw({c.cmd});
    for (const auto& [at, want] : c.expect)
      EXPECT_TRUE(Near(f->At(at.x, at.y), want, 40)) << at.x << "," << at.y;
  }
}

// Drawing into a surface, small turned tiles and sparks are turned straight into the frame. The
// picture must be the one the renderer's own textured triangles make of the same small copy: the
// same place, turn, tint and fade; the two may pick the neighbouring texel (a step of the test
// picture's gradient) and differ along the edges.
TEST_F(PlatformTest, TurnedTilesAndSparksLookAsTheRenderersTriangles) {
  WritePng(assets.Path() + "/Resources/Sprite/Test/Tile.png", 184, 184, [](int x, int y) {
    const bool inside = x > 8 && y > 8 && x < 176 && y < 176;
    return SDL_Color{static_cast<Uint8>(x), static_cast<Uint8>(y), 200,
                     static_cast<Uint8>(inside ? 255 : 90)};
  });
  const std::string tile = "Test/Tile";
  Start(1080, 1920);
  std::vector<DrawCmd> cmds = {RectCmd(0, 0, 1080, 1920, Color{0.1f, 0.2f, 0.3f, 1})};
  for (int i = 0; i < 12; ++i) {
    DrawCmd t = SpriteCmd(tile, -450.0f + 80 * i, 300.0f - 30 * i, 46.0f - 2 * i, 46.0f - 2 * i,
                          Color{1, i % 2 ? 0.5f : 1, 1, 1 - i / 14.0f});
    t.rotation = 17.0f + 31 * i;
    cmds.push_back(t);
    DrawCmd spark =
        RectCmd(-450.0f + 80 * i, -300.0f + 25 * i, 16.0f - i, 16.0f - i, Color{0.9f, 0.6f, 0.1f, 0.9f});
    spark.cornerRadius = spark.w * 0.2f;
    spark.rotation = -40.0f - 29 * i;
    cmds.push_back(spark);
  }
  cmds.push_back(SpriteCmd(tile, -530, 0, 40, 40));  // cut by the view's edge
  cmds.back().rotation = 45;
  auto got = Draw(cmds);

  // The renderer alone, as a window draws them: the tile's quarter-size copy, and a white mask of
  // the spark's size, each turned as two textured triangles.
  SDL_Surface* ref = SDL_CreateRGBSurfaceWithFormat(0, 1080, 1920, 32, SDL_PIXELFORMAT_ARGB8888);
  ASSERT_NE(ref, nullptr);
  SDL_Renderer* r = SDL_CreateSoftwareRenderer(ref);
  ASSERT_NE(r, nullptr);
  SDL_Surface* big = IMG_Load((assets.Path() + "/Resources/Sprite/Test/Tile.png").c_str());
  ASSERT_NE(big, nullptr);
  SDL_Surface* plain = SDL_ConvertSurfaceFormat(big, SDL_PIXELFORMAT_ARGB8888, 0);
  SDL_FreeSurface(big);
  SDL_Surface* small = SDL_CreateRGBSurfaceWithFormat(0, 46, 46, 32, SDL_PIXELFORMAT_ARGB8888);
  ASSERT_EQ(SDL_SoftStretchLinear(plain, nullptr, small, nullptr), 0);
  SDL_FreeSurface(plain);
  SDL_Texture* smallTex = SDL_CreateTextureFromSurface(r, small);
  SDL_FreeSurface(small);
  SDL_SetTextureBlendMode(smallTex, SDL_BLENDMODE_BLEND);
  ViewMapping m = platform.Mapping({1080, 1920});
  SDL_SetRenderDrawColor(r, 26, 51, 77, 255);
  SDL_RenderClear(r);
  auto turned = [&](SDL_Texture* tex, const DrawCmd& c) {
    const float a = -c.rotation * static_cast<float>(M_PI) / 180.0f, ca = std::cos(a), sa = std::sin(a);
    engine::Vec2 pc = m.WorldToPixel(c.cx, c.cy);
    const float hw = c.w * m.scale / 2, hh = c.h * m.scale / 2;
    const SDL_Color col{
        static_cast<Uint8>(std::lround(c.color.r * 255)), static_cast<Uint8>(std::lround(c.color.g * 255)),
        static_cast<Uint8>(std::lround(c.color.b * 255)), static_cast<Uint8>(std::lround(c.color.a * 255))};
    auto vertex = [&](float x, float y, float u, float v) {
      SDL_Vertex out;
      out.position = {pc.x + x * ca - y * sa, pc.y + x * sa + y * ca};
      out.color = col;
      out.tex_coord = {u, v};
      return out;
    };
    const SDL_Vertex verts[4] = {vertex(-hw, -hh, 0, 0), vertex(hw, -hh, 1, 0), vertex(hw, hh, 1, 1),
                                 vertex(-hw, hh, 0, 1)};
    const int idx[6] = {0, 1, 2, 0, 2, 3};
    SDL_RenderGeometry(r, tex, verts, 4, idx, 6);
  };
  for (const DrawCmd& c : cmds) {
    if (c.kind == DrawCmd::Kind::Sprite) {
      turned(smallTex, c);
    } else if (c.cornerRadius > 0) {
      const int n = static_cast<int>(std::ceil(c.w * m.scale));
      SDL_Surface* mask = SDL_CreateRGBSurfaceWithFormat(0, n, n, 32, SDL_PIXELFORMAT_ARGB8888);
      const float rad = std::lround(c.cornerRadius * m.scale * n / (c.w * m.scale) * 2) / 2.0f, h = n / 2.0f;
      for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
          float dx = std::max(std::fabs(x + 0.5f - h) - (h - rad), 0.0f),
                dy = std::max(std::fabs(y + 0.5f - h) - (h - rad), 0.0f);
          float edge = std::min(h - std::fabs(x + 0.5f - h), h - std::fabs(y + 0.5f - h)) + 0.5f;
          float cover = rad > 0 && dx > 0 && dy > 0 ? rad - std::sqrt(dx * dx + dy * dy) + 0.5f : edge;
          reinterpret_cast<Uint32*>(static_cast<Uint8*>(mask->pixels) + y * mask->pitch)[x] =
              (static_cast<Uint32>(std::lround(std::clamp(cover, 0.0f, 1.0f) * 255)) << 24) | 0xffffffu;
        }
      SDL_Texture* t = SDL_CreateTextureFromSurface(r, mask);
      SDL_FreeSurface(mask);
      SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
      turned(t, c);
      SDL_RenderFlush(r);
      SDL_DestroyTexture(t);
    }
  }
  SDL_RenderFlush(r);
  std::string png = assets.Path() + "/ref.png", err;
  ASSERT_TRUE(WritePngRgb(png, static_cast<const uint32_t*>(ref->pixels), ref->w, ref->h, ref->pitch, &err))
      << err;
  SDL_DestroyTexture(smallTex);
  SDL_DestroyRenderer(r);
  SDL_FreeSurface(ref);
  Frame want(png, m);
  ASSERT_TRUE(want.Ok());
  int differ = 0, far = 0, covered = 0;
  for (int y = 0; y < want.Height(); ++y)
    for (int x = 0; x < want.Width(); ++x) {
      Rgb p = got->Pixel(x, y), q = want.Pixel(x, y);
      if (q.r != 26 || q.g != 51 || q.b != 77) ++covered;
      const int d = std::max({std::abs(p.r - q.r), std::abs(p.g - q.g), std::abs(p.b - q.b)});
      if (d > 12) ++differ;  // more than a texel's step
      if (d > 160) ++far;
    }
  EXPECT_GT(covered, 4000) << "the shapes were drawn";
  EXPECT_LT(differ, covered / 8) << "of " << covered << " pixels covered";
  EXPECT_LT(far, covered / 50) << "nothing lands where the other puts the background";
}

// A sprite drawn at many sizes for a moment (a tile scaled by a merge) and shapes of a played-out
// burst leave no copies behind once they are no longer drawn: a long session does not grow.
TEST_F(PlatformTest, CopiesAtSizesNoLongerDrawnAreLetGo) {
  Start(540, 960);
  for (int size = 40; size < 240; size += 2) {
    DrawCmd grown = SpriteCmd(white, 0, 0, static_cast<float>(size), static_cast<float>(size));
    DrawCmd spark = RectCmd(200, 0, static_cast<float>(size) / 4, static_cast<float>(size) / 4, kGreen);
    spark.cornerRadius = 3;
    spark.rotation = static_cast<float>(size);
    engine::DrawList list;
    list.cmds = {grown, spark};
    platform.Render(list, {1080, 1920});
  }
  EXPECT_GE(platform.KeptCopies(), 50u);
  engine::DrawList still;
  still.cmds = {SpriteCmd(white, 0, 0, 100, 100)};
  for (int i = 0; i < 300; ++i) platform.Render(still, {1080, 1920});
  EXPECT_LE(platform.KeptCopies(), 1u) << "only the copy still drawn is kept";
}

// Headless, translucent rectangles are blended into the frame without the renderer: the pixels
// must be the renderer's own, overlaps and the view's edge included.
TEST_F(PlatformTest, TranslucentRectanglesBlendExactlyAsTheRendererDoes) {
  Start(270, 480);  // a quarter of the view: four world units a pixel
  std::vector<DrawCmd> cmds = {RectCmd(0, 0, 1080, 1920, Color{0.3f, 0.5f, 0.7f, 1})};
  const Color colours[] = {{1, 0, 0, 0.5f}, {0, 1, 0.5f, 0.25f}, {1, 1, 1, 0.9f}, {0.2f, 0.1f, 0.9f, 0.01f}};
  for (int i = 0; i < 12; ++i)
    cmds.push_back(RectCmd(-500.0f + i * 90, 800.0f - i * 140, 400, 320, colours[i % 4]));
  cmds.push_back(RectCmd(500, -900, 300, 300, colours[0]));  // cut by the view's corner
  auto got = Draw(cmds);

  // The same rectangles through SDL's software renderer alone.
  SDL_Surface* ref = SDL_CreateRGBSurfaceWithFormat(0, 270, 480, 32, SDL_PIXELFORMAT_ARGB8888);
  ASSERT_NE(ref, nullptr);
  SDL_Renderer* r = SDL_CreateSoftwareRenderer(ref);
  ASSERT_NE(r, nullptr);
  ViewMapping m = platform.Mapping({1080, 1920});
  for (const DrawCmd& c : cmds) {
    const SDL_Color col{
        static_cast<Uint8>(std::lround(c.color.r * 255)), static_cast<Uint8>(std::lround(c.color.g * 255)),
        static_cast<Uint8>(std::lround(c.color.b * 255)), static_cast<Uint8>(std::lround(c.color.a * 255))};
    SDL_SetRenderDrawBlendMode(r, col.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(r, col.r, col.g, col.b, col.a);
    engine::Vec2 tl = m.WorldToPixel(c.cx - c.w / 2, c.cy + c.h / 2);
    SDL_FRect fr{tl.x, tl.y, c.w * m.scale, c.h * m.scale};
    SDL_RenderFillRectF(r, &fr);
  }
  SDL_RenderFlush(r);
  std::string png = assets.Path() + "/ref.png", err;
  ASSERT_TRUE(WritePngRgb(png, static_cast<const uint32_t*>(ref->pixels), ref->w, ref->h, ref->pitch, &err))
      << err;
  SDL_DestroyRenderer(r);
  SDL_FreeSurface(ref);
  Frame want(png, m);
  ASSERT_TRUE(want.Ok());
  EXPECT_EQ(DifferingPixels(*got, want), 0);
}

// Headless, upright rounded rectangles (a burst's glow) are blended into the frame without the
// renderer, corners too: the pixels must be those the renderer draws from a tinted round mask,
// overlaps, every opacity, the smallest corners and the view's edge included.
TEST_F(PlatformTest, RoundedRectanglesBlendExactlyAsTheRendererDrawsThemFromAMask) {
  Start(540, 960);  // two world units a pixel
  // 51 under an opacity of 250 is 5 * 51 / 255 = 1 exactly: a division that rounds wrongly shows.
  const Color back{0.2f, 0.5f, 0.7f, 1};
  struct Shape {
    float cx, cy, w, h, radius;
    Color color;
  };
  const Shape shapes[] = {
      {0, 0, 420, 420, 84, {1, 0.4f, 0.1f, 0.6f}},           // a glow at its brightest
      {150, 100, 630, 630, 126, {0.2f, 1, 0.3f, 0.07f}},     // the same, grown and nearly gone
      {-300, 500, 300, 200, 4, {1, 1, 1, 0.5f}},             // a corner of two pixels
      {-380, -700, 500, 400, 90, {0.9f, 0.1f, 0.9f, 0.8f}},  // cut by the view's left edge
      {300, -500, 260, 180, 40, {0.1f, 0.2f, 0.9f, 1}},      // opaque
      {310, -480, 200, 150, 30, {1, 1, 0, 0.004f}},          // all but invisible
      {-200, -200, 200, 200, 20, {0, 0, 0, 250 / 255.0f}},   // all but opaque
  };
  std::vector<DrawCmd> cmds = {RectCmd(0, 0, 1080, 1920, back)};
  for (const Shape& sh : shapes) {
    cmds.push_back(RectCmd(sh.cx, sh.cy, sh.w, sh.h, sh.color));
    cmds.back().cornerRadius = sh.radius;
  }
  auto got = Draw(cmds);

  // The renderer alone: the body as three rectangles, the corners as the quarters of a white
  // round mask of soft edges, tinted.
  SDL_Surface* ref = SDL_CreateRGBSurfaceWithFormat(0, 540, 960, 32, SDL_PIXELFORMAT_ARGB8888);
  ASSERT_NE(ref, nullptr);
  SDL_Renderer* r = SDL_CreateSoftwareRenderer(ref);
  ASSERT_NE(r, nullptr);
  ViewMapping m = platform.Mapping({1080, 1920});
  auto sdl = [](const Color& c) {
    return SDL_Color{static_cast<Uint8>(std::lround(c.r * 255)), static_cast<Uint8>(std::lround(c.g * 255)),
                     static_cast<Uint8>(std::lround(c.b * 255)), static_cast<Uint8>(std::lround(c.a * 255))};
  };
  SDL_Color bc = sdl(back);
  SDL_SetRenderDrawColor(r, bc.r, bc.g, bc.b, 255);
  SDL_RenderClear(r);
  for (const Shape& sh : shapes) {
    const SDL_Color col = sdl(sh.color);
    engine::Vec2 pc = m.WorldToPixel(sh.cx, sh.cy);
    const float pw = sh.w * m.scale, ph = sh.h * m.scale;
    const int l = static_cast<int>(std::lround(pc.x - pw / 2)),
              t = static_cast<int>(std::lround(pc.y - ph / 2));
    const int rg = static_cast<int>(std::lround(pc.x + pw / 2)),
              b = static_cast<int>(std::lround(pc.y + ph / 2));
    const int rad = static_cast<int>(std::lround(sh.radius * m.scale));
    SDL_Surface* mask = SDL_CreateRGBSurfaceWithFormat(0, 2 * rad, 2 * rad, 32, SDL_PIXELFORMAT_ARGB8888);
    ASSERT_NE(mask, nullptr);
    for (int y = 0; y < 2 * rad; ++y)
      for (int x = 0; x < 2 * rad; ++x) {
        float dx = std::max(std::fabs(x + 0.5f - rad), 0.0f), dy = std::max(std::fabs(y + 0.5f - rad), 0.0f);
        float edge = std::min(rad - std::fabs(x + 0.5f - rad), rad - std::fabs(y + 0.5f - rad)) + 0.5f;
        float cover = dx > 0 && dy > 0 ? rad - std::sqrt(dx * dx + dy * dy) + 0.5f : edge;
        Uint32 alpha = static_cast<Uint32>(std::lround(std::clamp(cover, 0.0f, 1.0f) * 255));
        reinterpret_cast<Uint32*>(static_cast<Uint8*>(mask->pixels) + y * mask->pitch)[x] =
            (alpha << 24) | 0xffffffu;
      }
    SDL_Texture* round = SDL_CreateTextureFromSurface(r, mask);
    SDL_FreeSurface(mask);
    ASSERT_NE(round, nullptr);
    SDL_SetTextureBlendMode(round, SDL_BLENDMODE_BLEND);
    SDL_SetTextureColorMod(round, col.r, col.g, col.b);
    SDL_SetTextureAlphaMod(round, col.a);
    SDL_SetRenderDrawBlendMode(r, col.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(r, col.r, col.g, col.b, col.a);
    const SDL_Rect body[3] = {{l + rad, t, rg - l - 2 * rad, b - t},
                              {l, t + rad, rad, b - t - 2 * rad},
                              {rg - rad, t + rad, rad, b - t - 2 * rad}};
    SDL_RenderFillRects(r, body, 3);
    const SDL_Rect quarters[4][2] = {{{0, 0, rad, rad}, {l, t, rad, rad}},
                                     {{rad, 0, rad, rad}, {rg - rad, t, rad, rad}},
                                     {{0, rad, rad, rad}, {l, b - rad, rad, rad}},
                                     {{rad, rad, rad, rad}, {rg - rad, b - rad, rad, rad}}};
    for (const auto& q : quarters) SDL_RenderCopy(r, round, &q[0], &q[1]);
    SDL_RenderFlush(r);
    SDL_DestroyTexture(round);
  }
  std::string png = assets.Path() + "/ref.png", err;
  ASSERT_TRUE(WritePngRgb(png, static_cast<const uint32_t*>(ref->pixels), ref->w, ref->h, ref->pitch, &err))
      << err;
  SDL_DestroyRenderer(r);
  SDL_FreeSurface(ref);
  Frame want(png, m);
  ASSERT_TRUE(want.Ok());
  EXPECT_EQ(DifferingPixels(*got, want), 0);
  EXPECT_TRUE(Near(got->At(0, 0), want.At(0, 0), 0));
}

TEST_F(PlatformTest, MissingSpriteDrawsNothingAndIsReportedOnce) {
  Start(540, 960);
  std::string missing = "Nope/Missing";
  // Several frames with the same missing file: the count of one below holds across frames, and the
  // rect shows that the rest of the list is still drawn.
  for (int i = 0; i < 3; ++i) {
    auto f = Draw({SpriteCmd(missing, 0, 0, 200, 200), RectCmd(200, 200, 50, 50, kRed)});
    EXPECT_TRUE(Near(f->At(0, 0), {0, 0, 0}));
    EXPECT_TRUE(Near(f->At(200, 200), ToRgb(kRed)));
  }
  int n = 0;
  EXPECT_TRUE(HasLog("Nope/Missing.png", &n));
  EXPECT_EQ(n, 1);
}

TEST_F(PlatformTest, ScreenshotToAnUnwritablePlaceFailsWithAReason) {
  Start(100, 100);
  engine::DrawList list;
  platform.Render(list, {1080, 1920});
  std::string err;
  // The folder is not created on demand, and the reason handed back has to name the file.
  EXPECT_FALSE(platform.Screenshot(assets.Path() + "/no/such/dir/shot.png", &err));
  EXPECT_NE(err.find("shot.png"), std::string::npos) << err;
}

// ---- texts ----

TEST_F(PlatformTest, TextIsRenderedOnceAndReusedUntilItChanges) {
  Start(540, 960);
  engine::Text t;
  t.text = "Score 120";
  t.fontSize = 60;
  t.color = kWhite;
  // Only the cache counters matter here, so no screenshot is taken.
  auto frame = [&](float cx = 0) {
    engine::DrawList list;
    list.cmds = {TextCmd(t, cx, 0, 600, 100)};
    platform.Render(list, {1080, 1920});
  };
  frame();
  frame();
  auto s = platform.TextStats();
  // The first frame misses the cache and renders; the second finds the entry.
  EXPECT_EQ(s.renders, 1u);
  EXPECT_EQ(s.hits, 1u);
  EXPECT_EQ(s.entries, 1u);

  // The changes build on each other, so their order matters. "Back to the bold look" must restore
  // exactly the state reached after the "bold" step: "Score 130", size 72, left-aligned, bold.
  struct Change {
    const char* what;
    std::function<void()> apply;
    bool rerenders;
  } changes[] = {
      {"same again", [] {}, false},
      {"string", [&] { t.text = "Score 130"; }, true},
      {"size", [&] { t.fontSize = 72; }, true},
      {"alignment", [&] { t.align = engine::TextAlign::Left; }, true},
      {"bold", [&] { t.bold = true; }, true},
      // The colour is applied while drawing, so fades re-render nothing.
      {"colour",
       [&] {
         // This colour stays set for the steps after it, so their cache hits also show that an
         // entry does not depend on colour.
         t.color = Color{1, 0, 0, 0.5f};
       },
       false},
      // Every earlier look is still cached.
      {"back to the first look",
       [&] {
         t.text = "Score 120";
         t.fontSize = 60;
         t.align = engine::TextAlign::Center;
         t.bold = false;
       },
       false},
      {"back to the bold look",
       [&] {
         t.text = "Score 130";
         t.fontSize = 72;
         t.align = engine::TextAlign::Left;
         t.bold = true;
       },
       false},
  };
  for (auto& c : changes) {
    // Renders are compared as a difference, because the counter keeps growing over the whole test.
    uint64_t before = platform.TextStats().renders;
    c.apply();
    frame();
    EXPECT_EQ(platform.TextStats().renders - before, c.rerenders ? 1u : 0u) << c.what;
  }
  // Moving the text is not a change of the text.
  uint64_t before = platform.TextStats().renders;
  frame(100);
  EXPECT_EQ(platform.TextStats().renders, before);
  // A new box is.
  engine::DrawList list;
  // 700 instead of 600 units wide: the box size is part of what identifies a cached text, while
  // its position is not.
  list.cmds = {TextCmd(t, 0, 0, 700, 100)};
  platform.Render(list, {1080, 1920});
  EXPECT_EQ(platform.TextStats().renders, before + 1);
}

TEST_F(PlatformTest, TextIsPlacedByAlignmentInItsBoxAndTakesItsColour) {
  Start(540, 960);
  engine::Text t;
  t.text = "\u2588";  // a full block: solid pixels wherever the glyph is
  t.fontSize = 200;
  t.color = kGreen;
  struct Case {
    engine::TextAlign align;
    // The box spans -400 to 400, so a sample 40 units in from an edge hits a glyph aligned to that
    // edge. The empty point shows that the glyph is not centred, or not at the left.
    float inkX, emptyX;
  } cases[] = {
      {engine::TextAlign::Left, -360, 0},
      {engine::TextAlign::Center, 0, -360},
      {engine::TextAlign::Right, 360, 0},
  };
  for (auto& c : cases) {
    t.align = c.align;
    auto f = Draw({TextCmd(t, 0, 0, 800, 300)});
    EXPECT_TRUE(Near(f->At(c.inkX, 0), ToRgb(kGreen), 8)) << static_cast<int>(c.align);
    EXPECT_TRUE(Near(f->At(c.emptyX, 0), {0, 0, 0})) << static_cast<int>(c.align);
  }
  // A new colour shows at once, from the same texture.
  uint64_t renders = platform.TextStats().renders;
  t.color = kRed;
  auto red = Draw({TextCmd(t, 0, 0, 800, 300)});
  // The loop ended with right alignment, so the ink is looked for at 360.
  EXPECT_TRUE(Near(red->At(360, 0), ToRgb(kRed), 8));
  EXPECT_EQ(platform.TextStats().renders, renders);
  // Lines stack around the centre.
  t.align = engine::TextAlign::Center;
  t.color = kGreen;
  auto one = Draw({TextCmd(t, 0, 0, 800, 300)});
  EXPECT_TRUE(Near(one->At(0, 200), {0, 0, 0}));
  t.text = "\u2588\n\u2588";
  auto two = Draw({TextCmd(t, 0, 0, 800, 300)});
  // 200 is beyond the box's half-height of 150. One line leaves it empty, while two lines centred
  // on the box reach it both above and below.
  EXPECT_TRUE(Near(two->At(0, 200), ToRgb(kGreen), 8));
  EXPECT_TRUE(Near(two->At(0, -200), ToRgb(kGreen), 8));
}

TEST_F(PlatformTest, BoldTextIsHeavier) {
  Start(540, 960);
  engine::Text t;
  t.text = "llll";
  t.fontSize = 120;
  auto ink = [&](bool bold) {
    t.bold = bold;
    t.color = kWhite;
    auto f = Draw({TextCmd(t, 0, 0, 1000, 300)});
    int n = 0;
    // Counts the bright pixels along the middle row, which crosses the upright strokes of the four
    // letters; heavier strokes give a higher count.
    for (int x = 0; x < f->Width(); ++x) n += f->Pixel(x, f->Height() / 2).r > 128;
    return n;
  };
  int regular = ink(false), bold = ink(true);
  EXPECT_GT(regular, 0);
  EXPECT_GT(bold, regular);
}

TEST_F(PlatformTest, AFontThatCannotBeOpenedIsReportedOnceAndTextsAreSkipped) {
  Start(540, 960, assets.Path() + "/no-such-font.ttf");
  int n = 0;
  // The message is there before a text is drawn, and Start has succeeded: a bad font path does not
  // stop the platform.
  EXPECT_TRUE(HasLog("no-such-font.ttf", &n));
  EXPECT_EQ(n, 1);
  engine::Text t;
  t.text = "\u2588";
  t.fontSize = 200;
  t.color = kGreen;
  auto f = Draw({TextCmd(t, 0, 0, 800, 300), RectCmd(300, 300, 50, 50, kRed)});
  // A second frame gives a repeated report the chance to appear, which the last count rules out.
  f = Draw({TextCmd(t, 0, 0, 800, 300), RectCmd(300, 300, 50, 50, kRed)});
  EXPECT_TRUE(Near(f->At(0, 0), {0, 0, 0}));
  EXPECT_TRUE(Near(f->At(300, 300), ToRgb(kRed)));
  EXPECT_EQ(platform.TextStats().renders, 0u);
  HasLog("no-such-font.ttf", &n);
  EXPECT_EQ(n, 1);
}

TEST(TextCacheTest, EvictsOnlyEntriesUnusedForLongEnough) {
  ASSERT_EQ(TTF_Init(), 0);
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 64, 64, 32, SDL_PIXELFORMAT_ARGB8888);
  SDL_Renderer* r = SDL_CreateSoftwareRenderer(s);
  ASSERT_NE(r, nullptr);
  {
    // The inner scope destroys the cache, and its textures with it, while their renderer still
    // exists. The renderer in turn goes before the surface it draws on.
    TextCache cache;
    cache.SetRenderer(r);
    ASSERT_TRUE(cache.SetFont(SdlPlatform::kDefaultFont));
    // Frame number and time are passed in, so the test ages entries without waiting.
    auto get = [&](const char* text, uint64_t frame, uint64_t ms) {
      return cache.Get(text, 20, false, engine::TextAlign::Center, 100, 30, frame, ms);
    };
    ASSERT_NE(get("old", 1, 1000), nullptr);
    ASSERT_NE(get("kept", 1, 1000), nullptr);
    get("kept", 300, 9000);
    // Old by frames but not by time, then old by both.
    cache.Evict(300, 3500);
    // "old" was last used at frame 1 and 1000 ms. At frame 300 and 3500 ms it is 299 frames but
    // only 2500 ms old, so it stays; at 9000 ms both ages are enough. "kept" was used again at
    // frame 300 and survives.
    EXPECT_EQ(cache.GetStats().entries, 2u);
    cache.Evict(300, 9000);
    EXPECT_EQ(cache.GetStats().entries, 1u);
    EXPECT_EQ(cache.GetStats().evictions, 1u);
    uint64_t renders = cache.GetStats().renders;
    get("kept", 301, 9001);
    EXPECT_EQ(cache.GetStats().renders, renders);
    get("old", 301, 9001);
    EXPECT_EQ(cache.GetStats().renders, renders + 1);
    EXPECT_EQ(get("", 302, 9002), nullptr);
  }
  SDL_DestroyRenderer(r);
  SDL_FreeSurface(s);
  TTF_Quit();
}

// ---- input and lifecycle ----

// Records what the engine delivers to it.
class InputProbe : public engine::Component {
  QB_COMPONENT(InputProbe)
 public:
  std::vector<std::string> calls;
  // Filled by pointer calls only, so indexes match those of calls just as long as no pause, focus
  // or key entry came in between.
  std::vector<engine::Vec2> points;
  void OnPointerDown(engine::Vec2 p) override { Rec("down", p); }
  void OnPointerDrag(engine::Vec2 p) override { Rec("drag", p); }
  void OnPointerUp(engine::Vec2 p) override { Rec("up", p); }
  void OnApplicationPause(bool p) override { calls.push_back(p ? "pause" : "resume"); }
  void OnApplicationFocus(bool f) override { calls.push_back(f ? "focus" : "blur"); }
  // Keys are polled rather than delivered, so a key is recorded only when the engine ticks after
  // the poll.
  void Update(float) override {
    if (engine::Engine::Current().KeyPressed("space")) calls.push_back("key space");
  }

 private:
  void Rec(const char* what, engine::Vec2 p) {
    calls.push_back(what);
    points.push_back(p);
  }
};

class PlatformInputTest : public PlatformTest {
 protected:
  void StartWithEngine(int w, int h) {
    Start(w, h);
    // Starting SDL can leave window events of its own in the queue, which would show up in the
    // probe's list.
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    auto* pad = eng.CreateObject("pad");
    // Far larger than the view, so that points over the letterbox bars reach the probe too.
    pad->size = {100000, 100000};
    pad->hitTarget = true;
    probe = pad->AddComponent<InputProbe>();
  }
  // Motion and button events use different members of the SDL_Event union, so only the one that
  // fits the type is filled, and the button is ignored for motion. SDL_PushEvent copies the event,
  // so a local is enough.
  void Mouse(Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT, Uint32 which = 0) {
    SDL_Event ev{};
    ev.type = type;
    if (type == SDL_MOUSEMOTION) {
      ev.motion.x = x;
      ev.motion.y = y;
      ev.motion.which = which;
    } else {
      ev.button.x = x;
      ev.button.y = y;
      ev.button.button = button;
      ev.button.which = which;
    }
    SDL_PushEvent(&ev);
  }
  // SDL gives finger positions as fractions of the window, 0 to 1 from the top left, unlike the
  // pixels of the mouse.
  void Finger(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event ev{};
    ev.type = type;
    ev.tfinger.fingerId = id;
    ev.tfinger.x = x;
    ev.tfinger.y = y;
    SDL_PushEvent(&ev);
  }
  void Window(Uint8 what) {
    SDL_Event ev{};
    ev.type = SDL_WINDOWEVENT;
    ev.window.event = what;
    SDL_PushEvent(&ev);
  }
  void Key(SDL_Keycode k, int repeat = 0) {
    SDL_Event ev{};
    ev.type = SDL_KEYDOWN;
    ev.key.keysym.sym = k;
    ev.key.repeat = static_cast<Uint8>(repeat);
    SDL_PushEvent(&ev);
  }
  // Polling comes first, because the tick is what hands the collected input to the components. The
  // result covers this one poll only, as quit starts out false.
  bool Step() {
    bool quit = false;
    platform.PollEvents(eng, quit);
    eng.Tick(1.0f / 60);
    return quit;
  }

  // Belongs to the derived fixture, so it is destroyed before the platform in the base. The probe
  // below is owned by the pad object and is not freed here.
  engine::Engine eng;
  InputProbe* probe = nullptr;
};

TEST_F(PlatformInputTest, MousePixelsBecomeWorldPointsThroughTheLetterbox) {
  // 1000 x 500 pixels: the view is 281.25 pixels wide, from x = 359.375.
  StartWithEngine(1000, 500);
  // A pixel is 1920 / 500 = 3.84 units here. Pixel 100 gives (100 - 500) * 3.84 = -1536, and 641
  // gives about 541, so the tolerance of 2.5 absorbs whole-pixel positions.
  struct Case {
    int px, py;
    float wx, wy;
  } cases[] = {
      {500, 250, 0, 0},    {500, 0, 0, 960},     {500, 500, 0, -960}, {641, 250, 540, 0},
      {359, 250, -540, 0}, {100, 250, -1536, 0},  // on the bar: still converted, so it hits nothing in the
                                                  // view
  };
  for (auto& c : cases) {
    probe->calls.clear();
    probe->points.clear();
    Mouse(SDL_MOUSEBUTTONDOWN, c.px, c.py);
    Mouse(SDL_MOUSEBUTTONUP, c.px, c.py);
    Step();
    ASSERT_EQ(probe->points.size(), 2u) << c.px;
    EXPECT_NEAR(probe->points[0].x, c.wx, 2.5f) << c.px << "," << c.py;
    EXPECT_NEAR(probe->points[0].y, c.wy, 2.5f) << c.px << "," << c.py;
  }
}

TEST_F(PlatformInputTest, MouseIsTheOneTouchWhileTheLeftButtonIsHeld) {
  StartWithEngine(540, 960);
  Mouse(SDL_MOUSEMOTION, 10, 10);                          // hover: nothing
  Mouse(SDL_MOUSEBUTTONDOWN, 270, 480, SDL_BUTTON_RIGHT);  // other buttons: nothing
  Mouse(SDL_MOUSEBUTTONDOWN, 270, 480);
  Mouse(SDL_MOUSEMOTION, 280, 470);
  Mouse(SDL_MOUSEBUTTONDOWN, 270, 480, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID);  // made up from a touch
  Mouse(SDL_MOUSEMOTION, 300, 300, 0, SDL_TOUCH_MOUSEID);
  Mouse(SDL_MOUSEBUTTONUP, 290, 460);
  Mouse(SDL_MOUSEMOTION, 10, 10);
  Step();
  // Of the eight events only the left press, the motion while held and the release get through.
  // The points follow from two units per pixel: (280 - 270) * 2 = 20 across and (480 - 470) * 2 =
  // 20 up.
  ASSERT_EQ(probe->calls, (std::vector<std::string>{"down", "drag", "up"}));
  EXPECT_NEAR(probe->points[1].x, 20, 0.01f);
  EXPECT_NEAR(probe->points[1].y, 20, 0.01f);
  EXPECT_NEAR(probe->points[2].x, 40, 0.01f);
}

TEST_F(PlatformInputTest, OneFingerAtATimeInWorldUnits) {
  StartWithEngine(540, 960);
  Finger(SDL_FINGERDOWN, 7, 0.5f, 0.5f);
  Finger(SDL_FINGERDOWN, 8, 0.1f, 0.1f);  // a second finger is ignored
  Finger(SDL_FINGERMOTION, 8, 0.2f, 0.2f);
  Finger(SDL_FINGERMOTION, 7, 0.75f, 0.25f);
  Mouse(SDL_MOUSEBUTTONDOWN, 10, 10);  // and so is the mouse meanwhile
  // Lifting the ignored finger must not end the touch of finger 7, which is still down.
  Finger(SDL_FINGERUP, 8, 0.2f, 0.2f);
  Finger(SDL_FINGERUP, 7, 0.75f, 0.25f);
  Step();
  ASSERT_EQ(probe->calls, (std::vector<std::string>{"down", "drag", "up"}));
  EXPECT_NEAR(probe->points[0].x, 0, 0.01f);
  // 0.75 of 540 pixels is 405, or 135 right of the centre, which makes 270 units. 0.25 of 960 is
  // 240 pixels above the centre, or 480 units.
  EXPECT_NEAR(probe->points[1].x, 270, 0.01f);
  EXPECT_NEAR(probe->points[1].y, 480, 0.01f);
}

TEST_F(PlatformInputTest, EventsThatLoseTheShownPictureAskForARedraw) {
  StartWithEngine(540, 960);
  struct Case {
    Uint32 type;
    Uint8 window;  // for SDL_WINDOWEVENT
    bool redraw;
  } cases[] = {
      {SDL_WINDOWEVENT, SDL_WINDOWEVENT_EXPOSED, true},
      {SDL_WINDOWEVENT, SDL_WINDOWEVENT_SIZE_CHANGED, true},
      {SDL_WINDOWEVENT, SDL_WINDOWEVENT_RESTORED, true},
      {SDL_WINDOWEVENT, SDL_WINDOWEVENT_SHOWN, true},
      {SDL_WINDOWEVENT, SDL_WINDOWEVENT_MAXIMIZED, true},
      {SDL_RENDER_TARGETS_RESET, 0, true},
      {SDL_RENDER_DEVICE_RESET, 0, true},
      {SDL_WINDOWEVENT, SDL_WINDOWEVENT_MOVED, false},
      {SDL_WINDOWEVENT, SDL_WINDOWEVENT_FOCUS_GAINED, false},
      {SDL_WINDOWEVENT, SDL_WINDOWEVENT_ENTER, false},
      {SDL_MOUSEMOTION, 0, false},
  };
  for (const Case& c : cases) {
    eng.redraw.Drawn(42);
    SDL_Event ev{};
    ev.type = c.type;
    ev.window.event = c.window;
    SDL_PushEvent(&ev);
    Step();
    EXPECT_EQ(eng.redraw.Changed(42), c.redraw) << "event " << c.type << "/" << int(c.window);
  }
}

TEST_F(PlatformInputTest, WindowLifecycleBecomesPauseFocusAndQuit) {
  StartWithEngine(540, 960);
  // One app state runs through the list, so the entries depend on their order: HIDDEN gives no
  // call right after MINIMIZED, but does pause once the window has been restored.
  struct Poll {
    std::vector<Uint8> events;  // delivered in one poll
    std::vector<std::string> expect;
  } polls[] = {
      {{SDL_WINDOWEVENT_FOCUS_GAINED}, {"focus"}},
      // A window that is hidden and shown again within one poll (X11 does so at start) stays running.
      {{SDL_WINDOWEVENT_HIDDEN, SDL_WINDOWEVENT_SHOWN}, {}},
      {{SDL_WINDOWEVENT_MINIMIZED}, {"pause"}},
      {{SDL_WINDOWEVENT_HIDDEN}, {}},  // already paused
      {{SDL_WINDOWEVENT_FOCUS_LOST, SDL_WINDOWEVENT_FOCUS_LOST}, {"blur"}},
      {{SDL_WINDOWEVENT_RESTORED}, {"resume"}},
      {{SDL_WINDOWEVENT_SHOWN}, {}},
      {{SDL_WINDOWEVENT_FOCUS_GAINED}, {"focus"}},
      {{SDL_WINDOWEVENT_HIDDEN}, {"pause"}},
      {{SDL_WINDOWEVENT_SHOWN}, {"resume"}},
  };
  for (size_t i = 0; i < std::size(polls); ++i) {
    probe->calls.clear();
    for (Uint8 ev : polls[i].events) Window(ev);
    EXPECT_FALSE(Step());
    EXPECT_EQ(probe->calls, polls[i].expect) << "poll " << i;
  }

  // A touch held when the app goes away is let go.
  probe->calls.clear();
  Mouse(SDL_MOUSEBUTTONDOWN, 270, 480);
  Window(SDL_WINDOWEVENT_MINIMIZED);
  Step();
  // The pause is recorded first although the press was pushed before it. The "up" has no release
  // event behind it; it comes from the app going away.
  EXPECT_EQ(probe->calls, (std::vector<std::string>{"pause", "down", "up"}));

  Window(SDL_WINDOWEVENT_CLOSE);
  EXPECT_TRUE(Step());
  SDL_Event q{};
  q.type = SDL_QUIT;
  SDL_PushEvent(&q);
  EXPECT_TRUE(Step());
  // The request is not remembered: with no new event the next poll reports no quit.
  EXPECT_FALSE(Step());
}

TEST_F(PlatformInputTest, KeysReachTheCallbackByName) {
  StartWithEngine(540, 960);
  std::vector<std::string> keys;
  platform.onKey = [&](const std::string& k) { keys.push_back(k); };
  Key(SDLK_ESCAPE);
  Key(SDLK_ESCAPE, 1);  // auto-repeat
  Key(SDLK_AC_BACK);
  Key(SDLK_SPACE);
  Key(SDLK_a);
  Step();
  // The auto-repeat is dropped, and the letter key gives no entry at all.
  EXPECT_EQ(keys, (std::vector<std::string>{"escape", "back", "space"}));
  // While a callback is set, the key presses stay out of the engine.
  EXPECT_EQ(probe->calls, std::vector<std::string>{});
  // Without a callback the engine gets them.
  platform.onKey = nullptr;
  Key(SDLK_SPACE);
  Step();
  EXPECT_EQ(probe->calls, (std::vector<std::string>{"key space"}));
  EXPECT_EQ(keys.size(), 3u);
}

TEST_F(PlatformInputTest, ScreenSizeIsTheSurfaceSize) {
  StartWithEngine(720, 1600);
  // Zeroed so that the sizes checked below can only come from the step.
  eng.screenWidth = eng.screenHeight = 0;
  Step();
  EXPECT_EQ(eng.screenWidth, 720);
  EXPECT_EQ(eng.screenHeight, 1600);
  EXPECT_EQ(platform.PixelWidth(), 720);
  EXPECT_EQ(platform.PixelHeight(), 1600);
}

TEST_F(PlatformInputTest, TermAndIntSignalsBecomeAQuitRequest) {
  // The second pass restarts the same platform object, and the flag raised by the first signal has
  // to be cleared again by then.
  for (int sig : {SIGTERM, SIGINT}) {
    // Must come before the signal is raised: without the platform's handler the default action
    // would end the test process.
    StartWithEngine(100, 100);
    EXPECT_FALSE(SdlPlatform::QuitSignalled());
    EXPECT_FALSE(Step());
    std::raise(sig);  // handled: the process lives on
    EXPECT_TRUE(SdlPlatform::QuitSignalled());
    EXPECT_TRUE(Step());
    platform.Shutdown();
  }
}

// ---- platform set-up and audio ----

TEST_F(PlatformTest, WindowModeWithoutARealDisplayFails) {
  PlatformOptions o;
  o.assetsDir = assets.Path();
  std::string err;
  // SetUp selected SDL's dummy video driver, which does not count as a display once headless is
  // off.
  EXPECT_FALSE(platform.Init(o, &err));
  EXPECT_EQ(err, "no display available");
  // And the same object still starts headless afterwards.
  o.headless = true;
  EXPECT_TRUE(platform.Init(o, &err)) << err;
}

TEST_F(PlatformTest, HeadlessAudioRecordsWhatWasPlayed) {
  Start(100, 100);
  // The cast is part of the check: in headless mode the platform has to hand out the recording
  // backend.
  auto* null = dynamic_cast<engine::NullAudioBackend*>(platform.Audio());
  ASSERT_NE(null, nullptr);
  null->Play(0, "AudioClip/bg.wav", true, 1);
  null->PlayOneShot(1, "AudioClip/merge.wav", 1);
  ASSERT_EQ(null->played.size(), 2u);
  EXPECT_TRUE(null->played[0].loop);
  EXPECT_EQ(null->played[1].clip, "AudioClip/merge.wav");
}

// A short mono WAV of a tone.
void WriteWav(const std::string& file, float seconds) {
  SDL_AudioSpec fmt{};
  fmt.freq = 22050;
  fmt.format = AUDIO_S16LSB;
  fmt.channels = 1;
  // Two seconds at 22050 Hz make 44100 samples. The wave below flips every 25 samples, a square
  // tone of 441 Hz.
  int n = static_cast<int>(fmt.freq * seconds);
  std::vector<Sint16> pcm(n);
  for (int i = 0; i < n; ++i) pcm[i] = static_cast<Sint16>((i % 50 < 25) ? 3000 : -3000);
  std::filesystem::create_directories(std::filesystem::path(file).parent_path());
  std::ofstream out(file, std::ios::binary);
  auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
  auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
  out.write("RIFF", 4);
  // The RIFF size counts what follows this field: 36 bytes of headers plus two bytes per sample,
  // so 88236 for two seconds.
  u32(36 + n * 2);
  out.write("WAVEfmt ", 8);
  u32(16);
  // Format 1 is plain PCM, followed by one channel, the sample rate, bytes per second, bytes per
  // sample frame and bits per sample.
  u16(1);
  u16(1);
  u32(fmt.freq);
  u32(fmt.freq * 2);
  u16(2);
  u16(16);
  out.write("data", 4);
  u32(n * 2);
  out.write(reinterpret_cast<const char*>(pcm.data()), n * 2);
}

TEST_F(PlatformTest, MixerGivesEachEngineChannelItsOwnMixerChannels) {
  // This test works on the mixer directly and never calls Start, so it brings up the audio
  // subsystem itself.
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_AUDIO), 0) << SDL_GetError();
  // Long enough that the one-shots do not run out while the checks below are made.
  WriteWav(assets.Path() + "/Resources/AudioClip/tone.wav", 2.0f);
  {
    // The scope closes the mixer before the audio subsystem is shut down under it.
    MixerAudio mixer;
    std::string err;
    ASSERT_TRUE(mixer.Open(assets.Path(), &err)) << err;
    // Engine channel c owns the k mixer channels from c * k on. The first is for Play, the others
    // for one-shots, so channel 0 plays on 0 and the effects of channel 1 start at k + 1.
    const int k = MixerAudio::kChannelsPerSource;
    mixer.Play(0, "AudioClip/tone.wav", true, 1);
    EXPECT_EQ(Mix_Playing(0), 1);
    // Effects on engine channel 1 overlap each other and leave the music alone.
    mixer.PlayOneShot(1, "AudioClip/tone.wav", 0.5f);
    mixer.PlayOneShot(1, "AudioClip/tone.wav", 0.5f);
    EXPECT_EQ(Mix_Playing(0), 1);
    EXPECT_EQ(Mix_Playing(k + 1) + Mix_Playing(k + 2), 2);
    // A volume of -1 only queries the level. Half of MIX_MAX_VOLUME is the 0.5 given to
    // PlayOneShot.
    EXPECT_EQ(Mix_Volume(k + 1, -1), MIX_MAX_VOLUME / 2);
    // More one-shots than slots: the oldest gives way, the group never spills over.
    for (int i = 0; i < 5; ++i) mixer.PlayOneShot(1, "AudioClip/tone.wav", 1);
    EXPECT_EQ(Mix_Playing(k), 0);  // the channel's own slot is for Play
    EXPECT_EQ(Mix_Playing(0), 1);
    // Mute silences the group but keeps it running; unmute restores the volume.
    mixer.SetMute(0, true);
    EXPECT_EQ(Mix_Volume(0, -1), 0);
    // Still playing while silent, so after unmuting the clip goes on from where it has got to.
    EXPECT_EQ(Mix_Playing(0), 1);
    mixer.SetMute(0, false);
    EXPECT_EQ(Mix_Volume(0, -1), MIX_MAX_VOLUME);
    mixer.Stop(1);
    // Stop clears all slots of the group, one-shots included, and leaves channel 0 running.
    for (int i = 0; i < k; ++i) EXPECT_EQ(Mix_Playing(k + i), 0) << i;
    EXPECT_EQ(Mix_Playing(0), 1);
    // Play again restarts the source's clip in place; a missing clip just stops it, reported once.
    mixer.Play(0, "AudioClip/none.wav", false, 1);
    mixer.Play(0, "AudioClip/none.wav", false, 1);
    EXPECT_EQ(Mix_Playing(0), 0);
    int n = 0;
    EXPECT_TRUE(HasLog("none.wav", &n));
    EXPECT_EQ(n, 1);
  }
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

}  // namespace
