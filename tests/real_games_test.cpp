// Scripts read from a pipe as they grow, and simulated children playing real games of the built
// program through them (bench/real_games).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "game_fixture.h"
#include "host/common/script.h"

#ifdef GORBEL_REAL_GAMES
#include "bench/real_games/fluent_child.h"
#endif

namespace gq::testing {
namespace {

namespace fs = std::filesystem;

// A pipe whose read end a ScriptFile opens by name.
struct Pipe {
  int read = -1, write = -1;
  Pipe() {
    int fds[2];
    EXPECT_EQ(::pipe(fds), 0);
    read = fds[0];
    write = fds[1];
  }
  ~Pipe() {
    if (read >= 0) ::close(read);
    CloseWrite();
  }
  std::string Path() const { return "/proc/self/fd/" + std::to_string(read); }
  void Write(const std::string& text) {
    ASSERT_EQ(::write(write, text.data(), text.size()), static_cast<ssize_t>(text.size()));
  }
  void CloseWrite() {
    if (write >= 0) ::close(write);
    write = -1;
  }
};

// Events come as they are written, never read ahead of the run: the head's lines give the tick
// count and the settings; its end ends the script.
TEST(ScriptPipeTest, ItsEventsAreReadAsTheyAreWritten) {
  Pipe pipe;
  pipe.Write("# ticks 4660\n# settings skill=3\n900 key a\n");
  ScriptFile file(pipe.Path());
  EXPECT_EQ(file.ticks(), 4660u);
  EXPECT_EQ(file.settings().skill, 3);
  std::optional<ScriptEvent> ev = file.Next();
  ASSERT_TRUE(ev);
  EXPECT_EQ(ev->t, 900 * kNanosPerMilli);
  pipe.Write("1000 button up\n# a comment\n1000.5 key i\n");
  ev = file.Next();
  ASSERT_TRUE(ev);
  EXPECT_EQ(ev->kind, ScriptEventKind::ButtonUp);
  ev = file.Next();
  ASSERT_TRUE(ev);
  EXPECT_EQ(ev->argument, "i");
  pipe.CloseWrite();
  EXPECT_FALSE(file.Next());
}

TEST(ScriptPipeTest, ABadLineOrAWriterGoneBeforeAnyEventIsRefused) {
  {
    Pipe pipe;
    pipe.Write("900 key a\n800 key b\n");
    ScriptFile file(pipe.Path());
    ASSERT_TRUE(file.Next());
    try {
      file.Next();
      ADD_FAILURE() << "read";
    } catch (const ScriptError& e) {
      EXPECT_NE(std::string(e.what()).find(":2: time goes backwards"), std::string::npos)
          << e.what();
    }
  }
  Pipe pipe;
  pipe.Write("# ticks 5\n");
  pipe.CloseWrite();
  try {
    ScriptFile file(pipe.Path());
    ADD_FAILURE() << "read";
  } catch (const ScriptError& e) {
    EXPECT_NE(std::string(e.what()).find("is a pipe that ended before its first event"),
              std::string::npos)
        << e.what();
  }
}

// The same script played from a file and from a pipe gives the same run.
TEST(ScriptPipeTest, ARunFromAPipeIsTheRunFromTheFile) {
  TempDir dir;
  const fs::path script = fs::path(GORBEL_SOURCE_DIR) / "tests/golden/combat/script";
  const std::string in = "cd '" + dir.path().string() + "' && ";
  const std::string run = "timeout 20 '" GORBEL_BINARY "' --headless --data '" GORBEL_DATA_DIR "' ";
  ASSERT_EQ(
      std::system((in + run + "--script '" + script.string() + "' --trace file.jsonl").c_str()), 0);
  ASSERT_EQ(std::system((in + "cat '" + script.string() + "' | " + run +
                         "--script /dev/stdin --trace /dev/stdout > pipe.jsonl")
                            .c_str()),
            0);
  const std::string fromFile = ReadFile(dir.path() / "file.jsonl");
  EXPECT_GT(fromFile.size(), 1000u);
  EXPECT_EQ(ReadFile(dir.path() / "pipe.jsonl"), fromFile);
}

#ifdef GORBEL_REAL_GAMES
// A child who knows every fact and reads each ship in 0.05 to 0.3 s, in real games at skill 7
// on two days: the record finds nearly every ask at once and calls every fact it could judge
// known. The rule that took a sliver of a facing at the ask for the first chance found such a
// child at once in little more than half its asks.
TEST(RealGamesTest, TheFluentChildIsFoundAtOnceAndKnown) {
  TempDir dir;
  real_games::FluentPlan plan;
  plan.program = GORBEL_BINARY;
  plan.data = GORBEL_DATA_DIR;
  plan.folder = dir.path().string();
  plan.skill = 7;
  plan.days = 2;
  plan.gamesADay = 1;
  plan.minutes = 2;
  const Result<real_games::FluentResult> r = real_games::MeasureFluentChild(plan);
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ(r->games, 2);
  EXPECT_EQ(r->earlierRuleGames, 0);
  ASSERT_GT(r->asks, 80);
  EXPECT_GE(r->atOnce * 100, 95 * r->asks) << r->atOnce << " of " << r->asks;
  EXPECT_EQ(r->knownFacts, r->judgedFacts);
}

// A child who fires at a wrong ship first and at the right one after: the outcomes it is told
// and the session's counts agree with the record's, which finds no ask at once.
TEST(RealGamesTest, TheOutcomesToldAreWhatTheRecordKeeps) {
  TempDir dir;
  int told[4] = {};
  int retried = 0;
  real_games::Child child;
  child.onAsk = [&retried](const real_games::Ask& a) {
    retried += a.tries > 0;
    for (int l = 1; l <= 3; ++l) {
      const bool right = a.lanes[l] && FactAnswer(*a.lanes[l]) == a.wanted;
      if (right == (a.tries > 0)) return real_games::Choice{l, 100};
    }
    return real_games::Choice{};  // every ship carries the answer: it waits
  };
  child.onOutcome = [&told](const real_games::Outcome& o) { ++told[static_cast<int>(o.kind)]; };
  real_games::SessionPlan plan;
  plan.program = GORBEL_BINARY;
  plan.data = GORBEL_DATA_DIR;
  plan.history = (dir.path() / "history.sqlite").string();
  plan.player = "Wren";
  plan.minutes = 1;
  plan.skill = 5;
  plan.adaptive = true;
  const Result<real_games::SessionResult> r = real_games::PlaySession(plan, child);
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ(r->gamesPlayed, 1);
  ASSERT_GT(r->hits, 5);
  EXPECT_EQ(told[static_cast<int>(real_games::OutcomeKind::Hit)], r->hits);
  EXPECT_EQ(told[static_cast<int>(real_games::OutcomeKind::Miss)], r->misses);
  EXPECT_GE(retried, r->misses);
  const Result<std::vector<StoredGame>> games = real_games::ReadRecord(plan.history, "Wren");
  ASSERT_TRUE(games) << games.error();
  ASSERT_EQ(games->size(), 1u);
  const GameRecord& g = games->front().game;
  EXPECT_EQ(g.hits, r->hits);
  EXPECT_EQ(g.misses, r->misses);
  int firstChance = 0, found = 0;
  for (const auto& [fact, tally] : g.facts) {
    firstChance += tally.firstChance;
    found += tally.found;
  }
  EXPECT_EQ(found, r->hits);
  EXPECT_EQ(firstChance, 0);
}
#endif

}  // namespace
}  // namespace gq::testing
