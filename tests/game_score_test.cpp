// The score screen: the records folded in after each game and read off the screen, the pause
// that throws keys away, and the ways on to the next game or the menu.
#include <gtest/gtest.h>

#include "game_fixture.h"

namespace gq::testing {
namespace {

using Row = std::array<std::string, 3>;

// The current, low and high fields of a count row.
Row CountsOnRow(const Screen& s, int row) {
  // Each field is five cells wide, starting at columns 13, 21 and 29, so the expected strings
  // carry the leading blanks of a right-aligned count.
  return {TextAt(s, row, 13, 5), TextAt(s, row, 21, 5), TextAt(s, row, 29, 5)};
}

// Each plan string plays one game, an h for a hit, an m for a miss and T to end it. The first game
// therefore counts 5 hits and 3 misses, the second 8 and 1, and the second screen shows whether
// low and high carry over from the first.
TEST(ScoreTest, RecordsFoldInEveryFinishedGame) {
  SyntheticData data;
  GameRun run(data.path(), 21);
  run.KeyAt(800, "a");
  Planner planner(run, {"hhhhhmmmT", "hhhhhhhhmT"});
  std::vector<Screen> shown;
  // The copy is taken at the score event itself, before the pause has run out, which is why the
  // prompt row can be checked as blank below.
  run.On("score", [&](GameRun& r, const TraceLine&) { shown.push_back(r.screen()); });
  run.SetTimeLimit(300000);
  run.Run();

  // This has to be an assertion that stops the test, because shown is indexed straight after it.
  ASSERT_EQ(shown.size(), 2u) << Describe(run.events(), 300);
  for (const TraceLine& end : run.Events("end")) EXPECT_EQ(end.Str("reason"), "key");
  const Screen& first = shown[0];
  EXPECT_EQ(TextAt(first, 2, 15, 10), "GORBEL QEX");
  EXPECT_EQ(TextAt(first, 7, 12, 17), "RECORD YOUR SCORE");
  EXPECT_EQ(TextAt(first, 11, 14, 21), "CURRENT   LOW    HIGH");
  EXPECT_EQ(TextAt(first, 14, 7, 6), "HITS  ");
  EXPECT_EQ(TextAt(first, 16, 7, 6), "MISSES");
  EXPECT_EQ(CountsOnRow(first, 14), (Row{"    5", "    5", "    5"}));
  EXPECT_EQ(CountsOnRow(first, 16), (Row{"    3", "    3", "    3"}));
  EXPECT_EQ(TextAt(first, 21, 1, 40), std::string(40, ' ')) << "no prompt during the pause";

  const Screen& second = shown[1];
  // Hits of 8 raise the high from 5 and leave the low at 5. Misses of 1 lower the low from 3 and
  // leave the high at 3, so both directions of the update are covered.
  EXPECT_EQ(CountsOnRow(second, 14), (Row{"    8", "    5", "    8"}));
  EXPECT_EQ(CountsOnRow(second, 16), (Row{"    1", "    1", "    3"}));
  EXPECT_EQ(second.colors.background, 0);
  EXPECT_EQ(second.colors.palette, 0);
}

// A zero count is printed as the letter O, not the digit. After a first game with no answers both
// lows stand at zero and can sink no further, while the highs still rise to 1 in the two games
// that follow.
TEST(ScoreTest, GameEndedBeforeAnyAnswerSetsBothLowsToZero) {
  SyntheticData data;
  GameRun run(data.path(), 21);
  run.KeyAt(800, "a");
  Planner planner(run, {"T", "hT", "mT"});
  std::vector<Screen> shown;
  run.On("score", [&](GameRun& r, const TraceLine&) { shown.push_back(r.screen()); });
  run.SetTimeLimit(300000);
  run.Run();

  ASSERT_EQ(shown.size(), 3u) << Describe(run.events(), 300);
  EXPECT_EQ(CountsOnRow(shown[0], 14), (Row{"    O", "    O", "    O"}));
  EXPECT_EQ(CountsOnRow(shown[0], 16), (Row{"    O", "    O", "    O"}));
  EXPECT_EQ(CountsOnRow(shown[1], 14), (Row{"    1", "    O", "    1"}));
  EXPECT_EQ(CountsOnRow(shown[1], 16), (Row{"    O", "    O", "    O"}));
  EXPECT_EQ(CountsOnRow(shown[2], 14), (Row{"    O", "    O", "    1"}));
  EXPECT_EQ(CountsOnRow(shown[2], 16), (Row{"    1", "    O", "    1"}));
}

TEST(ScoreTest, PromptAndSquareFollowThePause) {
  SyntheticData data;
  GameRun run(data.path());
  run.KeyAt(800, "a");
  run.KeyAt(804, "T");
  std::optional<Screen> waiting;
  double waitingAt = -1;
  // The callback also runs for waits before the score screen, so it holds back until a score event
  // exists and then keeps the first wait after it.
  run.OnInputWait([&](GameRun& r) {
    if (r.First("score") && !waiting) {
      waiting = r.screen();
      waitingAt = r.NowMs();
    }
  });
  run.Run();
  ASSERT_TRUE(waiting.has_value()) << Describe(run.events());
  // The T typed at 804 takes effect at 808, where the score screen appears, and the wait for a key
  // begins 1000 ms later.
  EXPECT_DOUBLE_EQ(waitingAt, 808 + 1000);
  EXPECT_EQ(TextAt(*waiting, 21, 10, 21), "PRESS ANY KEY TO PLAY");
  // Both corners are included, so the square is 9 by 9 pixels, 81 in all. The next check widens
  // the area by one pixel on each side and must find the same number.
  EXPECT_EQ(SetPixelsIn(*waiting, 39, 160, 47, 168), 81);
  EXPECT_EQ(SetPixelsIn(*waiting, 38, 159, 48, 169), 81) << "nothing around the square";
}

struct PauseKeyCase {
  double afterMs;  // after the score screen appears
  bool starts;
};

class ScorePauseTest : public ::testing::TestWithParam<PauseKeyCase> {};

TEST_P(ScorePauseTest, KeysDuringThePauseAreThrownAway) {
  const PauseKeyCase c = GetParam();
  SyntheticData data;
  GameRun run(data.path());
  run.KeyAt(800, "a");
  run.KeyAt(804, "T");  // read by the first pass, at 808
  run.KeyAt(808 + c.afterMs, "space");
  // The limit lies beyond the latest key, 1500 ms after the score screen, so a key that counts has
  // time to start its game.
  run.SetTimeLimit(808 + 3000);
  run.Run();
  const TraceLine* score = run.First("score");
  ASSERT_NE(score, nullptr);
  ASSERT_DOUBLE_EQ(score->t, 808);
  const std::vector<TraceLine> games = run.Events("game");
  // The game started from the title gives one event, and a second appears only if the key was
  // accepted.
  ASSERT_EQ(games.size(), c.starts ? 2u : 1u) << Describe(run.events());
  if (c.starts) {
    EXPECT_DOUBLE_EQ(games[1].t, 808 + c.afterMs);
  }
}

// The times close in on the end of the pause at 1000 ms from both sides: 999 is still dropped,
// 1000.5 already counts.
INSTANTIATE_TEST_SUITE_P(Times, ScorePauseTest,
                         ::testing::Values(PauseKeyCase{0.5, false}, PauseKeyCase{500, false},
                                           PauseKeyCase{999, false}, PauseKeyCase{1000.5, true},
                                           PauseKeyCase{1500, true}));

struct ScoreKeyCase {
  const char* key;
  const char* next;
};

class ScoreKeyTest : public ::testing::TestWithParam<ScoreKeyCase> {};

TEST_P(ScoreKeyTest, CtrlPOpensTheMenuAndAnyOtherKeyStartsTheNextGame) {
  const ScoreKeyCase c = GetParam();
  SyntheticData data;
  GameRun run(data.path());
  run.KeyAt(800, "a");
  run.KeyAt(804, "T");
  run.KeyAt(2000, c.key);
  // Ten milliseconds after the key are enough to see the next screen, and the short limit keeps
  // later screens out of the count of four.
  run.SetTimeLimit(2010);
  run.Run();
  const std::vector<TraceLine> screens = run.Events("screen");
  ASSERT_EQ(screens.size(), 4u) << Describe(run.events());
  EXPECT_EQ(screens[2].Str("name"), "score");
  EXPECT_EQ(screens[3].Str("name"), c.next);
  EXPECT_DOUBLE_EQ(screens[3].t, 2000);
  EXPECT_EQ(run.Events("game").size(), std::string(c.next) == "play" ? 2u : 1u);
}

INSTANTIATE_TEST_SUITE_P(Keys, ScoreKeyTest,
                         ::testing::Values(ScoreKeyCase{"space", "play"},
                                           ScoreKeyCase{"ctrl-c", "play"},
                                           ScoreKeyCase{"f1", "play"}, ScoreKeyCase{"T", "play"},
                                           ScoreKeyCase{"ctrl-p", "menu"}),
                         [](const ::testing::TestParamInfo<ScoreKeyCase>& info) {
                           // GoogleTest does not accept a hyphen in a parameterized test name, so
                           // ctrl-p becomes ctrl_p.
                           std::string name = info.param.key;
                           for (char& ch : name) {
                             if (ch == '-') ch = '_';
                           }
                           return name;
                         });

class ScoreButtonTest : public ::testing::TestWithParam<bool> {};

TEST_P(ScoreButtonTest, HeldButtonStartsTheNextGameAsSoonAsThePromptIsUp) {
  const bool joystick = GetParam();
  SyntheticData data;
  GameRun run(data.path());
  // Changing the options takes time in the joystick run, so every later time is counted from
  // start, not from a fixed 800.
  const double start = joystick ? ChangeOptions(run, 800, "4y") : 800;
  run.KeyAt(start, "a");
  run.KeyAt(start + 4, "T");
  run.ButtonAt(start + 8 + 500, true);  // pressed during the pause and held
  run.SetTimeLimit(start + 3000);
  run.Run();
  const std::vector<TraceLine> games = run.Events("game");
  // Without joystick control the button is ignored and the first game stays the only one.
  if (!joystick) {
    EXPECT_EQ(games.size(), 1u) << Describe(run.events());
    return;
  }
  ASSERT_EQ(games.size(), 2u) << Describe(run.events());
  // A key typed in the pause is lost, but a button still down when the pause ends counts at that
  // moment, 1008 ms after start.
  EXPECT_DOUBLE_EQ(games[1].t, start + 8 + 1000);
}

INSTANTIATE_TEST_SUITE_P(Modes, ScoreButtonTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? "Joystick" : "Keyboard";
                         });

}  // namespace
}  // namespace gq::testing
