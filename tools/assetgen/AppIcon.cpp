// The application icon: the gold 20 tile over a smaller tile on the game's night-blue, drawn
// as shapes at every size so the small ones stay crisp. Used by the desktop entry, the window
// and the browser page.
#include <string>

#include "Assets.h"
#include "Colour.h"
#include "Shapes.h"

namespace assetgen {

namespace {

// A raised number tile of side `s` pixels with its top-left at (x, y).
void Tile(Canvas& c, Fonts& fonts, float x, float y, float s, const std::string& label, Rgba top, Rgba bottom,
          Rgba digit) {
  const float r = s * 0.17f, lip = s * 0.06f, cx = x + s / 2, hw = s / 2;
  auto body = [=](float px, float py) { return SdRoundBox(px, py, cx, y + s / 2, hw, s / 2, r); };
  const float fh = (s - lip) / 2, fy = y + fh;
  auto face = [=](float px, float py) { return SdRoundBox(px, py, cx, fy, hw, fh, r); };
  Box all = Whole(c);
  c.FillColor(
      all, [=](float px, float py) { return body(px, py - s * 0.03f); }, Rgba{0, 0, 0, 0.35f},
      std::max(1.f, s * 0.04f));
  c.FillColor(all, body, Shade(bottom, -0.15f));
  c.Fill(all, face,
         [=](float, float py) { return Mix(top, bottom, std::clamp((py - y) / (2 * fh), 0.f, 1.f)); });
  c.FillColor(
      all,
      [=](float px, float py) { return std::max(face(px, py), -face(px, py - std::max(1.f, s * 0.02f))); },
      Rgba{1, 1, 1, 0.45f});
  int pt = fonts.FitSize(label, std::max(4, int(s * 0.62f)), int(s * 0.74f), int(s * 0.46f));
  Canvas glyph = fonts.Render(label, pt);
  DrawMask(c, glyph, cx, fy + 0.5f, [=](float, float) { return digit; });
}

// `maskable`: the picture fills the square edge to edge and keeps its content inside the
// central circle that every launcher mask leaves visible.
Canvas AppIcon(Fonts& fonts, int size, bool maskable) {
  Canvas c(size, size);
  const float S = float(size);
  const Rgba top = Hex(0x3346A8), bottom = Hex(0x241C5C);
  Sd plate = maskable ? RBox(S / 2, S / 2, S, S, 0) : RBox(S / 2, S / 2, S * 0.46f, S * 0.46f, S * 0.2f);
  Paint(c, plate, VGrad(top, bottom, 0, S));
  // Content scale: the safe circle of a maskable icon is 80 % of its side.
  const float k = maskable ? 0.78f : 1.f, o = S * (1 - k) / 2;
  auto at = [&](float v) { return o + v * k * S; };
  Tile(c, fonts, at(0.14f), at(0.13f), 0.40f * k * S, "19", Hex(0x2FA58E), Hex(0x1F7A69), {1, 1, 1, 1});
  Tile(c, fonts, at(0.32f), at(0.30f), 0.54f * k * S, "20", Metal(2, 0.05f), Metal(2, 0.6f), Hex(0x8A1A1A));
  return c;
}

}  // namespace

void MakeAppIcons(Output& out, Fonts& fonts) {
  for (int size : {16, 32, 48, 64, 128, 180, 192, 256, 512})
    Later(out, "AppIcon/icon_" + std::to_string(size) + ".png",
          [&fonts, size] { return AppIcon(fonts, size, false); });
  Later(out, "AppIcon/icon_maskable_512.png", [&fonts] { return AppIcon(fonts, 512, true); });
}

}  // namespace assetgen
