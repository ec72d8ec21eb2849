// The problems of the round set-up over every seed the start-up can give: operands within the
// problem range, divisors never 0, two-digit dividends only on ships of kinds 4 and 5.
#include <gtest/gtest.h>

#include <set>

#include "game_fixture.h"

namespace gq::testing {
namespace {

// Gathered over all seeds of one range, because the three problems of a single run cannot show
// that the whole range is used.
struct Seen {
  std::set<int> factors, divisors, quotients, kinds;
  int twoDigitDividends = 0;
  int count = 0;
};

class ProblemRangeTest : public ::testing::TestWithParam<int> {};

TEST_P(ProblemRangeTest, EveryDealStaysWithinTheRangeAndUsesAllOfIt) {
  const int range = GetParam();
  SyntheticData data;
  Seen seen;
  for (int seed = 0; seed <= 765; ++seed) {
    GameRun run(data.path(), TicksForSeed(seed));
    double start = 800;
    if (range != 9) start = ChangeOptions(run, 800, "2" + std::to_string(range));
    run.KeyAt(start, "a");
    // One millisecond after the key is enough for the set-up to trace its three problems, which
    // keeps the 766 runs short.
    run.SetTimeLimit(start + 1);
    run.Run();
    // Confirms that the ticks led to the intended seed; otherwise some seeds could be tested twice
    // and others not at all.
    ASSERT_EQ(run.First("startup")->Int("seed"), seed);
    const std::vector<TraceLine> problems = run.Events("problem");
    ASSERT_EQ(problems.size(), 3u) << "seed " << seed << "\n" << Describe(run.events());
    for (const TraceLine& p : problems) {
      SCOPED_TRACE("seed " + std::to_string(seed) + " lane " + p.Str("lane"));
      const int first = p.Int("first");
      const int second = p.Int("second");
      const int answer = p.Int("answer");
      const int kind = p.Int("kind");
      ++seen.count;
      seen.kinds.insert(kind);
      if (p.Str("op") == "x") {
        EXPECT_GE(first, 0);
        EXPECT_LE(first, range);
        EXPECT_GE(second, 0);
        EXPECT_LE(second, range);
        EXPECT_EQ(answer, first * second);
        seen.factors.insert(first);
        seen.factors.insert(second);
      } else {
        // The trace writes a division as "%". The dividend must equal answer times divisor, so
        // nothing is left over.
        ASSERT_EQ(p.Str("op"), "%");
        EXPECT_GE(second, 1);
        EXPECT_LE(second, range);
        EXPECT_GE(answer, 0);
        EXPECT_LE(answer, range);
        EXPECT_EQ(first, answer * second);
        seen.divisors.insert(second);
        seen.quotients.insert(answer);
      }
      // Factors stop at 9, so a first operand above 9 is a dividend and the operator needs no test
      // here.
      if (first > 9) {
        ++seen.twoDigitDividends;
        EXPECT_TRUE(kind == 4 || kind == 5) << kind;
      } else {
        EXPECT_TRUE(kind >= 1 && kind <= 3) << kind;
      }
    }
  }
  // The whole range comes up: every factor 0..P, every divisor 1..P, every quotient 0..P.
  std::set<int> zeroToP, oneToP;
  for (int v = 0; v <= range; ++v) zeroToP.insert(v);
  oneToP = zeroToP;
  oneToP.erase(0);
  EXPECT_EQ(seen.factors, zeroToP);
  EXPECT_EQ(seen.divisors, oneToP);
  EXPECT_EQ(seen.quotients, zeroToP);
  // With range 3 the largest dividend is 3 * 3 = 9, so kinds 4 and 5 cannot come up; range 6
  // already reaches 36.
  if (range == 3) {
    EXPECT_EQ(seen.twoDigitDividends, 0);
    EXPECT_EQ(seen.kinds, (std::set<int>{1, 2, 3}));
  } else {
    EXPECT_GT(seen.twoDigitDividends, 0);
    EXPECT_EQ(seen.kinds, (std::set<int>{1, 2, 3, 4, 5}));
  }
}

INSTANTIATE_TEST_SUITE_P(Ranges, ProblemRangeTest, ::testing::Values(9, 6, 3));

}  // namespace
}  // namespace gq::testing
