// Screen pieces: background, logo, panels, buttons, bars, rings, calendar cells, and the board
// pieces (cells, frame, links, flashes, particles).
#include <cstdint>

#include "Assets.h"
#include "Colour.h"
#include "Shapes.h"

namespace assetgen {

namespace {

// Small fixed generator so the background pattern is the same on every build.
struct Lcg {
  // The whole state. Unsigned arithmetic wraps at 32 bits, which the generator relies on.
  uint32_t s;
  float Next() {
    s = s * 1664525u + 1013904223u;
    // Drops the low 8 bits and divides the other 24 by 2^24. A float holds 24 bits exactly, so the
    // result stays below 1 and never rounds up to it.
    return (s >> 8) / 16777216.f;
  }
};

Canvas Background() {
  // Drawn at half the view's resolution and stretched: it is a soft gradient, and a full-size
  // picture doubled the time and memory of the first frame.
  const int W = 540, H = 960;
  // Positions and sizes below are written for a 1080 wide view and scaled by k, here 0.5.
  const float k = W / 1080.0f;
  Canvas c(W, H);
  Rgba top = Hex(0x2A3A8C), mid = Hex(0x3B2A7A), bottom = Hex(0x1C1B4A), light = {0.55f, 0.7f, 1, 1};
  // Three-stop gradient with a soft light from the top, in one pass over the picture.
  for (int y = 0; y < H; ++y) {
    float t = (y + 0.5f) / H;
    // Each half of the height covers one pair of colours: t = 0.25 is halfway from top to mid, t =
    // 0.75 halfway from mid to bottom.
    Rgba row = t < 0.5f ? Mix(top, mid, t * 2) : Mix(mid, bottom, (t - 0.5f) * 2);
    for (int x = 0; x < W; ++x) {
      // Distance from the light's centre as a share of its radius: centre (270, 90) and radius 350
      // in picture pixels. The light adds at most 8 percent and fades to nothing at d = 1.
      float d = std::hypot(x + 0.5f - 540 * k, y + 0.5f - 180 * k) / (700 * k);
      c.Set(x, y, d < 1 ? Mix(row, light, 0.08f * (1 - d)) : row);
    }
  }
  // A scatter of faint tiles.
  Lcg rng{20240601u};
  for (int i = 0; i < 34; ++i) {
    // The four values are drawn in this order for each tile, so adding, removing or swapping a
    // Next() call changes the whole pattern. The half-size s comes out between 20 and 55 pixels.
    float x = rng.Next() * W, y = rng.Next() * H, s = (40 + rng.Next() * 70) * k,
          a = 0.025f + rng.Next() * 0.04f;
    c.FillColor(
        {x - s, y - s, x + s, y + s},
        [=](float px, float py) { return SdRoundBox(px, py, x, y, s, s, s * 0.3f); }, {1, 1, 1, a}, 2);
  }
  return c;
}

Canvas Logo(Fonts& fonts) {
  Canvas c(900, 340);
  // Three small number tiles peeking out from behind the word.
  const unsigned tileColours[3] = {0x56C4FF, 0xF292D3, 0xC4F251};
  for (int i = 0; i < 3; ++i) {
    // Centres fall at x = 250, 450 and 650, with the middle tile 12 pixels lower.
    float x = 250 + i * 200, y = 74 + (i % 2) * 12;
    DrawBevel(
        c, [=](float px, float py) { return SdRoundBox(px, py, x, y, 54, 54, 16); },
        {x - 54, y - 54, x + 54, y + 54}, Bevel{Hex(tileColours[i]), 8, 0.2f, 0.2f});
    Canvas digit = fonts.Render(std::to_string(i + 1), 56);
    // Raised by the same 8 pixels as the bevel's lip, so the digit is centred on the lifted face
    // and not on the body.
    DrawMask(c, digit, x, y - 8, [](float, float) { return Hex(0x1E1E3A); });
  }
  const std::string word = "Quorbit";
  int pt = fonts.FitSize(word, 190, 820, 190);
  // Both masks use the same point size, so the outline is the word grown by 12 pixels and lines up
  // with it when both are centred on one point.
  Canvas fill = fonts.Render(word, pt), outline = fonts.Render(word, pt, 12);
  const float cx = 450, cy = 205;
  DrawMask(c, outline, cx, cy + 10, [](float, float) { return Rgba{0, 0, 0, 0.35f}; });
  DrawMask(c, outline, cx, cy, [](float, float) { return Hex(0x241A5C); });
  // The gradient spans the cropped ink height, so the first and last colours land on the top and
  // bottom of the letters.
  float y0 = cy - fill.Height() / 2.f, y1 = cy + fill.Height() / 2.f;
  // Mostly covered by the gradient copy drawn next; what shows is a 5 pixel darker edge under the
  // letters.
  DrawMask(c, fill, cx, cy + 5, [](float, float) { return Hex(0xC2561A); });
  DrawMask(c, fill, cx, cy, [=](float, float y) {
    float t = std::clamp((y - y0) / (y1 - y0), 0.f, 1.f);
    return t < 0.5f ? Mix(Hex(0xFFF6B0), Hex(0xFFC93C), t * 2)
                    : Mix(Hex(0xFFC93C), Hex(0xFF8A2A), (t - 0.5f) * 2);
  });
  return c;
}

Canvas Panel(int w, int h) {
  Canvas c(w, h);
  const float m = 14, r = 56;
  Sd body = [=](float x, float y) {
    // The body runs from 14 to h - 18 vertically; the larger gap at the bottom leaves room for the
    // shadow, which is shifted down by 6.
    return SdRoundBox(x, y, w / 2.f, h / 2.f - 2, w / 2.f - m, h / 2.f - m - 2, r);
  };
  Solid(
      c, [body](float x, float y) { return body(x, y - 6); }, {0, 0, 0, 0.35f}, 12);
  Solid(c, body, Hex(0x2E3A78));
  // A negative Grow shrinks the shape, which leaves a 9 pixel frame of the body colour around the
  // light inner area.
  Sd inner = Grow(body, -9);
  Paint(c, inner, VGrad(Hex(0xFFFFFF), Hex(0xE9EDFB), m, h - m));
  Solid(
      c, [inner](float x, float y) { return std::max(inner(x, y), -inner(x, y - 4)); }, Hex(0xC8D0F0, 0.8f));
  return c;
}

Canvas Ribbon() {
  Canvas c(720, 150);
  Rgba base = Hex(0xE8505B), fold = Shade(base, -0.2f);
  for (int side = 0; side < 2; ++side) {
    float s = side == 0 ? -1.f : 1.f;
    // The third point is the notch, 34 pixels in from the tips. The left tail spans x = 8 to 110
    // and the right one 610 to 712; their inner ends lie under the band, which covers 80 to 640,
    // so the tails must be drawn first.
    Sd tail = Poly(
        {360 + s * 250, 40, 360 + s * 352, 40, 360 + s * 318, 82, 360 + s * 352, 124, 360 + s * 250, 124});
    Solid(c, tail, fold);
  }
  DrawBevel(
      c, [](float x, float y) { return SdRoundBox(x, y, 360, 66, 280, 56, 18); }, {80, 10, 640, 122},
      Bevel{base, 8, 0.3f, 0.18f});
  return c;
}

Canvas Pill(int w, int h, Rgba fill, Rgba border, float borderW) {
  Canvas c(w, h);
  Sd body = [=](float x, float y) {
    // The corner radius equals the half height, so the ends are half circles; this needs w to be
    // at least h.
    return SdRoundBox(x, y, w / 2.f, h / 2.f, w / 2.f - 2, h / 2.f - 2, h / 2.f - 2);
  };
  if (borderW > 0) Solid(c, body, border);
  // The fill starts borderW pixels further in than the border shape. With borderW at 0 the border
  // is skipped and the fill takes the full body.
  Solid(c, Grow(body, -borderW), fill);
  return c;
}

Canvas WideButton(Rgba base) {
  Canvas c(600, 160);
  // The box repeats the edges of the body (300 - 292 = 8, 80 + 72 = 152) because DrawBevel takes
  // its gradient and gloss range from it, so change both together. With a lip of 12 the gradient
  // runs from y = 8 to 140 and the gloss ends near 67.
  DrawBevel(
      c, [](float x, float y) { return SdRoundBox(x, y, 300, 80, 292, 72, 58); }, {8, 8, 592, 152},
      Bevel{base, 12});
  return c;
}

Canvas RoundButton(Rgba base) {
  Canvas c(160, 160);
  // The box is the square around the circle, 80 - 72 = 8 to 80 + 72 = 152.
  DrawBevel(
      c, [](float x, float y) { return SdCircle(x, y, 80, 80, 72); }, {8, 8, 152, 152}, Bevel{base, 8});
  return c;
}

Canvas BarBackground() {
  Canvas c(800, 48);
  Sd body = [](float x, float y) { return SdRoundBox(x, y, 400, 24, 398, 22, 22); };
  Solid(c, body, Hex(0x141A3A, 0.75f));
  // Inner shadow along the top edge.
  Solid(
      c, [body](float x, float y) { return std::max(body(x, y), -body(x, y - 5)); }, {0, 0, 0, 0.35f}, 3);
  return c;
}

Canvas BarFill(Rgba top, Rgba bottom) {
  Canvas c(800, 48);
  // Spans 6 to 794 by 6 to 42, which is 4 pixels inside the shape of BarBackground on each side.
  // Both pictures are 800 x 48, so they line up when stacked.
  Sd body = [](float x, float y) { return SdRoundBox(x, y, 400, 24, 394, 18, 18); };
  Paint(c, body, VGrad(top, bottom, 6, 42));
  Solid(
      c, [](float x, float y) { return SdRoundBox(x, y, 400, 15, 380, 5, 5); }, {1, 1, 1, 0.35f}, 2);
  return c;
}

Canvas Ring(Rgba colour, float halfWidth, bool shaded) {
  Canvas c(400, 400);
  // The absolute distance to a circle of radius 176, less halfWidth, gives a band: 16 covers radii
  // 160 to 192, 20 covers 156 to 196. A halfWidth above 24 would run off the 400 pixel canvas.
  Sd ring = [=](float x, float y) { return std::fabs(SdCircle(x, y, 200, 200, 176)) - halfWidth; };
  if (shaded)
    Paint(c, ring, VGrad(colour, Shade(colour, -0.06f), 0, 400));
  else
    Solid(c, ring, colour);
  return c;
}

Canvas DayCell(Rgba face, Rgba border) {
  Canvas c(120, 120);
  Sd body = [](float x, float y) { return SdRoundBox(x, y, 60, 60, 54, 54, 22); };
  Solid(c, body, border);
  // Painted over the border shape and 4 pixels smaller, so a rim of the border colour stays
  // visible.
  Paint(c, Grow(body, -4), VGrad(Shade(face, 0.03f), Shade(face, -0.03f), 6, 114));
  return c;
}

Canvas SelectedRing() {
  Canvas c(120, 120);
  // Uses the same rounded box as DayCell, so the line follows the edge of the cell and reaches 4
  // pixels to either side of it.
  Sd ring = [](float x, float y) { return std::fabs(SdRoundBox(x, y, 60, 60, 54, 54, 22)) - 4; };
  Solid(c, Grow(ring, 3), Hex(0x2F8CFF, 0.35f), 4);
  Solid(c, ring, Hex(0x2F8CFF));
  return c;
}

Canvas SelectFrame() {
  Canvas c(220, 220);
  Sd frame = [](float x, float y) { return std::fabs(SdRoundBox(x, y, 110, 110, 100, 100, 36)) - 6; };
  // The wider, softer glow goes down first so that the metal band stays crisp on top.
  Solid(c, Grow(frame, 4), Hex(0xFFD54A, 0.4f), 8);
  Paint(c, frame, [](float, float y) { return Metal(2, y / 220); });
  return c;
}

Canvas CellBackground() {
  Canvas c(180, 180);
  Sd cell = [](float x, float y) { return SdRoundBox(x, y, 90, 90, 84, 84, 28); };
  Solid(c, cell, {1, 1, 1, 0.07f});
  // Inside the cell but no deeper than 2 pixels: an even rim all round.
  Solid(c, [cell](float x, float y) { return std::max(cell(x, y), -cell(x, y) - 2); }, {1, 1, 1, 0.06f});
  // Adding to y moves the copy up, so this strip lies along the bottom edge, unlike the top strips
  // made with a minus.
  Solid(c, [cell](float x, float y) { return std::max(cell(x, y), -cell(x, y + 3)); }, {0, 0, 0, 0.12f});
  return c;
}

// As wide as the 1080-unit view, so its rims show on a 9:16 screen; the tiles' 5-unit clear
// margin keeps their faces inside the 5-unit rim.
Canvas BoardFrame() {
  Canvas c(1080, 1460);
  Sd outer = [](float x, float y) { return SdRoundBox(x, y, 540, 730, 539, 728, 40); };
  Solid(c, outer, Hex(0x0D1230, 0.7f));
  Sd rim = [outer](float x, float y) { return std::max(outer(x, y), -outer(x, y) - 5); };
  Paint(c, rim, VGrad(Hex(0x8C9BF0, 0.9f), Hex(0x4A55A8, 0.9f), 0, 1460));
  Solid(
      c, [outer](float x, float y) { return std::max(outer(x, y) + 8, -(outer(x, y + 6) + 8)); },
      {0, 0, 0, 0.3f}, 4);
  return c;
}

// A gold clasp across the seam of two linked tiles.
Canvas Link(bool horizontal) {
  int w = horizontal ? 68 : 36, h = horizontal ? 36 : 68;
  Canvas c(w, h);
  float hw = w / 2.f - 2, hh = h / 2.f - 2;
  // The smaller half-size as corner radius, 16 for both directions, rounds the short ends fully.
  Sd bar = [=](float x, float y) { return SdRoundBox(x, y, w / 2.f, h / 2.f, hw, hh, std::min(hw, hh)); };
  Solid(
      c, [bar](float x, float y) { return bar(x, y - 2); }, {0, 0, 0, 0.3f}, 3);
  Solid(c, bar, Hex(0x5A3A06));
  // The shading runs across the short side in both cases. VGrad only knows y, so the vertical link
  // maps x itself: with w = 36, x = 18 gives 14 / 28 * 0.7 = 0.35.
  Paint(c, Grow(bar, -4),
        horizontal ? VGrad(Metal(2, 0), Metal(2, 0.7f), 4, h - 4.f)
                   : std::function<Rgba(float, float)>([=](float x, float) {
                       return Metal(2, std::clamp((x - 4) / (w - 8.f) * 0.7f, 0.f, 1.f));
                     }));
  // Two rivets, 17 pixels either side of the centre along the long axis, so one falls on each side
  // of the seam. The small light spot sits up and to the left of each.
  for (int i = -1; i <= 1; i += 2) {
    float rx = horizontal ? w / 2.f + i * 17 : w / 2.f, ry = horizontal ? h / 2.f : h / 2.f + i * 17;
    Solid(
        c, [=](float x, float y) { return SdCircle(x, y, rx, ry, 5); }, Hex(0x8A5A0A));
    Solid(c, [=](float x, float y) { return SdCircle(x, y, rx - 1.5f, ry - 1.5f, 2); }, {1, 1, 1, 0.6f});
  }
  return c;
}

Canvas MergeFlash() {
  Canvas c(240, 240);
  // The box keeps 34 pixels clear on each side, because a softness of 40 needs room to fade.
  c.FillColor(
      Whole(c), [](float x, float y) { return SdRoundBox(x, y, 120, 120, 86, 86, 30); }, {1, 1, 1, 0.95f},
      40);
  return c;
}

Canvas MergeRing() {
  Canvas c(320, 320);
  // A faint, very soft ring first, then a sharper one on the same radius of 136.
  c.FillColor(
      Whole(c), [](float x, float y) { return std::fabs(SdCircle(x, y, 160, 160, 136)) - 6; },
      {1, 1, 1, 0.5f}, 14);
  Solid(c, [](float x, float y) { return std::fabs(SdCircle(x, y, 160, 160, 136)) - 5; }, {1, 1, 1, 0.9f});
  return c;
}

// Alpha falling off as (1 - d / r)^2: a round soft dot that tints cleanly.
Canvas SoftDot(int size, float power) {
  Canvas c(size, size);
  float r = size / 2.f;
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      float d = std::hypot(x + 0.5f - r, y + 0.5f - r) / r;
      // Pixels at or beyond the radius are left unset, which also keeps the base of pow positive.
      // Halfway out, a power of 2 gives alpha 0.25 and a power of 3 gives 0.125.
      if (d < 1) c.Set(x, y, {1, 1, 1, std::pow(1 - d, power)});
    }
  return c;
}

}  // namespace

void MakeUi(Output& out, Fonts& fonts) {
  Later(out, "Sprite/UI/background.png", [] { return Background(); });
  Later(out, "Sprite/UI/logo.png", [&fonts] { return Logo(fonts); });
  for (auto [w, h] : {std::pair{900, 1100}, std::pair{900, 700}, std::pair{900, 500}})
    Later(out, "Sprite/UI/panel_" + std::to_string(w) + "x" + std::to_string(h) + ".png",
          [w = w, h = h] { return Panel(w, h); });
  Later(out, "Sprite/UI/ribbon.png", [] { return Ribbon(); });
  Later(out, "Sprite/UI/titlebar.png",
        [] { return Pill(1040, 200, Hex(0x0D1230, 0.45f), Hex(0x8C9BF0, 0.5f), 4); });
  Later(out, "Sprite/UI/chip.png",
        [] { return Pill(320, 100, Hex(0x0D1230, 0.45f), Hex(0xFFFFFF, 0.25f), 3); });

  const std::pair<const char*, unsigned> colours[] = {
      {"green", 0x34C46A}, {"orange", 0xFF9A2E}, {"blue", 0x2F8CFF}, {"grey", 0x9AA3B5}, {"red", 0xF0504F}};
  for (auto [name, rgb] : colours) {
    Rgba base = Hex(rgb);
    if (std::string(name) != "red")
      Later(out, std::string("Sprite/UI/btn_") + name + ".png", [=] { return WideButton(base); });
    Later(out, std::string("Sprite/UI/btn_round_") + name + ".png", [=] { return RoundButton(base); });
  }

  Later(out, "Sprite/UI/timebar_bg.png", [] { return BarBackground(); });
  // Light grey, so the layout's green and the warning's red both tint it.
  Later(out, "Sprite/UI/timebar_fill.png", [] { return BarFill(Hex(0xFFFFFF), Hex(0x9C9C9C)); });
  Later(out, "Sprite/UI/progress_fill.png", [] { return BarFill(Hex(0xFFE9A0), Hex(0xF0A820)); });
  Later(out, "Sprite/UI/countdown_ring.png", [] { return Ring(Hex(0xFFFFFF), 16, true); });
  Later(out, "Sprite/UI/countdown_ring_bg.png", [] { return Ring(Hex(0x0D1230, 0.45f), 20, false); });

  Later(out, "Sprite/UI/day_normal.png", [] { return DayCell(Hex(0xE6EBFA), Hex(0xC3CCEB)); });
  Later(out, "Sprite/UI/day_future.png", [] { return DayCell(Hex(0xF6F7FB, 0.7f), Hex(0xE3E7F2, 0.7f)); });
  Later(out, "Sprite/UI/day_today.png", [] { return DayCell(Hex(0xFFD466), Hex(0xE5A21C)); });
  Later(out, "Sprite/UI/day_selected.png", [] { return SelectedRing(); });
  Later(out, "Sprite/UI/select_frame.png", [] { return SelectFrame(); });
  Later(out, "Sprite/UI/white.png", [] {
    Canvas white(8, 8);
    Solid(white, [](float, float) { return -1.f; }, {1, 1, 1, 1});
    return white;
  });

  Later(out, "Sprite/Game/cell_bg.png", [] { return CellBackground(); });
  Later(out, "Sprite/Game/board_frame.png", [] { return BoardFrame(); });
  Later(out, "Sprite/Game/link_h.png", [] { return Link(true); });
  Later(out, "Sprite/Game/link_v.png", [] { return Link(false); });
  Later(out, "Sprite/Game/merge_flash.png", [] { return MergeFlash(); });
  Later(out, "Sprite/Game/merge_ring.png", [] { return MergeRing(); });
  Later(out, "Sprite/Game/particle.png", [] { return SoftDot(64, 2); });
  Later(out, "Sprite/Game/fog.png", [] { return SoftDot(128, 3); });
}

}  // namespace assetgen
