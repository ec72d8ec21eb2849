#pragma once
#include <cstdint>

namespace gq {

// Emulated time in nanoseconds since the program started.
using Nanos = int64_t;
inline constexpr Nanos kNanosPerMilli = 1'000'000;
inline constexpr Nanos kNanosPerSecond = 1'000'000'000;

// The PC's time keeping as the program sees it: the emulated time, the tick counter it found
// at start-up and the time of day it keeps for itself (the machine's clock is never set).
struct EmulatedClock {
  Nanos now = 0;
  uint32_t startTicks = 0;   // ticks since midnight at start-up
  Nanos timeOfDayAtSet = 0;  // time of day (since midnight) at the last SetClock
  Nanos setAt = 0;           // emulated time of the last SetClock
  bool wasSet = false;
};

}  // namespace gq
