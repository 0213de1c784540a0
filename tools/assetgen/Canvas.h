#pragma once
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace assetgen {

// Straight-alpha sRGB colour, components 0..1.
struct Rgba {
  float r = 0, g = 0, b = 0, a = 1;
};

inline Rgba WithAlpha(Rgba c, float a) {
  return {c.r, c.g, c.b, a};
}
inline Rgba Mix(Rgba x, Rgba y, float t) {
  return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t, x.a + (y.a - x.a) * t};
}
inline Rgba Hex(unsigned rgb, float a = 1) {
  return {((rgb >> 16) & 255) / 255.f, ((rgb >> 8) & 255) / 255.f, (rgb & 255) / 255.f, a};
}

struct Box {
  float x0, y0, x1, y1;
};

// Signed distances in pixels (negative inside). All shapes are plain functions of a point so
// they combine with min/max; coverage comes from the distance, which gives the antialiasing.
float SdRoundBox(float px, float py, float cx, float cy, float hw, float hh, float r);
float SdCircle(float px, float py, float cx, float cy, float r);
float SdSegment(float px, float py, float ax, float ay, float bx, float by, float halfWidth);
float SdPolygon(float px, float py, const std::vector<float>& xy);
float SdArc(float px, float py, float cx, float cy, float r, float halfWidth, float a0, float a1);

// A float RGBA raster with premultiplied alpha; y grows downward as in the PNG.
class Canvas {
 public:
  Canvas(int w, int h);
  int Width() const { return mW; }
  int Height() const { return mH; }

  // Fills shape `sd` (x, y) -> distance over the box with paint(x, y) -> colour. `soft` widens
  // the edge ramp to that many pixels (1 = crisp antialiased edge, larger = glow or shadow).
  template <class Shape, class Paint>
  void Fill(Box box, Shape sd, Paint paint, float soft = 1.f) {
    int x0 = std::max(0, int(std::floor(box.x0 - soft)));
    int y0 = std::max(0, int(std::floor(box.y0 - soft)));
    int x1 = std::min(mW, int(std::ceil(box.x1 + soft)));
    int y1 = std::min(mH, int(std::ceil(box.y1 + soft)));
    for (int y = y0; y < y1; ++y) {
      for (int x = x0; x < x1; ++x) {
        float px = x + 0.5f, py = y + 0.5f;
        float d = sd(px, py);
        float cov = std::clamp(0.5f - d / soft, 0.f, 1.f);
        if (cov <= 0.f) continue;
        Over(x, y, paint(px, py), cov);
      }
    }
  }
  template <class Shape>
  void FillColor(Box box, Shape sd, Rgba c, float soft = 1.f) {
    Fill(
        box, sd, [c](float, float) { return c; }, soft);
  }

  // Source-over one pixel with extra coverage.
  void Over(int x, int y, Rgba c, float cov);
  Rgba At(int x, int y) const;  // straight alpha
  void Set(int x, int y, Rgba c);
  // Draws another canvas with its top-left at (dx, dy), scaled by `scale` (nearest-box filter).
  void Draw(const Canvas& src, float dx, float dy, float scale = 1.f);
  // Every pixel through f(straight colour) -> straight colour.
  template <class F>
  void Map(F f) {
    for (int y = 0; y < mH; ++y)
      for (int x = 0; x < mW; ++x) Set(x, y, f(At(x, y)));
  }

  // 8-bit straight-alpha RGBA rows, rounded.
  std::vector<unsigned char> ToRgba8() const;

 private:
  int mW, mH;
  std::vector<float> mPx;  // premultiplied r, g, b, a
};

// Writes `c` as a PNG; throws on failure.
void SavePng(const Canvas& c, const std::string& path);

}  // namespace assetgen
