#pragma once
#include <cstdint>

namespace gq {

struct Pc;

// Blocks the game for n delay units; nothing is polled or drawn meanwhile.
void Delay(Pc& pc, int16_t n);

}  // namespace gq
