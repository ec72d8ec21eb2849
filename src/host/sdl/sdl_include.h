#pragma once
// The one way this host includes SDL: the program has its own main().
#define SDL_MAIN_HANDLED
#include <SDL.h>
