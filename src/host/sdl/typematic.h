#pragma once
// The PC keyboard's own key repeat, in emulated time: the host's repeat events are ignored and
// these are made instead, so that a recording replays exactly.
#include <string>

#include "platform/clock.h"

namespace gq {

inline constexpr Nanos kTypematicDelay = 500 * kNanosPerMilli;
inline constexpr Nanos kTypematicPeriod = kNanosPerSecond * 10 / 109;  // 10.9 a second

// The key that repeats: the last one pressed, while it is held.
struct Typematic {
  bool held = false;
  int code = 0;     // the host's identity of the physical key
  std::string key;  // the key string it repeats
  Nanos next = 0;   // emulated time of the next repeat
};

// The key `code` went down at emulated time t and typed key: it repeats from t + the delay.
void StartRepeat(Typematic& k, int code, std::string key, Nanos t);
// The key `code` went up (any other key up leaves the repeat alone).
void StopRepeat(Typematic& k, int code);
// Any other key went down, or the keyboard was lost.
void StopRepeat(Typematic& k);

// Returns the key string when a repeat is due at or before t and moves on to the next one;
// empty when none is due. Call until it returns empty.
std::string TakeRepeat(Typematic& k, Nanos t);

}  // namespace gq
