// The floor of any SDL2 program here: a window of the game's size and renderer that shows one
// unchanged picture and presents it every 1/60 s until it is closed or sent SIGTERM. The idle
// CPU benchmark (bench/idle_cpu.sh) measures it beside the game.
#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
  int w = 540, h = 960;
  for (int i = 1; i + 1 < argc; ++i)
    if (std::strcmp(argv[i], "--size") == 0 && std::sscanf(argv[i + 1], "%dx%d", &w, &h) != 2) return 2;
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    std::fprintf(stderr, "bare_sdl2_window: %s\n", SDL_GetError());
    return 1;
  }
  SDL_Window* win = SDL_CreateWindow("bare SDL2", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                                     SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  SDL_Renderer* r =
      win ? SDL_CreateRenderer(win, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC) : nullptr;
  if (!r && win) r = SDL_CreateRenderer(win, -1, SDL_RENDERER_SOFTWARE);
  if (!r) {
    std::fprintf(stderr, "bare_sdl2_window: %s\n", SDL_GetError());
    return 1;
  }
  bool quit = false;
  Uint64 next = SDL_GetTicks64();
  while (!quit) {
    SDL_Event ev;
    while (SDL_PollEvent(&ev))
      if (ev.type == SDL_QUIT || (ev.type == SDL_WINDOWEVENT && ev.window.event == SDL_WINDOWEVENT_CLOSE))
        quit = true;
    SDL_SetRenderDrawColor(r, 34, 36, 51, 255);
    SDL_RenderClear(r);
    SDL_RenderPresent(r);
    // Paced like the game: vsync is no pacing on a virtual X server.
    next += 16;
    Uint64 now = SDL_GetTicks64();
    if (next > now)
      SDL_WaitEventTimeout(nullptr, static_cast<int>(next - now));
    else
      next = now;
  }
  SDL_DestroyRenderer(r);
  SDL_DestroyWindow(win);
  SDL_Quit();
  return 0;
}
