/*
 * Converts colours between sRGB, linear light and OKLab, and builds the contrast and shading
 * helpers on top. Input is decoded by ToLinear before any matrix or luminance is applied, and
 * results pass through ToSrgb on the way back. Shade goes through ToLch and FromLch, so its result
 * is fitted to the gamut as well.
 */
#include "Colour.h"

#include <cmath>

namespace assetgen {

namespace {
constexpr float kDeg = 3.14159265358979f / 180.f;

struct Lab {
  float l, a, b;
};

Lab LinearToLab(float r, float g, float b) {
  float l = std::cbrt(0.4122214708f * r + 0.5363325363f * g + 0.0514459929f * b);
  float m = std::cbrt(0.2119034982f * r + 0.6806995451f * g + 0.1073969566f * b);
  float s = std::cbrt(0.0883024619f * r + 0.2817188376f * g + 0.6299787005f * b);
  return {0.2104542553f * l + 0.7936177850f * m - 0.0040720468f * s,
          1.9779984951f * l - 2.4285922050f * m + 0.4505937099f * s,
          0.0259040371f * l + 0.7827717662f * m - 0.8086757660f * s};
}

// Inverse of LinearToLab. The results can fall outside 0..1 for strong chroma, which FromLch
// relies on to detect colours that do not fit.
void LabToLinear(Lab v, float& r, float& g, float& b) {
  float l = v.l + 0.3963377774f * v.a + 0.2158037573f * v.b;
  float m = v.l - 0.1055613458f * v.a - 0.0638541728f * v.b;
  float s = v.l - 0.0894841775f * v.a - 1.2914855480f * v.b;
  l = l * l * l;
  m = m * m * m;
  s = s * s * s;
  r = 4.0767416621f * l - 3.3077115913f * m + 0.2309699292f * s;
  g = -1.2684380046f * l + 2.6097574011f * m - 0.3413193965f * s;
  b = -0.0041960863f * l - 0.7034186147f * m + 1.7076147010f * s;
}

Lab ToLab(Rgba c) {
  return LinearToLab(ToLinear(c.r), ToLinear(c.g), ToLinear(c.b));
}
}  // namespace

float ToLinear(float v) {
  return v <= 0.04045f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f);
}
float ToSrgb(float v) {
  v = std::clamp(v, 0.f, 1.f);
  return v <= 0.0031308f ? v * 12.92f : 1.055f * std::pow(v, 1 / 2.4f) - 0.055f;
}

float Luminance(Rgba c) {
  return 0.2126f * ToLinear(c.r) + 0.7152f * ToLinear(c.g) + 0.0722f * ToLinear(c.b);
}

float ContrastRatio(Rgba a, Rgba b) {
  float la = Luminance(a), lb = Luminance(b);
  // The lighter colour goes on top, so argument order does not matter and the ratio is at least 1.
  // White against black gives 1.05 / 0.05 = 21.
  if (la < lb) std::swap(la, lb);
  return (la + 0.05f) / (lb + 0.05f);
}

Lch ToLch(Rgba c) {
  Lab v = ToLab(c);
  float h = std::atan2(v.b, v.a) / kDeg;
  if (h < 0) h += 360;
  return {v.l, std::hypot(v.a, v.b), h};
}

Rgba FromLch(Lch v, float alpha) {
  float c = v.c;
  float r = 0, g = 0, b = 0;
  // Each round keeps 95% of the chroma while lightness and hue stay fixed. Sixty rounds bring it
  // down to about 5%, and ToSrgb clamps what still lies outside, including the small tolerance e.
  for (int i = 0; i < 60; ++i) {
    LabToLinear({v.l, c * std::cos(v.h * kDeg), c * std::sin(v.h * kDeg)}, r, g, b);
    const float e = 1e-4f;
    if (r >= -e && g >= -e && b >= -e && r <= 1 + e && g <= 1 + e && b <= 1 + e) break;
    c *= 0.95f;
  }
  return {ToSrgb(r), ToSrgb(g), ToSrgb(b), alpha};
}

float LabDistance(Rgba a, Rgba b) {
  Lab x = ToLab(a), y = ToLab(b);
  return std::sqrt((x.l - y.l) * (x.l - y.l) + (x.a - y.a) * (x.a - y.a) + (x.b - y.b) * (x.b - y.b));
}

Rgba ToGrey(Rgba c) {
  float v = ToSrgb(Luminance(c));
  return {v, v, v, c.a};
}

Rgba Shade(Rgba c, float amount) {
  Lch v = ToLch(c);
  v.l = std::clamp(v.l + amount, 0.f, 1.f);
  return FromLch(v, c.a);
}

}  // namespace assetgen
