#pragma once
#include <SDL_ttf.h>

#include <string>

namespace quorbit {

// The SDL2_ttf calls the game makes. The library and the ones behind it (FreeType, HarfBuzz,
// GLib and six more) are not linked: loading them took a fifth of a start. PreloadTtf loads them
// on a thread of its own while the window, the save and the first scene are made; Ttf() waits
// for that and is null when the library cannot be had (`error` then says why).
struct TtfApi {
  decltype(&TTF_Init) Init = nullptr;
  decltype(&TTF_Quit) Quit = nullptr;
  decltype(&TTF_OpenFont) OpenFont = nullptr;
  decltype(&TTF_OpenFontRW) OpenFontRW = nullptr;
  decltype(&TTF_CloseFont) CloseFont = nullptr;
  decltype(&TTF_SetFontStyle) SetFontStyle = nullptr;
  decltype(&TTF_RenderUTF8_Blended) RenderUTF8_Blended = nullptr;
  decltype(&TTF_FontLineSkip) FontLineSkip = nullptr;
  decltype(&TTF_FontHeight) FontHeight = nullptr;
  decltype(&TTF_SizeUTF8) SizeUTF8 = nullptr;
};

void PreloadTtf();
const TtfApi* Ttf(std::string* error = nullptr);

}  // namespace quorbit
