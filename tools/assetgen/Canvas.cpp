/*
 * Implements the drawing surface and the distance functions that describe shapes on it. A shape
 * gives a signed distance for a pixel centre, Canvas::Fill turns that into coverage, and Over
 * blends the colour into a premultiplied float buffer. At, Draw and ToRgba8 divide by alpha to get
 * back to straight colour, and SavePng hands the 8-bit result to SDL_image. Callers deal in
 * straight colours throughout; the premultiplied form stays inside the canvas.
 */
#include "Canvas.h"

#include <SDL.h>
#include <SDL_image.h>

#include <stdexcept>

namespace assetgen {

namespace {
constexpr float kPi = 3.14159265358979f;
}

// Measures against the box shrunk by r, then subtracts r to round the corners, so r must not
// exceed hw or hh. With cx = cy = 90, hw = hh = 82 and r = 34, the point (172, 90) gives qx = 34,
// qy = -48 and the result 0, exactly on the edge; the centre gives -82.
float SdRoundBox(float px, float py, float cx, float cy, float hw, float hh, float r) {
  float qx = std::fabs(px - cx) - (hw - r);
  float qy = std::fabs(py - cy) - (hh - r);
  float ox = std::max(qx, 0.f), oy = std::max(qy, 0.f);
  return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.f) - r;
}

float SdCircle(float px, float py, float cx, float cy, float r) {
  return std::hypot(px - cx, py - cy) - r;
}

float SdSegment(float px, float py, float ax, float ay, float bx, float by, float halfWidth) {
  float pax = px - ax, pay = py - ay, bax = bx - ax, bay = by - ay;
  float len2 = bax * bax + bay * bay;
  // h is the nearest position along the segment, 0 at a and 1 at b. The clamp makes the ends
  // round, and a segment of zero length becomes a disc around a.
  float h = len2 > 0 ? std::clamp((pax * bax + pay * bay) / len2, 0.f, 1.f) : 0.f;
  return std::hypot(pax - bax * h, pay - bay * h) - halfWidth;
}

// Takes x, y pairs of a closed outline, in either winding direction, and needs at least one point.
// Neighbouring points must differ, because the edge length squared is a divisor.
float SdPolygon(float px, float py, const std::vector<float>& xy) {
  size_t n = xy.size() / 2;
  float d = (px - xy[0]) * (px - xy[0]) + (py - xy[1]) * (py - xy[1]);
  float s = 1;
  for (size_t i = 0, j = n - 1; i < n; j = i, ++i) {
    float vix = xy[2 * i], viy = xy[2 * i + 1], vjx = xy[2 * j], vjy = xy[2 * j + 1];
    float ex = vjx - vix, ey = vjy - viy, wx = px - vix, wy = py - viy;
    float h = std::clamp((wx * ex + wy * ey) / (ex * ex + ey * ey), 0.f, 1.f);
    float bx = wx - ex * h, by = wy - ey * h;
    d = std::min(d, bx * bx + by * by);
    bool c1 = py >= viy, c2 = py<vjy, c3 = ex * wy> ey * wx;
    // Flips the sign when the edge crosses the point's row on one side of it. An odd number of
    // flips means inside, which also works for concave outlines.
    if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) s = -s;
  }
  return s * std::sqrt(d);
}

float SdArc(float px, float py, float cx, float cy, float r, float halfWidth, float a0, float a1) {
  float a = std::atan2(py - cy, px - cx);
  float span = a1 - a0;
  // Angle past a0, wrapped to 0..2 pi; the added 4 pi keeps fmod's argument positive for start
  // angles up to 3 pi. Beyond the span the nearer end point counts, which gives round caps.
  float rel = std::fmod(a - a0 + 4 * kPi, 2 * kPi);
  if (rel <= span) return std::fabs(std::hypot(px - cx, py - cy) - r) - halfWidth;
  float e0 = std::hypot(px - (cx + r * std::cos(a0)), py - (cy + r * std::sin(a0)));
  float e1 = std::hypot(px - (cx + r * std::cos(a1)), py - (cy + r * std::sin(a1)));
  return std::min(e0, e1) - halfWidth;
}

Canvas::Canvas(int w, int h) : mW(w), mH(h), mPx(size_t(w) * h * 4, 0.f) {}

void Canvas::Over(int x, int y, Rgba c, float cov) {
  // Shapes may hang over the border, so pixels outside are dropped here. At and Set have no such
  // check and need coordinates inside the canvas.
  if (x < 0 || y < 0 || x >= mW || y >= mH) return;
  float a = std::clamp(c.a * cov, 0.f, 1.f);
  float* p = &mPx[(size_t(y) * mW + x) * 4];
  float k = 1 - a;
  p[0] = c.r * a + p[0] * k;
  p[1] = c.g * a + p[1] * k;
  p[2] = c.b * a + p[2] * k;
  p[3] = a + p[3] * k;
}

Rgba Canvas::At(int x, int y) const {
  const float* p = &mPx[(size_t(y) * mW + x) * 4];
  if (p[3] <= 0) return {0, 0, 0, 0};
  return {p[0] / p[3], p[1] / p[3], p[2] / p[3], p[3]};
}

void Canvas::Set(int x, int y, Rgba c) {
  float* p = &mPx[(size_t(y) * mW + x) * 4];
  p[0] = c.r * c.a;
  p[1] = c.g * c.a;
  p[2] = c.b * c.a;
  p[3] = c.a;
}

void Canvas::Draw(const Canvas& src, float dx, float dy, float scale) {
  int w = int(std::lround(src.mW * scale)), h = int(std::lround(src.mH * scale));
  int ox = int(std::lround(dx)), oy = int(std::lround(dy));
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      // Average the source pixels this target pixel covers (premultiplied, so edges stay clean).
      int sx0 = int(x / scale), sy0 = int(y / scale);
      // At scale 0.5, target column 3 averages source columns 6 and 7. At scale 2 it reads column
      // 1 alone, since the range is kept at least one pixel wide.
      int sx1 = std::max(sx0 + 1, std::min(src.mW, int((x + 1) / scale)));
      int sy1 = std::max(sy0 + 1, std::min(src.mH, int((y + 1) / scale)));
      float acc[4] = {0, 0, 0, 0};
      int n = 0;
      for (int sy = sy0; sy < sy1 && sy < src.mH; ++sy)
        for (int sx = sx0; sx < sx1 && sx < src.mW; ++sx, ++n)
          for (int k = 0; k < 4; ++k) acc[k] += src.mPx[(size_t(sy) * src.mW + sx) * 4 + k];
      // A fully transparent area has nothing to draw, and its alpha sum would be a zero divisor
      // below.
      if (n == 0 || acc[3] <= 0) continue;
      float a = acc[3] / n;
      Over(ox + x, oy + y, {acc[0] / acc[3], acc[1] / acc[3], acc[2] / acc[3], a}, 1.f);
    }
  }
}

std::vector<unsigned char> Canvas::ToRgba8() const {
  std::vector<unsigned char> out(size_t(mW) * mH * 4);
  for (size_t i = 0; i < size_t(mW) * mH; ++i) {
    const float* p = &mPx[i * 4];
    float a = std::clamp(p[3], 0.f, 1.f);
    for (int k = 0; k < 3; ++k) {
      float v = a > 0 ? std::clamp(p[k] / a, 0.f, 1.f) : 0.f;
      out[i * 4 + k] = static_cast<unsigned char>(v * 255 + 0.5f);
    }
    out[i * 4 + 3] = static_cast<unsigned char>(a * 255 + 0.5f);
  }
  return out;
}

void SavePng(const Canvas& c, const std::string& path) {
  std::vector<unsigned char> px = c.ToRgba8();
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, c.Width(), c.Height(), 32, SDL_PIXELFORMAT_RGBA32);
  if (!s) throw std::runtime_error("cannot create a surface for " + path + ": " + SDL_GetError());
  // Copied row by row because the surface's pitch may be larger than width * 4.
  for (int y = 0; y < c.Height(); ++y)
    SDL_memcpy(static_cast<unsigned char*>(s->pixels) + size_t(y) * s->pitch, &px[size_t(y) * c.Width() * 4],
               size_t(c.Width()) * 4);
  int rc = IMG_SavePNG(s, path.c_str());
  SDL_FreeSurface(s);
  if (rc != 0) throw std::runtime_error("cannot write " + path + ": " + IMG_GetError());
}

}  // namespace assetgen
