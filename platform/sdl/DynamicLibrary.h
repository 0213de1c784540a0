#pragma once
#include <SDL.h>

#include <initializer_list>

namespace quorbit {

// The libraries opened at run time (fonts, images, sound): the first of a library's names on the
// systems we ship to that opens, or null (SDL_GetError says why).
inline void* OpenFirstLibrary(std::initializer_list<const char*> names) {
  for (const char* name : names)
    if (void* lib = SDL_LoadObject(name)) return lib;
  return nullptr;
}

// Points `fn` at the function `name` of `lib`; false when there is none.
template <class Fn>
bool LoadSymbol(void* lib, Fn& fn, const char* name) {
  fn = reinterpret_cast<Fn>(lib ? SDL_LoadFunction(lib, name) : nullptr);
  return fn != nullptr;
}

}  // namespace quorbit
