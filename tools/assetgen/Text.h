#pragma once
#include <map>
#include <mutex>
#include <string>
#include <utility>

#include "Canvas.h"

typedef struct _TTF_Font TTF_Font;

namespace assetgen {

// Text rendered by the TrueType library into white masks cropped to the ink, so callers can
// centre glyphs by what is drawn rather than by the font's line box. One lock around the font
// library: it is not safe to open faces from several threads at once, and text is a small
// part of the work.
class Fonts {
 public:
  explicit Fonts(std::string path);  // throws when the font cannot be opened
  ~Fonts();
  Fonts(const Fonts&) = delete;
  Fonts& operator=(const Fonts&) = delete;

  // White text, alpha = coverage; `outline` > 0 renders the glyphs grown by that many pixels.
  Canvas Render(const std::string& text, int pointSize, int outline = 0);
  // Largest point size (<= maxPt) whose ink fits in maxW x maxH.
  int FitSize(const std::string& text, int maxPt, int maxW, int maxH);

 private:
  TTF_Font* Open(int pointSize, int outline);
  std::string mPath;
  std::mutex mLock;
  std::map<std::pair<int, int>, TTF_Font*> mOpen;
};

// Draws mask `m` with its centre at (cx, cy), paint(x, y) giving the colour.
template <class Paint>
void DrawMask(Canvas& dst, const Canvas& m, float cx, float cy, Paint paint) {
  int ox = int(std::lround(cx - m.Width() / 2.f)), oy = int(std::lround(cy - m.Height() / 2.f));
  for (int y = 0; y < m.Height(); ++y)
    for (int x = 0; x < m.Width(); ++x) {
      float a = m.At(x, y).a;
      if (a > 0) dst.Over(ox + x, oy + y, paint(ox + x + 0.5f, oy + y + 0.5f), a);
    }
}

}  // namespace assetgen
