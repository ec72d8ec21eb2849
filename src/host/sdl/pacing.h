#pragma once
// The window host's side of keeping to real time: the real clock, precise sleeps, and how well
// the sleeps kept to the schedule (host/common/schedule.h).
#include <array>
#include <cstdint>
#include <string>

#include "host/common/schedule.h"
#include "platform/clock.h"

namespace gq {

// Real (monotonic) time in nanoseconds.
Nanos RealNow();
// Sleeps until the real time `when`, to well under a millisecond.
void SleepPreciselyUntil(Nanos when);

// What GORBEL_HOST_STATS=1 reports: how well the sleeps kept to the schedule.
struct PacingStats {
  int64_t sleeps = 0;
  int64_t rebases = 0;
  Nanos maxLate = 0;  // over all sleeps but those that caught up
  int64_t lateOver2ms = 0;
  // Of those, the ones that were late already when the game called: its own work (or the
  // machine) took longer than the time it had.
  int64_t lateOnEntry = 0;
  // Passes: sleeps that followed the previous one by exactly one game-loop pass.
  int64_t passes = 0;
  Nanos passTime = 0;  // real time over those passes
  Nanos maxPassLate = 0;
  // Pass lateness in 50 us buckets; the last bucket holds everything from 20 ms on.
  std::array<int64_t, 401> passLateBuckets{};
  Nanos prevTarget = -1;
  Nanos prevReturn = 0;
  // Presents of the picture.
  int64_t presents = 0;
  Nanos presentTime = 0;
  Nanos maxPresent = 0;
  Nanos first = 0;  // real time of the first sleep
  Nanos last = 0;
};

// A sleep until emulated t with the given real deadline, entered at real time `entered` and
// returned at `returned`.
void CountSleep(PacingStats& st, Nanos t, Nanos deadline, Nanos entered, Nanos returned,
                bool caughtUp);
void CountPresent(PacingStats& st, Nanos cost);
// The lateness that 99% of the passes kept within (to the 50 us bucket above it).
Nanos PassLatePercentile99(const PacingStats& st);
// One line of text, for standard error.
std::string FormatStats(const PacingStats& st);

}  // namespace gq
