#include "host/sdl/pacing.h"

#include <gtest/gtest.h>

#include "platform/time_constants.h"

namespace gq {
namespace {

constexpr Nanos kMs = kNanosPerMilli;

TEST(PacingTest, FallingFarBehindMovesTheScheduleInsteadOfRushing) {
  Schedule s{10'000 * kMs};
  EXPECT_FALSE(CatchUp(s, 1000 * kMs, 11'000 * kMs + kMaxBehind));
  EXPECT_EQ(s.base, 10'000 * kMs);
  EXPECT_TRUE(CatchUp(s, 1000 * kMs, 11'000 * kMs + kMaxBehind + 1));
  EXPECT_EQ(Deadline(s, 1000 * kMs), 11'000 * kMs + kMaxBehind + 1);
}

TEST(PacingTest, TimeUntilDueWaitsOnTimeAndMovesOnFarBehind) {
  Schedule s{10'000 * kMs};
  EXPECT_EQ(TimeUntilDue(s, 1000 * kMs, 10'900 * kMs), 100 * kMs);
  EXPECT_EQ(TimeUntilDue(s, 1000 * kMs, 11'000 * kMs + kMaxBehind), 0);  // late, within reach
  EXPECT_EQ(s.base, 10'000 * kMs);
  EXPECT_EQ(TimeUntilDue(s, 1000 * kMs, 12'000 * kMs), 0);
  EXPECT_EQ(s.base, 11'000 * kMs);  // t is due now
  EXPECT_EQ(TimeUntilDue(s, 1008 * kMs, 12'000 * kMs), 8 * kMs);
}

TEST(PacingTest, EmulatedTimeNeverRunsBackwards) {
  Schedule s{1000 * kMs};
  EXPECT_EQ(EmulatedAt(s, 1500 * kMs, 0), 500 * kMs);
  EXPECT_EQ(EmulatedAt(s, 1500 * kMs, 700 * kMs), 700 * kMs);
}

TEST(PacingTest, StatsMeasurePassPeriodsAndLateness) {
  PacingStats st;
  Nanos real = 0;
  // Ten passes on time, one 3 ms late, and a tone wait (not a pass) in between.
  for (int i = 1; i <= 10; ++i) {
    real = i * kPassDuration;
    CountSleep(st, i * kPassDuration, real, real, real, false);
  }
  CountSleep(st, 10 * kPassDuration + kMs, 10 * kPassDuration + kMs, real, 10 * kPassDuration + kMs,
             false);
  CountSleep(st, 11 * kPassDuration + kMs, 11 * kPassDuration + kMs, real,
             11 * kPassDuration + 4 * kMs, false);
  EXPECT_EQ(st.sleeps, 12);
  EXPECT_EQ(st.passes, 10);  // nine between the first ten, one after the tone wait
  EXPECT_EQ(st.maxLate, 3 * kMs);
  EXPECT_EQ(st.maxPassLate, 3 * kMs);
  EXPECT_EQ(st.lateOver2ms, 1);
  EXPECT_EQ(st.lateOnEntry, 0);
  EXPECT_EQ(st.passTime, 9 * kPassDuration + 11 * kMs);
  // A sleep that caught up with a stalled schedule is no lateness.
  CountSleep(st, 12 * kPassDuration, 0, kNanosPerSecond, kNanosPerSecond, true);
  EXPECT_EQ(st.rebases, 1);
  EXPECT_EQ(st.maxLate, 3 * kMs);
  EXPECT_NE(FormatStats(st).find(
                "10 passes (mean period 8.300 ms, max late 3.000 ms, p99 late 3.050 ms)"),
            std::string::npos)
      << FormatStats(st);
}

TEST(PacingTest, PreciseSleepDoesNotWakeEarly) {
  for (int i = 0; i < 5; ++i) {
    const Nanos target = RealNow() + 2 * kMs;
    SleepPreciselyUntil(target);
    EXPECT_GE(RealNow(), target);
  }
  SleepPreciselyUntil(RealNow() - kMs);  // a time already past returns at once
}

}  // namespace
}  // namespace gq
