/*
 * Renders strings with SDL_ttf and crops the result to the pixels that hold ink, keeping opened
 * fonts for reuse. Render holds the lock while it opens and uses a font; FitSize goes through
 * Render and must not take the lock itself, as std::mutex is not recursive. SDL_ttf has to be
 * initialised before construction and shut down only after destruction.
 */
#include "Text.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <stdexcept>

namespace assetgen {

Fonts::Fonts(std::string path) : mPath(std::move(path)) {
  Open(48, 0);
}  // fail early on a bad font

Fonts::~Fonts() {
  for (auto& [key, font] : mOpen) TTF_CloseFont(font);
}

TTF_Font* Fonts::Open(int pointSize, int outline) {
  // The outline is set on the font object itself, so each size and outline pair needs its own
  // font.
  auto key = std::make_pair(pointSize, outline);
  auto it = mOpen.find(key);
  if (it != mOpen.end()) return it->second;
  TTF_Font* f = TTF_OpenFont(mPath.c_str(), pointSize);
  if (!f) throw std::runtime_error("cannot open font " + mPath + ": " + TTF_GetError());
  TTF_SetFontHinting(f, TTF_HINTING_LIGHT);
  if (outline > 0) TTF_SetFontOutline(f, outline);
  mOpen[key] = f;
  return f;
}

Canvas Fonts::Render(const std::string& text, int pointSize, int outline) {
  std::lock_guard<std::mutex> hold(mLock);
  SDL_Surface* raw =
      TTF_RenderUTF8_Blended(Open(pointSize, outline), text.c_str(), SDL_Color{255, 255, 255, 255});
  if (!raw) throw std::runtime_error("cannot render \"" + text + "\": " + TTF_GetError());
  SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(raw);
  if (!s) throw std::runtime_error(std::string("cannot convert text surface: ") + SDL_GetError());
  auto alpha = [s](int x, int y) {
    return static_cast<const unsigned char*>(s->pixels)[size_t(y) * s->pitch + size_t(x) * 4 + 3];
  };
  // The box starts inside out, so x1 is still -1 if no pixel has ink.
  int x0 = s->w, y0 = s->h, x1 = -1, y1 = -1;
  for (int y = 0; y < s->h; ++y)
    for (int x = 0; x < s->w; ++x)
      if (alpha(x, y)) {
        x0 = std::min(x0, x), x1 = std::max(x1, x);
        y0 = std::min(y0, y), y1 = std::max(y1, y);
      }
  if (x1 < 0) {
    SDL_FreeSurface(s);
    throw std::runtime_error("text \"" + text + "\" rendered no ink");
  }
  Canvas out(x1 - x0 + 1, y1 - y0 + 1);
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) out.Set(x - x0, y - y0, {1, 1, 1, alpha(x, y) / 255.f});
  SDL_FreeSurface(s);
  return out;
}

int Fonts::FitSize(const std::string& text, int maxPt, int maxW, int maxH) {
  Canvas m = Render(text, maxPt);
  if (m.Width() <= maxW && m.Height() <= maxH) return maxPt;
  // Ink grows about linearly with the size: start from the estimate and step down to be sure.
  int pt = int(maxPt * std::min(float(maxW) / m.Width(), float(maxH) / m.Height())) + 1;
  // Ink of 160 x 70 at size 112 with a limit of 128 x 80 gives 112 * 0.8 = 89.6, so trials start
  // at 90. Size 8 is the floor, returned without a trial.
  for (; pt > 8; --pt) {
    Canvas t = Render(text, pt);
    if (t.Width() <= maxW && t.Height() <= maxH) return pt;
  }
  return 8;
}

}  // namespace assetgen
