#pragma once
#include "Canvas.h"

namespace assetgen {

float ToLinear(float srgb);
float ToSrgb(float linear);

// Relative luminance and contrast ratio as the web accessibility guidelines define them.
float Luminance(Rgba c);
float ContrastRatio(Rgba a, Rgba b);

// Perceptual lightness / chroma / hue (OKLCH, hue in degrees); lets a hue family keep its
// hue while its lightness moves.
struct Lch {
  float l, c, h;
};
Lch ToLch(Rgba c);
// Back to sRGB; chroma is reduced until the colour fits the sRGB gamut.
Rgba FromLch(Lch v, float alpha = 1);
// Distance in OKLab (about 0.02 is the smallest step people notice side by side).
float LabDistance(Rgba a, Rgba b);

// Grey with the same relative luminance, so contrast ratios survive the conversion.
Rgba ToGrey(Rgba c);

// Lighter (amount > 0) or darker along OKLCH lightness.
Rgba Shade(Rgba c, float amount);

}  // namespace assetgen
