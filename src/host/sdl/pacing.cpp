/*
 * Reads the steady clock, sleeps to an absolute time on it, and gathers figures on sleeps and
 * presents. RealNow and SleepPreciselyUntil count from the same epoch, so a time made from the
 * first can be handed to the second. CountSleep and CountPresent add to a PacingStats the caller
 * owns, without locking; FormatStats works out the means and the percentile from it.
 */
#include "host/sdl/pacing.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <thread>

#include "platform/time_constants.h"

#if defined(__linux__)
#include <time.h>
#endif

namespace gq {

Nanos RealNow() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

void SleepPreciselyUntil(Nanos when) {
#if defined(__linux__)
  // steady_clock is CLOCK_MONOTONIC here; an absolute sleep does not drift when interrupted.
  timespec ts{static_cast<time_t>(when / kNanosPerSecond),
              static_cast<long>(when % kNanosPerSecond)};
  // The error comes back as the return value, not in errno. As ts is absolute, the same value
  // serves again after a signal.
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) == EINTR) {
  }
#else
  std::this_thread::sleep_until(
      std::chrono::steady_clock::time_point(std::chrono::nanoseconds(when)));
#endif
}

namespace {
constexpr Nanos kLateBucket = 50'000;
}  // namespace

void CountSleep(PacingStats& st, Nanos t, Nanos deadline, Nanos entered, Nanos returned,
                bool caughtUp) {
  // Both ends are return times, so the span reported leaves out the first sleep itself.
  if (st.sleeps == 0) st.first = returned;
  ++st.sleeps;
  st.last = returned;
  const Nanos late = std::max<Nanos>(0, returned - deadline);
  if (caughtUp) {
    ++st.rebases;
  } else {
    st.maxLate = std::max(st.maxLate, late);
    if (late > 2 * kNanosPerMilli) {
      ++st.lateOver2ms;
      // With a 10 ms deadline, entering at 13 ms counts here too; entering at 9 ms and returning
      // at 13 ms counts only as over 2 ms.
      if (entered - deadline > 2 * kNanosPerMilli) ++st.lateOnEntry;
    }
  }
  // prevTarget is -1 before the first sleep, so that one is no pass. A sleep that caught up is
  // none either, but still becomes the previous one for the next.
  if (!caughtUp && st.prevTarget >= 0 && t - st.prevTarget == kPassDuration) {
    ++st.passes;
    st.passTime += returned - st.prevReturn;
    st.maxPassLate = std::max(st.maxPassLate, late);
    // 120 us late falls in bucket 2; 20 ms and more is held at bucket 400.
    const auto bucket = std::min<Nanos>(late / kLateBucket, st.passLateBuckets.size() - 1);
    ++st.passLateBuckets[static_cast<std::size_t>(bucket)];
  }
  st.prevTarget = t;
  st.prevReturn = returned;
}

Nanos PassLatePercentile99(const PacingStats& st) {
  if (st.passes == 0) return 0;
  // 250 passes leave out 2 and keep 248; below 100 passes none is left out.
  const int64_t keep = st.passes - st.passes / 100;  // passes within the percentile
  int64_t seen = 0;
  for (std::size_t i = 0; i < st.passLateBuckets.size(); ++i) {
    seen += st.passLateBuckets[i];
    if (seen >= keep) return static_cast<Nanos>(i + 1) * kLateBucket;
  }
  return st.maxPassLate;
}

void CountPresent(PacingStats& st, Nanos cost) {
  ++st.presents;
  st.presentTime += cost;
  st.maxPresent = std::max(st.maxPresent, cost);
}

std::string FormatStats(const PacingStats& st) {
  auto ms = [](Nanos n) { return static_cast<double>(n) / kNanosPerMilli; };
  const double span = static_cast<double>(st.last - st.first) / kNanosPerSecond;
  char text[512];
  std::snprintf(text, sizeof text,
                "host stats: %.1f s, %lld sleeps (max late %.3f ms, %lld over 2 ms of which %lld "
                "on entry, %lld caught up), %lld passes (mean period %.3f ms, max late %.3f ms, "
                "p99 late %.3f ms), "
                "%lld presents (mean "
                "%.3f ms, max %.3f ms)",
                span, static_cast<long long>(st.sleeps), ms(st.maxLate),
                static_cast<long long>(st.lateOver2ms), static_cast<long long>(st.lateOnEntry),
                static_cast<long long>(st.rebases), static_cast<long long>(st.passes),
                st.passes > 0 ? ms(st.passTime) / static_cast<double>(st.passes) : 0.0,
                ms(st.maxPassLate), ms(PassLatePercentile99(st)),
                static_cast<long long>(st.presents),
                st.presents > 0 ? ms(st.presentTime) / static_cast<double>(st.presents) : 0.0,
                ms(st.maxPresent));
  return text;
}

}  // namespace gq
