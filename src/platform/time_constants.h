#pragma once
#include "platform/clock.h"

namespace gq {

// The PC timer: 1193182 Hz divided by 65536 gives 18.2065 clock ticks a second.
inline constexpr int64_t kTimerHz = 1193182;
inline constexpr int64_t kTimerDivisor = 65536;

// Tones are played in units of 1/32 clock tick (1.7164 ms).
constexpr Nanos ToneUnitsToNanos(int64_t units) {
  return units * (kTimerDivisor / 32) * kNanosPerSecond / kTimerHz;
}
// A whole number of clock ticks as emulated time.
constexpr Nanos TicksToNanos(int64_t ticks) {
  return ticks * kTimerDivisor * kNanosPerSecond / kTimerHz;
}

// One pass of the game loop: 8 ms gives the pace the game was tuned for (skill 7: a head frame
// stands 0.36 s, a ship advances every 1.45 s).
inline constexpr Nanos kPassDuration = 8 * kNanosPerMilli;

// One Delay unit: an idle counting loop pass on a 4.77 MHz 8088, about 20 microseconds.
inline constexpr Nanos kDelayUnit = 20'000;

// The score screen's pause before its prompt, in which keys are thrown away.
inline constexpr Nanos kScorePause = 1 * kNanosPerSecond;

// Each loading picture stays at least this long, so a person sees it (loading itself is instant).
inline constexpr Nanos kLoadingPictureHold = 350 * kNanosPerMilli;

}  // namespace gq
