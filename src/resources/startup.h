#pragma once
// Start-up: the sequence that gives the timing values their start values and loads the game's
// pictures and sprite blocks.
#include <cstdint>

namespace gq {

struct Game;

// The tick count's two low bytes give the seed: bits 0-7 plus twice bits 8-15 (0..765).
int16_t SeedFromTicks(uint32_t ticks);

// Runs the start-up sequence; the program then enters the title.
void Startup(Game& g);

}  // namespace gq
