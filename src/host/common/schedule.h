#pragma once
// Emulated time on the real clock, for the hosts that keep to real time (the window and the
// page): real = base + t. The game keeps to that absolute schedule; only when it has fallen far
// behind (a suspended machine, a hidden tab, a debugger) does base move on instead of hurrying.
#include "platform/clock.h"

namespace gq {

// Further behind than this, the schedule moves on instead of hurrying to catch up.
inline constexpr Nanos kMaxBehind = 250 * kNanosPerMilli;

struct Schedule {
  Nanos base = 0;  // real time of emulated time 0
};

inline Nanos Deadline(const Schedule& s, Nanos t) {
  return s.base + t;
}

// Called when the game reaches emulated time t at real time `now`: if that is more than
// kMaxBehind late, base moves forward so that t is due now. Returns whether it moved.
bool CatchUp(Schedule& s, Nanos t, Nanos now);

// The emulated time at real time `now`, never before `floor` (the game's own clock).
Nanos EmulatedAt(const Schedule& s, Nanos now, Nanos floor);

// How long from `now` until emulated t is due, 0 when it is; first catches up as CatchUp does.
Nanos TimeUntilDue(Schedule& s, Nanos t, Nanos now);

}  // namespace gq
