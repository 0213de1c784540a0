#include <cstdio>
#include <stdexcept>

#include "Assets.h"
#include "Colour.h"
#include "Shapes.h"

namespace assetgen {

namespace {

constexpr int kSize = 180;  // one board cell
constexpr float kMinContrast = 4.5f;

// The burst colour of each number; a tile keeps that hue and gets its own lightness so that
// neighbouring numbers of one hue family still look different.
const unsigned char kBurst[25][3] = {
    {28, 178, 233},  {209, 228, 49}, {225, 106, 190}, {226, 104, 104}, {55, 229, 182},
    {115, 128, 255}, {228, 220, 69}, {197, 94, 240},  {237, 124, 33},  {230, 230, 230},
    {137, 44, 203},  {13, 214, 103}, {229, 49, 138},  {68, 144, 213},  {237, 186, 30},
    {204, 48, 216},  {17, 111, 240}, {88, 53, 217},   {0, 155, 124},   {202, 36, 36},
    {238, 139, 0},   {202, 36, 111}, {89, 174, 64},   {50, 171, 188},  {155, 83, 138},
};

struct Look {
  float l, c;     // face lightness and chroma
  float hueTurn;  // degrees added to the burst hue (pulls two close family members apart)
  bool darkDigit;
};

// Light faces carry dark digits, deep faces white ones: each side of the luminance gap that
// makes 4.5:1 possible.
const Look kLook[25] = {
    {0.78f, 0.13f, 5, true},     // 1 sky
    {0.90f, 0.19f, 8, true},     // 2 lime
    {0.78f, 0.14f, 0, true},     // 3 pink
    {0.53f, 0.17f, 0, false},    // 4 coral red
    {0.87f, 0.13f, 0, true},     // 5 mint
    {0.71f, 0.15f, 0, true},     // 6 periwinkle
    {0.89f, 0.17f, -6, true},    // 7 lemon
    {0.73f, 0.16f, 0, true},     // 8 lavender
    {0.75f, 0.17f, 0, true},     // 9 orange
    {0.93f, 0.012f, 0, true},    // 10 pearl (its burst is plain light grey)
    {0.45f, 0.20f, 0, false},    // 11 purple
    {0.77f, 0.19f, 0, true},     // 12 green
    {0.53f, 0.21f, 0, false},    // 13 hot pink
    {0.50f, 0.12f, -14, false},  // 14 cerulean
    {0.79f, 0.16f, -12, true},   // 15 amber
    {0.50f, 0.22f, 0, false},    // 16 magenta
    {0.44f, 0.20f, 3, false},    // 17 royal blue
    {0.37f, 0.18f, 0, false},    // 18 indigo
    {0.49f, 0.10f, 0, false},    // 19 deep teal
    {0.83f, 0.15f, 58, true},    // 20 gold (digit in the burst red)
    {0.52f, 0.14f, -8, false},   // 21 copper
    {0.42f, 0.19f, 0, false},    // 22 crimson
    {0.48f, 0.15f, 0, false},    // 23 leaf
    {0.77f, 0.12f, -14, true},   // 24 turquoise
    {0.42f, 0.12f, 0, false},    // 25 plum
};

struct TileStyle {
  Rgba face, digit;
  bool special;
};

TileStyle StyleOf(int n) {
  const unsigned char* b = kBurst[n - 1];
  Lch burst = ToLch({b[0] / 255.f, b[1] / 255.f, b[2] / 255.f, 1});
  const Look& k = kLook[n - 1];
  float hue = burst.c < 0.02f ? 250.f : burst.h + k.hueTurn;
  TileStyle s;
  s.face = FromLch({k.l, k.c, hue});
  s.special = n >= 20;
  if (n == 20)
    s.digit = FromLch({0.36f, 0.14f, burst.h});
  else if (k.darkDigit)
    s.digit = FromLch({0.24f, 0.05f, hue});
  else
    s.digit = {1, 1, 1, 1};
  return s;
}

Rgba Gold(float t) {
  return Metal(2, t);
}  // t 0 = top .. 1 = bottom

struct Drawn {
  Canvas tile;
  Canvas glyph;  // white digit mask
  float gx, gy;  // its centre
};

// Everything but the digit, then the digit; the glyph is returned so its background can be checked.
Drawn DrawTile(int n, const TileStyle& st, Fonts& fonts) {
  Canvas c(kSize, kSize);
  const float x0 = 5, x1 = 175, y0 = 5, y1 = 175, lip = 11, r = 30;
  const float cx = (x0 + x1) / 2, hw = (x1 - x0) / 2;
  auto body = [=](float px, float py) { return SdRoundBox(px, py, cx, (y0 + y1) / 2, hw, (y1 - y0) / 2, r); };
  const float fy = (y0 + y1 - lip) / 2, fh = (y1 - lip - y0) / 2;
  auto face = [=](float px, float py) { return SdRoundBox(px, py, cx, fy, hw, fh, r); };
  Box all{0, 0, kSize, kSize};

  // Contact shadow, then the darker lip the face sits on.
  c.FillColor(
      all, [=](float px, float py) { return body(px, py - 3); }, Rgba{0, 0, 0, 0.28f}, 6);
  c.FillColor(all, body, Shade(st.face, -0.17f));
  Rgba top = Shade(st.face, 0.035f), bottom = Shade(st.face, -0.035f);
  if (n == 20) top = Gold(0.05f), bottom = Gold(0.55f);
  c.Fill(all, face, [=](float, float py) { return Mix(top, bottom, (py - y0) / (2 * fh)); });
  if (st.special) {
    // A gold rim marks the numbers past the classic top.
    auto rim = [=](float px, float py) { return std::max(face(px, py), -(face(px, py) + 7)); };
    c.Fill(all, rim, [=](float, float py) { return Gold((py - y0) / (2 * fh)); });
    c.FillColor(
        all, [=](float px, float py) { return std::max(face(px, py) + 7, -(face(px, py) + 8.5f)); },
        Rgba{0.35f, 0.2f, 0, 0.35f});
  }
  // Thin light edge along the top and a soft gloss on the upper part.
  c.FillColor(
      all, [=](float px, float py) { return std::max(face(px, py), -face(px, py - 3)); },
      Rgba{1, 1, 1, 0.4f});
  const float gy0 = y0 + (st.special ? 11 : 7), gy1 = y0 + 52;
  c.Fill(
      all,
      [=](float px, float py) {
        return SdRoundBox(px, py, cx, (gy0 + gy1) / 2, hw - (st.special ? 14 : 10), (gy1 - gy0) / 2, 22);
      },
      [=](float, float py) {
        return Rgba{1, 1, 1, 0.20f * (1 - (py - gy0) / (gy1 - gy0))};
      },
      2);
  if (st.special) {
    // Four-pointed sparkles in the top right corner, clear of the digits.
    c.FillColor(all, Star(x1 - 24, y0 + 22, 11, 11 * 0.28f, 4, 0), Rgba{1, 1, 1, 0.95f});
    c.FillColor(all, Star(x1 - 39, y0 + 33, 5, 5 * 0.28f, 4, 0), Rgba{1, 1, 1, 0.8f});
  }

  std::string label = std::to_string(n);
  int pt = fonts.FitSize(label, 112, n >= 10 ? 128 : 110, 80);
  Drawn d{std::move(c), fonts.Render(label, pt), cx, fy + 1};
  return d;
}

// White digits get a dark drop shadow, dark digits a light pressed-in edge: either way the
// neighbourhood of the digit only gains contrast.
void DrawDigit(Canvas& c, const Drawn& d, const TileStyle& st) {
  bool darkDigit = Luminance(st.digit) < 0.2f;
  Rgba under = darkDigit ? Rgba{1, 1, 1, 0.45f} : WithAlpha(Shade(st.face, -0.28f), 0.55f);
  DrawMask(c, d.glyph, d.gx, d.gy + (darkDigit ? 3 : 4), [=](float, float) { return under; });
  DrawMask(c, d.glyph, d.gx, d.gy, [=](float, float) { return st.digit; });
}

// Lowest contrast between the digit colour and any tile pixel under the digit.
float WorstContrast(const Canvas& background, const Drawn& d, Rgba digit) {
  int ox = int(std::lround(d.gx - d.glyph.Width() / 2.f)),
      oy = int(std::lround(d.gy - d.glyph.Height() / 2.f));
  float worst = 1e9f;
  for (int y = 0; y < d.glyph.Height(); ++y)
    for (int x = 0; x < d.glyph.Width(); ++x) {
      if (d.glyph.At(x, y).a <= 0) continue;
      worst = std::min(worst, ContrastRatio(digit, background.At(ox + x, oy + y)));
    }
  return worst;
}

void Require(float ratio, const std::string& what) {
  if (ratio < kMinContrast) {
    char msg[160];
    std::snprintf(msg, sizeof msg, "%s: digit contrast %.2f:1 is below %.1f:1", what.c_str(), ratio,
                  kMinContrast);
    throw std::runtime_error(msg);
  }
}

Canvas Greyed(const Canvas& c) {
  Canvas g = c;
  g.Map([](Rgba p) { return ToGrey(p); });
  return g;
}

}  // namespace

void MakeTiles(Output& out, Fonts& fonts, std::vector<Canvas>& sheet) {
  // Two numbers must never share a look; the gold-rimmed ones also differ by their rim.
  for (int a = 1; a <= 25; ++a)
    for (int b = a + 1; b <= 25; ++b)
      if ((a >= 20) == (b >= 20) && LabDistance(StyleOf(a).face, StyleOf(b).face) < 0.06f)
        throw std::runtime_error("tiles " + std::to_string(a) + " and " + std::to_string(b) +
                                 " are too alike in colour");
  sheet.assign(49, Canvas(1, 1));
  for (int n = 1; n <= 25; ++n) {
    out.Job([&out, &fonts, &sheet, n] {
      TileStyle st = StyleOf(n);
      Drawn d = DrawTile(n, st, fonts);
      float ratio = WorstContrast(d.tile, d, st.digit);
      float greyRatio = n <= 24 ? WorstContrast(Greyed(d.tile), d, ToGrey(st.digit)) : 0.f;
      if (out.verbose)
        std::printf("Number%-2d face #%02X%02X%02X contrast %.2f, grey %.2f\n", n,
                    int(std::lround(st.face.r * 255)), int(std::lround(st.face.g * 255)),
                    int(std::lround(st.face.b * 255)), ratio, n <= 24 ? greyRatio : ratio);
      Require(ratio, "Number" + std::to_string(n));
      if (n <= 24) Require(greyRatio, "GrayNumber" + std::to_string(n));
      DrawDigit(d.tile, d, st);
      out.Png("Sprite/NormalNumber/Number" + std::to_string(n) + ".png", d.tile);
      if (n <= 24) {
        Canvas g = Greyed(d.tile);
        out.Png("Sprite/GrayNumber/GrayNumber" + std::to_string(n) + ".png", g);
        sheet[25 + n - 1] = std::move(g);
      }
      sheet[n - 1] = std::move(d.tile);
    });
  }
}

}  // namespace assetgen
