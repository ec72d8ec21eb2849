#include "host/sdl/typematic.h"

#include <gtest/gtest.h>

#include <vector>

namespace gq {
namespace {

constexpr Nanos kMs = kNanosPerMilli;

std::vector<std::string> TakeAll(Typematic& k, Nanos t) {
  std::vector<std::string> keys;
  for (std::string key = TakeRepeat(k, t); !key.empty(); key = TakeRepeat(k, t)) {
    keys.push_back(key);
  }
  return keys;
}

TEST(TypematicTest, RepeatsAfterTheDelayThenAtTheRate) {
  Typematic k;
  StartRepeat(k, 7, "w", 1000 * kMs);
  EXPECT_TRUE(TakeAll(k, 1500 * kMs - 1).empty());
  EXPECT_EQ(TakeAll(k, 1500 * kMs), std::vector<std::string>{"w"});
  EXPECT_TRUE(TakeAll(k, 1500 * kMs + kTypematicPeriod - 1).empty());
  EXPECT_EQ(TakeAll(k, 1500 * kMs + kTypematicPeriod).size(), 1u);
  // About 10.9 a second.
  EXPECT_NEAR(static_cast<double>(kNanosPerSecond) / kTypematicPeriod, 10.9, 0.01);
}

// Taken as the game loop takes them, once a pass: each repeat comes at the first pass at or after
// its time, so that from one to the next is the period to within a pass, and none drifts.
TEST(TypematicTest, TakenEachPassTheyKeepTheRate) {
  constexpr Nanos kPass = 8 * kMs;
  Typematic k;
  StartRepeat(k, 7, "x", 0);
  std::vector<Nanos> at;
  for (Nanos t = 0; t <= 10 * kNanosPerSecond; t += kPass) {
    for (const std::string& key : TakeAll(k, t)) {
      EXPECT_EQ(key, "x");
      at.push_back(t);
    }
  }
  ASSERT_EQ(at.size(), 104u);  // 1 + (10 s - 500 ms) / the period
  EXPECT_GE(at[0], kTypematicDelay);
  EXPECT_LT(at[0], kTypematicDelay + kPass);
  for (std::size_t i = 1; i < at.size(); ++i) {
    const Nanos due = kTypematicDelay + static_cast<Nanos>(i) * kTypematicPeriod;
    EXPECT_GE(at[i], due) << i;
    EXPECT_LT(at[i], due + kPass) << i;
    EXPECT_GT(at[i] - at[i - 1], kTypematicPeriod - kPass) << i;
    EXPECT_LT(at[i] - at[i - 1], kTypematicPeriod + kPass) << i;
  }
}

TEST(TypematicTest, RepeatsDueWhileTheGameWasBusyAllArrive) {
  Typematic k;
  StartRepeat(k, 7, std::string("\0H", 2), 0);
  EXPECT_EQ(TakeAll(k, 500 * kMs + 3 * kTypematicPeriod),
            std::vector<std::string>(4, std::string("\0H", 2)));
}

TEST(TypematicTest, ReleaseOfThatKeyOrAnotherPressStops) {
  Typematic k;
  StartRepeat(k, 7, "w", 0);
  StopRepeat(k, 8);  // another key up: the repeat goes on
  EXPECT_EQ(TakeAll(k, 600 * kMs).size(), 2u);
  StopRepeat(k, 7);
  EXPECT_TRUE(TakeAll(k, 5000 * kMs).empty());

  StartRepeat(k, 7, "w", 0);
  StopRepeat(k);  // a new key went down
  EXPECT_TRUE(TakeAll(k, 5000 * kMs).empty());
}

TEST(TypematicTest, AfterALongStallTheBacklogIsDropped) {
  Typematic k;
  StartRepeat(k, 7, "w", 0);
  const Nanos t = 60 * kNanosPerSecond;  // the machine slept with the key down
  EXPECT_EQ(TakeAll(k, t).size(), 1u);
  EXPECT_GT(k.next, t);
  EXPECT_LE(k.next, t + kTypematicPeriod);
}

}  // namespace
}  // namespace gq
