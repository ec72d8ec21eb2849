#pragma once
#include <cstdint>

namespace gq {

// The 24-bit linear congruential generator; x is 5 when the program starts.
struct Random {
  uint32_t x = 5;
};

}  // namespace gq
