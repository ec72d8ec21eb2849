// Start-up: the seed from the tick counter, the first deal that follows from it, and the order
// in which the game files are needed.
#include <gtest/gtest.h>

#include <cmath>

#include "game_fixture.h"
#include "platform/sound_input.h"

namespace gq::testing {
namespace {

struct Problem {
  std::string op;
  int first = 0, second = 0, answer = 0, kind = 0;
};

struct Deal {
  std::array<Problem, 4> lanes;  // 1..3
  int wantedLane = 0;
};

// The round set-up's random draws from a fresh generator: four per lane, then the wanted lane.
Deal FirstDeal(int16_t seed, int range) {
  Pc pc;
  SeedRandom(pc, seed);
  auto below = [&](int n) {
    return static_cast<int>(std::floor(RandomUnit(pc) * static_cast<float>(n)));
  };
  Deal d;
  for (int lane = 1; lane <= 3; ++lane) {
    Problem& p = d.lanes[lane];
    const bool divide = below(2) == 1;
    const int a = below(range + 1);
    const int b = divide ? below(range) + 1 : below(range + 1);
    p.op = divide ? "%" : "x";
    p.first = divide ? a * b : a;
    p.second = b;
    p.answer = divide ? a : a * b;
    p.kind = p.first > 9 ? below(2) + 4 : below(3) + 1;
  }
  d.wantedLane = below(3) + 1;
  return d;
}

struct SeedCase {
  uint32_t ticks;
  int seed;
};

class StartupSeedTest : public ::testing::TestWithParam<SeedCase> {};

TEST_P(StartupSeedTest, SeedAndFirstDealFollowFromTheTickCount) {
  const SeedCase c = GetParam();
  SyntheticData data;
  GameRun run(data.path(), c.ticks);
  run.KeyAt(800, "a");
  run.SetTimeLimit(850);
  run.Run();

  const TraceLine* startup = run.First("startup");
  ASSERT_NE(startup, nullptr);
  EXPECT_EQ(startup->Int("seed"), c.seed);

  const Deal d = FirstDeal(static_cast<int16_t>(c.seed), 9);
  const std::vector<TraceLine> problems = run.Events("problem");
  ASSERT_EQ(problems.size(), 3u) << Describe(run.events());
  for (int lane = 1; lane <= 3; ++lane) {
    const TraceLine& e = problems[lane - 1];
    const Problem& p = d.lanes[lane];
    SCOPED_TRACE("lane " + std::to_string(lane));
    EXPECT_EQ(e.Int("lane"), lane);
    EXPECT_EQ(e.Str("op"), p.op);
    EXPECT_EQ(e.Int("first"), p.first);
    EXPECT_EQ(e.Int("second"), p.second);
    EXPECT_EQ(e.Int("answer"), p.answer);
    EXPECT_EQ(e.Int("kind"), p.kind);
  }
  const TraceLine* wanted = run.First("wanted");
  ASSERT_NE(wanted, nullptr);
  EXPECT_EQ(wanted->Int("lane"), d.wantedLane);
  EXPECT_EQ(wanted->Int("value"), d.lanes[d.wantedLane].answer);
}

// The seed is the low byte plus twice the second byte; higher bytes do not count.
INSTANTIATE_TEST_SUITE_P(Ticks, StartupSeedTest,
                         ::testing::Values(SeedCase{0, 0}, SeedCase{4, 4}, SeedCase{258, 4},
                                           SeedCase{0xFFFF, 765}, SeedCase{0x1234, 88},
                                           SeedCase{0x186A0, 428}, SeedCase{0x1800AF, 175}));

struct MissingFileCase {
  const char* name;
  DataSetOptions files;
  const char* message;
  double atMs;  // when the program ends
};

class StartupFilesTest : public ::testing::TestWithParam<MissingFileCase> {};

TEST_P(StartupFilesTest, EndsWithTheErrorOfTheFirstFileItNeeds) {
  const MissingFileCase c = GetParam();
  SyntheticData data(c.files);
  GameRun run(data.path());
  run.KeyAt(800, "a");
  EXPECT_EQ(run.Run(), 1);
  EXPECT_EQ(run.error(), c.message) << Describe(run.events());
  const TraceLine* error = run.First("error");
  ASSERT_NE(error, nullptr);
  EXPECT_DOUBLE_EQ(error->t, c.atMs);
  EXPECT_EQ(run.First("screen"), nullptr) << "no screen is reached";
  // The message stands on the graphics screen, on the row after the cursor's.
  EXPECT_EQ(TextAt(run.screen(), 2, 1, static_cast<int>(std::string(c.message).size())), c.message);
}

DataSetOptions Files(int blocks, bool loading1, bool loading2) {
  DataSetOptions o;
  o.blocks = blocks;
  o.loading1 = loading1;
  o.loading2 = loading2;
  return o;
}

// Fifteen blocks are all that is read before the second picture is needed, so its absence
// shows before the missing sixteenth block; the first picture is needed before IMAGES.DAT
// is opened at all.
INSTANTIATE_TEST_SUITE_P(
    Order, StartupFilesTest,
    ::testing::Values(MissingFileCase{"NoSecondPictureAfterFifteenBlocks", Files(15, true, false),
                                      "File not found", 350},
                      MissingFileCase{"SecondPictureThenTooFewBlocks", Files(15, true, true),
                                      "Input past end", 350},
                      MissingFileCase{"FourteenBlocksBeforeTheSecondPicture",
                                      Files(14, true, false), "Input past end", 0},
                      MissingFileCase{"NoFirstPictureBeforeEmptySpriteData", Files(0, false, true),
                                      "File not found", 0},
                      MissingFileCase{"FirstPictureThenEmptySpriteData", Files(0, true, true),
                                      "Input past end", 0}),
    [](const ::testing::TestParamInfo<MissingFileCase>& info) { return info.param.name; });

TEST(StartupTest, LoadingPicturesThenTitleWithBrightBackground) {
  SyntheticData data;
  GameRun run(data.path());
  std::vector<std::pair<double, Screen>> seen;
  run.OnInputWait([&](GameRun& r) { seen.emplace_back(r.NowMs(), r.screen()); });
  run.Run();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_DOUBLE_EQ(seen[0].first, kTitleShownMs);
  const Screen& title = seen[0].second;
  EXPECT_EQ(std::string(title.bytes.begin(), title.bytes.end()), SyntheticPicture(3));
  EXPECT_EQ(title.colors.background, 15);
  EXPECT_EQ(title.colors.palette, 0);
}

}  // namespace
}  // namespace gq::testing
