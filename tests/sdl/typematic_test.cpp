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
