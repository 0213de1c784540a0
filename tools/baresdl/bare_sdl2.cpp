// The floor of any SDL2 program on this machine, for the benchmarks to stand the game beside:
// `bare_sdl2 first-frame FILE [WxH]` starts SDL headless as the game does (events only, a
// software renderer on a surface), draws one frame (a full-view fill and one texture) and writes
// it to FILE as a BMP, then exits. Nothing of the game is linked.
#include <SDL.h>

#include <cstdio>
#include <cstring>
#include <string>

int main(int argc, char** argv) {
  if (argc < 3 || std::strcmp(argv[1], "first-frame") != 0) {
    std::fprintf(stderr, "usage: bare_sdl2 first-frame FILE [WxH]\n");
    return 2;
  }
  int w = 540, h = 960;
  if (argc > 3 && std::sscanf(argv[3], "%dx%d", &w, &h) != 2) return 2;
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (SDL_InitSubSystem(SDL_INIT_EVENTS) != 0) return 1;
  SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
  SDL_Renderer* r = target ? SDL_CreateSoftwareRenderer(target) : nullptr;
  if (!r) return 1;
  SDL_Surface* tile = SDL_CreateRGBSurfaceWithFormat(0, 180, 180, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!tile) return 1;
  SDL_FillRect(tile, nullptr, SDL_MapRGBA(tile->format, 230, 120, 40, 200));
  SDL_Texture* tex = SDL_CreateTextureFromSurface(r, tile);
  SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
  SDL_SetRenderDrawColor(r, 33, 36, 51, 255);
  SDL_RenderClear(r);
  SDL_Rect dst{w / 2 - 90, h / 2 - 90, 180, 180};
  SDL_RenderCopy(r, tex, nullptr, &dst);
  SDL_RenderPresent(r);
  int rc = SDL_SaveBMP(target, argv[2]) == 0 ? 0 : 1;
  SDL_DestroyTexture(tex);
  SDL_FreeSurface(tile);
  SDL_DestroyRenderer(r);
  SDL_FreeSurface(target);
  SDL_Quit();
  return rc;
}
