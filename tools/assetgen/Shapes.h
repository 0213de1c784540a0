#pragma once
#include <functional>
#include <vector>

#include "Canvas.h"

namespace assetgen {

// A shape as a signed distance of a point; icons are drawn in a unit square (-1..1) and
// scaled to pixels when they are drawn.
using Sd = std::function<float(float, float)>;

inline Sd Union(Sd a, Sd b) {
  return [a, b](float x, float y) { return std::min(a(x, y), b(x, y)); };
}
inline Sd Cut(Sd a, Sd b) {
  return [a, b](float x, float y) { return std::max(a(x, y), -b(x, y)); };
}
inline Sd Grow(Sd a, float by) {
  return [a, by](float x, float y) { return a(x, y) - by; };
}
inline Sd Poly(std::vector<float> xy) {
  return [xy](float x, float y) { return SdPolygon(x, y, xy); };
}
inline Sd Seg(float ax, float ay, float bx, float by, float hw) {
  return [=](float x, float y) { return SdSegment(x, y, ax, ay, bx, by, hw); };
}
inline Sd Disc(float cx, float cy, float r) {
  return [=](float x, float y) { return SdCircle(x, y, cx, cy, r); };
}
inline Sd RBox(float cx, float cy, float hw, float hh, float r) {
  return [=](float x, float y) { return SdRoundBox(x, y, cx, cy, hw, hh, r); };
}
// Arc from angle a0 to a1 in degrees, clockwise on screen (0 = right, 90 = down).
Sd Arc(float cx, float cy, float r, float hw, float a0, float a1);
// Regular star with `points` tips.
Sd Star(float cx, float cy, float outer, float inner, int points, float rotationDeg = -90);

// Unit-square shape `g` placed at (cx, cy) with half-size `s` pixels.
inline Sd Place(Sd g, float cx, float cy, float s) {
  return [g, cx, cy, s](float x, float y) { return g((x - cx) / s, (y - cy) / s) * s; };
}

inline Box Whole(const Canvas& c) {
  return {0, 0, float(c.Width()), float(c.Height())};
}

// Paint by the vertical position between y0 (t = 0) and y1 (t = 1).
inline std::function<Rgba(float, float)> VGrad(Rgba top, Rgba bottom, float y0, float y1) {
  return [=](float, float y) { return Mix(top, bottom, std::clamp((y - y0) / (y1 - y0), 0.f, 1.f)); };
}

// The house look of raised pieces: contact shadow, a darker lip, a face with a vertical
// gradient, a light top edge and a soft gloss. `body` is the whole piece in pixels; the face
// is the same shape lifted by `lip`.
struct Bevel {
  Rgba base;
  float lip = 10;
  float shadow = 0.28f;
  float gloss = 0.22f;
  float light = 0.04f, dark = -0.04f;  // face gradient around base (lightness)
};
void DrawBevel(Canvas& c, Sd body, Box bounds, const Bevel& b);

// Shape filled with a paint.
inline void Paint(Canvas& c, Sd s, std::function<Rgba(float, float)> p, float soft = 1) {
  c.Fill(Whole(c), s, p, soft);
}
inline void Solid(Canvas& c, Sd s, Rgba col, float soft = 1) {
  c.FillColor(Whole(c), s, col, soft);
}

// Metal gradients by name: 0 bronze, 1 silver, 2 gold; t from the top (0) to the bottom (1).
Rgba Metal(int kind, float t);

}  // namespace assetgen
