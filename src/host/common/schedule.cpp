/*
 * Keeps real and emulated time in step through one shared base: moving it forward shifts later
 * deadlines and emulated times by the same amount.
 */
#include "host/common/schedule.h"

#include <algorithm>

namespace gq {

bool CatchUp(Schedule& s, Nanos t, Nanos now) {
  const Nanos late = now - Deadline(s, t);
  if (late <= kMaxBehind) return false;
  s.base += late;
  return true;
}

Nanos EmulatedAt(const Schedule& s, Nanos now, Nanos floor) {
  return std::max(floor, now - s.base);
}

Nanos TimeUntilDue(Schedule& s, Nanos t, Nanos now) {
  CatchUp(s, t, now);
  return std::max<Nanos>(0, Deadline(s, t) - now);
}

}  // namespace gq
