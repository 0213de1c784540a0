#include "platform/sdl/TtfApi.h"

#include <SDL.h>

#include <future>
#include <mutex>
#include <system_error>

#include "platform/sdl/DynamicLibrary.h"

namespace quorbit {

namespace {

struct Loaded {
  TtfApi api;
  bool ok = false;
  std::string error;
};

Loaded Load() {
  Loaded l;
#ifdef __EMSCRIPTEN__
  // Linked in: the browser loads no libraries.
  l.api = {TTF_Init,       TTF_Quit,         TTF_OpenFont,           TTF_OpenFontRW,
           TTF_CloseFont,  TTF_SetFontStyle, TTF_RenderUTF8_Blended, TTF_FontLineSkip,
           TTF_FontHeight, TTF_SizeUTF8};
  l.ok = true;
#else
  void* lib =
      OpenFirstLibrary({"libSDL2_ttf-2.0.so.0", "libSDL2_ttf.so", "libSDL2_ttf-2.0.0.dylib", "SDL2_ttf.dll"});
  auto load = [&](auto& fn, const char* name) { return LoadSymbol(lib, fn, name); };
  TtfApi& a = l.api;
  l.ok = lib && load(a.Init, "TTF_Init") && load(a.Quit, "TTF_Quit") && load(a.OpenFont, "TTF_OpenFont") &&
         load(a.OpenFontRW, "TTF_OpenFontRW") && load(a.CloseFont, "TTF_CloseFont") &&
         load(a.SetFontStyle, "TTF_SetFontStyle") && load(a.RenderUTF8_Blended, "TTF_RenderUTF8_Blended") &&
         load(a.FontLineSkip, "TTF_FontLineSkip") && load(a.FontHeight, "TTF_FontHeight") &&
         load(a.SizeUTF8, "TTF_SizeUTF8");
  // SDL's error is the loading thread's own: kept for whoever asks.
  if (!l.ok) l.error = std::string("SDL2_ttf could not be loaded: ") + SDL_GetError();
#endif
  return l;
}

std::once_flag gStarted;
std::shared_future<Loaded> gLoaded;

}  // namespace

void PreloadTtf() {
  std::call_once(gStarted, [] {
#ifdef __EMSCRIPTEN__
    gLoaded = std::async(std::launch::deferred, Load).share();  // linked in, nothing to wait for
    return;
#endif
    try {
      gLoaded = std::async(std::launch::async, Load).share();
    } catch (const std::system_error&) {
      gLoaded = std::async(std::launch::deferred, Load).share();  // no thread: loaded when asked
    }
  });
}

const TtfApi* Ttf(std::string* error) {
  PreloadTtf();
  const Loaded& l = gLoaded.get();
  if (!l.ok && error) *error = l.error;
  return l.ok ? &l.api : nullptr;
}

}  // namespace quorbit
