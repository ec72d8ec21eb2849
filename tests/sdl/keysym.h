// A key as SDL reports it, for the window host's key tables.
#pragma once

#include "host/sdl/sdl_include.h"

namespace gq {

inline SDL_Keysym Keysym(SDL_Scancode sc, SDL_Keycode sym, Uint16 mod = KMOD_NONE) {
  SDL_Keysym k{};
  k.scancode = sc;
  k.sym = sym;
  k.mod = mod;
  return k;
}

}  // namespace gq
