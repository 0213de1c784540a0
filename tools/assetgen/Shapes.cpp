/*
 * Builds shapes as signed distance functions, negative inside, and paints raised, shaded pieces
 * and metal colours. Shifting the arguments of such a function moves the shape, and std::max
 * intersects two of them. DrawBevel layers its fills from back to front, so their order matters.
 */
#include "Shapes.h"

#include "Colour.h"

namespace assetgen {

namespace {
constexpr float kDeg = 3.14159265358979f / 180.f;
}

Sd Arc(float cx, float cy, float r, float hw, float a0, float a1) {
  return [=](float x, float y) { return SdArc(x, y, cx, cy, r, hw, a0 * kDeg, a1 * kDeg); };
}

Sd Star(float cx, float cy, float outer, float inner, int points, float rotationDeg) {
  std::vector<float> p;
  // Corners alternate between the two radii, 180 / points degrees apart: 4 points give 8 corners
  // at 45 degree steps, starting on a tip.
  for (int i = 0; i < points * 2; ++i) {
    float a = (rotationDeg + i * 180.f / points) * kDeg;
    float r = i % 2 == 0 ? outer : inner;
    p.push_back(cx + r * std::cos(a));
    p.push_back(cy + r * std::sin(a));
  }
  return Poly(p);
}

void DrawBevel(Canvas& c, Sd body, Box bounds, const Bevel& b) {
  Box all = Whole(c);
  float lip = b.lip;
  Sd face = [body, lip](float x, float y) { return body(x, y + lip); };
  if (b.shadow > 0)
    c.FillColor(
        all, [body](float x, float y) { return body(x, y - 3); }, {0, 0, 0, b.shadow}, 6);
  c.FillColor(all, body, Shade(b.base, -0.17f));
  Rgba top = Shade(b.base, b.light), bottom = Shade(b.base, b.dark);
  c.Fill(all, face, VGrad(top, bottom, bounds.y0, bounds.y1 - lip));
  // Inside the face but outside a copy moved 3 pixels down: a thin strip along the top edge.
  c.FillColor(all, [face](float x, float y) { return std::max(face(x, y), -face(x, y - 3)); },
              {1, 1, 1, 0.4f});
  if (b.gloss > 0) {
    float h = bounds.y1 - lip - bounds.y0;
    float g0 = bounds.y0, g1 = bounds.y0 + h * 0.45f;
    float strength = b.gloss;
    c.Fill(
        all, [face, g1](float x, float y) { return std::max(face(x, y) + 6, y - g1); },
        [=](float, float y) {
          return Rgba{1, 1, 1, strength * std::clamp(1 - (y - g0) / (g1 - g0), 0.f, 1.f)};
        },
        2);
  }
}

Rgba Metal(int kind, float t) {
  static const unsigned stops[3][4] = {
      {0xF6C89A, 0xD98C4A, 0x9A5524, 0xD98C4A},  // bronze
      {0xFFFFFF, 0xD3D9E2, 0x8A95A5, 0xC9D0DA},  // silver
      {0xFFF1B0, 0xF5C542, 0xC98A16, 0xF2C94C},  // gold
  };
  float x = std::clamp(t, 0.f, 1.f) * 3;
  // The cap keeps i + 1 within the row at t = 1, where x is 3. At t = 0.5, x is 1.5, halfway
  // between stops 1 and 2.
  int i = std::min(2, int(x));
  return Mix(Hex(stops[kind][i]), Hex(stops[kind][i + 1]), x - i);
}

}  // namespace assetgen
