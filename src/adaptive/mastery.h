#pragma once
// When a fact counts as mastered: the one rule, for adaptive practice's top box (and for anything
// else that wants to say a child has a fact for good). A fact is mastered once, since it was last
// missed, it was found at once in at least kMasterySessions separate sessions spanning at least
// kMasterySpanDays days; a mastered fact is asked again after kTopBoxDays to check it.
#include <cstdint>

#include "adaptive/adaptive_numbers.h"

namespace gq::adaptive {

// The sessions in which a fact was found at once since it was last missed.
struct AtOnceRun {
  int sessions = 0;
  int64_t firstDay = 0;  // the day of the first of them
  int64_t lastDay = 0;   // and of the last
};

// How a session went for the fact: found at once at every ask, found but not always at once,
// or missed (not found, or another fact taken for it).
enum class SessionResult { AtOnce, Late, Missed };

// The run after a session of day: one more session found at once, unchanged by a late find,
// started afresh by a miss.
inline AtOnceRun AfterSession(AtOnceRun run, SessionResult result, int64_t day) {
  if (result == SessionResult::Missed) return {};
  if (result == SessionResult::AtOnce) {
    if (run.sessions == 0) run.firstDay = day;
    ++run.sessions;
    run.lastDay = day;
  }
  return run;
}

inline bool IsMastered(const AtOnceRun& run) {
  return run.sessions >= kMasterySessions && run.lastDay - run.firstDay >= kMasterySpanDays;
}

}  // namespace gq::adaptive
