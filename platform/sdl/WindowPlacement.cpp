#include "platform/sdl/WindowPlacement.h"

#include <algorithm>

namespace quorbit {

namespace {

constexpr int kAspectW = 9, kAspectH = 16;

WindowRect CentredOn(const WindowRect& usable, int w, int h) {
  return {usable.x + (usable.w - w) / 2, usable.y + (usable.h - h) / 2, w, h};
}

long long Overlap(const WindowRect& a, const WindowRect& b) {
  long long w = std::min<long long>(a.x + static_cast<long long>(a.w), b.x + static_cast<long long>(b.w)) -
                std::max(a.x, b.x);
  long long h = std::min<long long>(a.y + static_cast<long long>(a.h), b.y + static_cast<long long>(b.h)) -
                std::max(a.y, b.y);
  return w > 0 && h > 0 ? w * h : 0;
}

}  // namespace

WindowRect FitWindow(const WindowRect& usable) {
  int h = std::max(1, usable.h * 9 / 10);
  int w = std::max(1, h * kAspectW / kAspectH);
  const int maxW = std::max(1, usable.w * 9 / 10);
  if (w > maxW) {
    // A narrow screen: the width decides.
    w = maxW;
    h = std::max(1, w * kAspectH / kAspectW);
  }
  return CentredOn(usable, w, h);
}

WindowPlacement PlaceWindow(const std::vector<WindowRect>& usable,
                            const std::optional<WindowRect>& remembered, int forcedW, int forcedH) {
  WindowPlacement p;
  if (usable.empty()) {
    p.rect = {0, 0, forcedW > 0 ? forcedW : 540, forcedH > 0 ? forcedH : 960};
    return p;
  }
  if (forcedW > 0 && forcedH > 0) {
    p.rect = CentredOn(usable[0], forcedW, forcedH);
    return p;
  }
  p.rect = FitWindow(usable[0]);
  if (!remembered) return p;
  const WindowRect& r = *remembered;
  if (r.w <= 0 || r.h <= 0) {
    p.refused = "its size is empty";
    return p;
  }
  size_t best = 0;
  long long bestArea = 0;
  for (size_t i = 0; i < usable.size(); ++i) {
    long long a = Overlap(r, usable[i]);
    if (a > bestArea) bestArea = a, best = i;
  }
  if (bestArea == 0) {
    p.refused = "it lies off every display";
    return p;
  }
  const WindowRect& d = usable[best];
  if (r.w > d.w || r.h > d.h) {
    p.refused = "it is larger than the screen";
    return p;
  }
  // Hanging over an edge: the same size, moved in so the whole window shows.
  p.rect = {std::clamp(r.x, d.x, d.x + d.w - r.w), std::clamp(r.y, d.y, d.y + d.h - r.h), r.w, r.h};
  return p;
}

}  // namespace quorbit
