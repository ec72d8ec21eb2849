// Practice sets and starting values in the game: every second number from the chosen tables,
// only the chosen operations, the first numbers still within the range, the same random draws
// as the original's game for the same seed; with nothing set, the original's problems.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "game_fixture.h"

namespace gq::testing {
namespace {

// The events up to the first round of a game started at once from the title.
std::vector<TraceLine> FirstRound(const SyntheticData& data, int seed,
                                  const StartingValues& start) {
  GameRun run(data.path(), TicksForSeed(seed));
  run.SetStartingValues(start);
  run.KeyAt(800, "a");
  run.SetTimeLimit(801);
  run.Run();
  return run.events();
}

// The draws a problem is made of that a practice set keeps: the first number of a product or
// the quotient of a division (one draw), and the lane of the wanted answer.
struct Draws {
  std::vector<int> a;
  int wantedLane = 0;
  bool operator==(const Draws&) const = default;
};

Draws DrawsOf(const std::vector<TraceLine>& events) {
  Draws d;
  for (const TraceLine& p : EventsNamed(events, "problem")) {
    d.a.push_back(p.Str("op") == "x" ? p.Int("first") : p.Int("answer"));
  }
  for (const TraceLine& w : EventsNamed(events, "wanted")) d.wantedLane = w.Int("lane");
  return d;
}

struct PracticeCase {
  const char* name;
  int range;
  uint16_t tables;  // bits 1..9
  PracticeOps ops;
};

uint16_t Tables(std::initializer_list<int> tables) {
  uint16_t bits = 0;
  for (int t : tables) bits = static_cast<uint16_t>(bits | (1u << t));
  return bits;
}

class PracticeSetTest : public ::testing::TestWithParam<PracticeCase> {};

TEST_P(PracticeSetTest, EverySecondNumberFromTheTablesOnlyTheChosenOperationsSameDraws) {
  const PracticeCase c = GetParam();
  SyntheticData data;
  StartingValues start;
  start.settings.problemRange = static_cast<int16_t>(c.range);
  start.practice = {c.tables, c.ops};
  StartingValues original;
  original.settings.problemRange = static_cast<int16_t>(c.range);

  std::set<int> seconds, firsts;
  std::set<std::string> ops;
  for (int seed = 0; seed <= 765; seed += 2) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    const std::vector<TraceLine> events = FirstRound(data, seed, start);
    const std::vector<TraceLine> problems = EventsNamed(events, "problem");
    ASSERT_EQ(problems.size(), 3u) << Describe(events);
    for (const TraceLine& p : problems) {
      const int first = p.Int("first"), second = p.Int("second"), answer = p.Int("answer");
      ops.insert(p.Str("op"));
      seconds.insert(second);
      if (c.tables != 0) {
        EXPECT_NE(c.tables & (1u << second), 0u) << "second number " << second;
      }
      if (p.Str("op") == "x") {
        EXPECT_NE(c.ops, PracticeOps::Divide);
        EXPECT_EQ(answer, first * second);
        firsts.insert(first);
      } else {
        EXPECT_NE(c.ops, PracticeOps::Multiply);
        EXPECT_GE(second, 1);
        EXPECT_EQ(first, answer * second);
        firsts.insert(answer);
      }
      EXPECT_EQ(p.Int("kind") >= 4, first > 9) << "kind " << p.Int("kind") << " for " << first;
    }
    EXPECT_EQ(DrawsOf(events), DrawsOf(FirstRound(data, seed, original)))
        << "the practice set changed the random draws";
  }
  // The first numbers still span 0..range; the second numbers are every chosen table.
  std::set<int> zeroToRange;
  for (int v = 0; v <= c.range; ++v) zeroToRange.insert(v);
  EXPECT_EQ(firsts, zeroToRange);
  if (c.tables != 0) {
    std::set<int> chosen;
    for (int t = 1; t <= 9; ++t) {
      if (c.tables & (1u << t)) chosen.insert(t);
    }
    EXPECT_EQ(seconds, chosen);
  }
  const std::set<std::string> expectedOps =
      c.ops == PracticeOps::Both       ? std::set<std::string>{"x", "%"}
      : c.ops == PracticeOps::Multiply ? std::set<std::string>{"x"}
                                       : std::set<std::string>{"%"};
  EXPECT_EQ(ops, expectedOps);
}

INSTANTIATE_TEST_SUITE_P(
    Sets, PracticeSetTest,
    ::testing::Values(PracticeCase{"tables_2_5_multiply", 6, Tables({2, 5}), PracticeOps::Multiply},
                      PracticeCase{"tables_3_9_both_range_3", 3, Tables({3, 9}), PracticeOps::Both},
                      PracticeCase{"table_7_divide", 9, Tables({7}), PracticeOps::Divide},
                      PracticeCase{"every_table_both", 9, Tables({1, 2, 3, 4, 5, 6, 7, 8, 9}),
                                   PracticeOps::Both},
                      PracticeCase{"divide_only_range_3", 3, 0, PracticeOps::Divide},
                      PracticeCase{"multiply_only", 9, 0, PracticeOps::Multiply}),
    [](const auto& info) { return std::string(info.param.name); });

// The first problems of the original game for a table of tick counts, as the program dealt them
// before practice sets existed: "op first second kind" for lanes 1..3, and the wanted lane.
struct OriginalDeal {
  uint32_t ticks;
  int range;
  std::array<const char*, 3> problems;
  int wantedLane;
};

class OriginalDealTest : public ::testing::TestWithParam<OriginalDeal> {};

TEST_P(OriginalDealTest, NoSettingsDealTheOriginalsProblems) {
  const OriginalDeal d = GetParam();
  TempDir work;
  // The range as the original set it (in the menu), and as a starting value.
  std::vector<std::pair<std::string, std::string>> ways = {{"", ""}};
  if (d.range != 9) {
    const std::string r = std::to_string(d.range);
    ways = {{"780 key ctrl-p\n785 key 2\n790 key " + r + "\n795 key 5\n", ""},
            {"", "--range " + r}};
  }
  for (const auto& [script, args] : ways) {
    SCOPED_TRACE(args.empty() ? "menu" : args);
    const BinaryRun r =
        RunBinary(work.path(), script + "800 key a\n900 end\n", d.ticks, GORBEL_DATA_DIR, args);
    ASSERT_EQ(r.status, 0) << r.errors;
    const std::vector<TraceLine> events = ParseTrace(r.trace);
    const std::vector<TraceLine> problems = EventsNamed(events, "problem");
    ASSERT_EQ(problems.size(), 3u) << r.trace;
    for (int lane = 0; lane < 3; ++lane) {
      const TraceLine& p = problems[lane];
      EXPECT_EQ(p.Str("op") + " " + p.Str("first") + " " + p.Str("second") + " " + p.Str("kind"),
                d.problems[lane])
          << "lane " << lane + 1;
    }
    EXPECT_EQ(EventsNamed(events, "wanted").at(0).Int("lane"), d.wantedLane);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Seeds, OriginalDealTest,
    ::testing::Values(OriginalDeal{0, 9, {"x 1 5 2", "x 3 8 3", "% 4 1 2"}, 2},
                      OriginalDeal{1, 9, {"x 5 7 3", "% 0 3 2", "x 4 1 2"}, 1},
                      OriginalDeal{77, 9, {"% 28 7 5", "x 5 5 2", "x 2 2 1"}, 3},
                      OriginalDeal{255, 9, {"% 24 3 4", "% 32 8 5", "x 1 9 2"}, 3},
                      OriginalDeal{256, 9, {"% 72 8 4", "x 7 7 1", "% 6 2 2"}, 1},
                      OriginalDeal{4660, 9, {"% 54 6 4", "% 25 5 5", "% 15 3 5"}, 2},
                      OriginalDeal{30000, 9, {"x 7 8 3", "x 1 0 1", "x 3 4 2"}, 1},
                      OriginalDeal{65535, 9, {"x 0 7 2", "% 48 8 5", "x 6 8 1"}, 1},
                      OriginalDeal{1234567, 9, {"% 9 1 1", "% 14 7 4", "% 24 8 5"}, 2},
                      OriginalDeal{0, 3, {"x 0 2 2", "x 1 3 3", "% 1 1 2"}, 2},
                      OriginalDeal{4660, 3, {"% 6 2 1", "% 4 2 2", "% 2 1 2"}, 2},
                      OriginalDeal{100000, 3, {"% 0 3 3", "x 2 3 1", "x 1 0 2"}, 1},
                      OriginalDeal{0, 6, {"x 1 3 2", "x 2 5 3", "% 3 1 2"}, 2},
                      OriginalDeal{65535, 6, {"x 0 4 2", "% 24 6 5", "x 4 5 1"}, 1}));

}  // namespace
}  // namespace gq::testing
