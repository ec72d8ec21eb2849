// The program binary in headless mode: the same script gives the same run, --ticks fixes the
// seed, the exit status tells a quit from a run-time error. And a whole two-minute game, on the
// game's own files as well as on the synthetic ones.
#include <gtest/gtest.h>

#include "game_fixture.h"
#include "resources/resource_files.h"

namespace gq::testing {
namespace {

const std::filesystem::path kDataDir = GORBEL_DATA_DIR;
const std::filesystem::path kScripts = std::filesystem::path(GORBEL_SOURCE_DIR) / "tests/scripts";

bool HaveGameFiles() {
  for (const char* name : {"GORBEL1.SCR", "GORBEL2.SCR", "GORBEL3.SCR", "IMAGES.DAT"}) {
    if (!std::filesystem::exists(kDataDir / name)) return false;
  }
  return true;
}

class GameFilesTest : public ::testing::TestWithParam<bool> {
 protected:
  // The game's own files, or the synthetic ones.
  std::filesystem::path DataDir() {
    if (!GetParam()) return synthetic_.path();
    if (!HaveGameFiles()) return {};
    return kDataDir;
  }
  SyntheticData synthetic_;
};

TEST_P(GameFilesTest, SameScriptGivesTheSameTraceAndDumps) {
  const std::filesystem::path data = DataDir();
  if (data.empty()) GTEST_SKIP() << "no game files in " << kDataDir;
  const std::string script = ReadFile(kScripts / "shots_and_dumps.txt");
  ASSERT_FALSE(script.empty());
  TempDir first, second;
  const BinaryRun a = RunBinary(first.path(), script, 4321, data);
  const BinaryRun b = RunBinary(second.path(), script, 4321, data);
  EXPECT_EQ(a.status, 0) << a.errors;
  EXPECT_EQ(b.status, 0) << b.errors;
  EXPECT_EQ(a.trace, b.trace);

  const std::vector<TraceLine> events = ParseTrace(a.trace);
  EXPECT_GE(EventsNamed(events, "fire").size(), 3u) << Describe(events);
  EXPECT_EQ(EventsNamed(events, "score").size(), 1u);
  EXPECT_EQ(EventsNamed(events, "quit").size(), 1u);

  std::vector<std::string> dumps;
  for (const char* name : {"play1.scr", "play2.scr", "score.scr", "play3.scr"}) {
    SCOPED_TRACE(name);
    const std::string dump = ReadFile(first.path() / name);
    ASSERT_EQ(dump.size(), 7u + kFrameBufferSize);
    EXPECT_EQ(dump, ReadFile(second.path() / name));
    // A dump is a picture file the game itself can load.
    Screen s;
    LoadScreenImageBytes(s, dump);
    EXPECT_EQ(std::string(s.bytes.begin(), s.bytes.end()), dump.substr(7));
    dumps.push_back(dump);
  }
  EXPECT_NE(dumps[0], dumps[1]);
  EXPECT_NE(dumps[1], dumps[2]);
  EXPECT_EQ(ReadFile(first.path() / "play1.png"), ReadFile(second.path() / "play1.png"));
  EXPECT_FALSE(ReadFile(first.path() / "play1.png").empty());
}

TEST_P(GameFilesTest, TwoMinuteGameEndsByTimeAtTwoMinutesOfTheClock) {
  const std::filesystem::path data = DataDir();
  if (data.empty()) GTEST_SKIP() << "no game files in " << kDataDir;
  GameRun run(data, 5);
  run.KeyAt(800, "a");
  // Hits keep the ships from the buildings for the whole game.
  Planner planner(run, {std::string(1000, 'h')});
  run.SetTimeLimit(200000);
  run.Run();
  const TraceLine* end = run.First("end");
  ASSERT_NE(end, nullptr) << Describe(run.events());
  EXPECT_EQ(end->Str("reason"), "time");
  EXPECT_TRUE(run.Events("attack").empty());
  EXPECT_GT(planner.watch().hits, 20);
  // The clock reads 00:02:00 from 119.5 s on; the end comes at the first pass after that
  // (a shot or an advance under way is finished first).
  const double elapsed = end->t - run.First("game")->t;
  EXPECT_GE(elapsed, 119500);
  EXPECT_LT(elapsed, 119500 + 2000);
  EXPECT_NE(run.First("score"), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Files, GameFilesTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? "GameFiles" : "SyntheticFiles";
                         });

TEST(BinaryTest, TicksOptionFixesTheSeedAndCtrlCEndsWithStatusZero) {
  SyntheticData data;
  for (const auto& [ticks, seed] : {std::pair{258u, 4}, std::pair{0xFFFFu, 765}}) {
    TempDir work;
    const BinaryRun r = RunBinary(work.path(), "800 key a\n1000 key ctrl-c\n", ticks, data.path());
    EXPECT_EQ(r.status, 0) << r.errors;
    const std::vector<TraceLine> events = ParseTrace(r.trace);
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events[0].ev, "startup");
    EXPECT_EQ(events[0].Int("seed"), seed);
    EXPECT_EQ(EventsNamed(events, "quit").size(), 1u);
    EXPECT_EQ(events.back().ev, "exit");
    EXPECT_EQ(events.back().Int("status"), 0);
  }
}

TEST(BinaryTest, RunTimeErrorEndsWithStatusOneAndTheMessage) {
  DataSetOptions files;
  files.loading2 = false;
  SyntheticData data(files);
  TempDir work;
  const BinaryRun r = RunBinary(work.path(), "800 key a\n", 0, data.path());
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.errors.find("File not found"), std::string::npos) << r.errors;
  const std::vector<TraceLine> events = ParseTrace(r.trace);
  ASSERT_GE(events.size(), 2u);
  EXPECT_EQ(events[events.size() - 2].ev, "error");
  EXPECT_EQ(events[events.size() - 2].Str("message"), "File not found");
  EXPECT_EQ(events.back().Int("status"), 1);
}

}  // namespace
}  // namespace gq::testing
