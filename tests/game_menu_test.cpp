// The options menu: what it shows, which keys each option takes and refuses, and the settings
// it hands to the next game.
#include <gtest/gtest.h>

#include "game_fixture.h"

namespace gq::testing {
namespace {

// A row of 40 text cells with the given texts at their columns.
std::string RowOf(std::initializer_list<std::pair<int, std::string>> texts) {
  std::string row(40, ' ');
  // Columns count from 1 as in TextAt, so column 33 is index 32 of the string. Each text replaces
  // as many blanks as it is long, which keeps the row at 40 characters as long as the text ends by
  // column 40.
  for (const auto& [column, text] : texts) row.replace(column - 1, text.size(), text);
  return row;
}

// Compares whole 40-cell rows, so stray characters beside the expected text fail too; TextCell
// turns anything that is not a plain glyph into '?', so a marker left over a value also fails.
void ExpectMenu(const Screen& s, const std::string& skill, const std::string& range,
                const std::string& runTime, const std::string& joystick) {
  EXPECT_EQ(TextAt(s, 2, 1, 40), RowOf({{16, "GORBEL QEX"}}));
  EXPECT_EQ(TextAt(s, 5, 1, 40), RowOf({{11, "GAME CONTROL OPTIONS"}}));
  EXPECT_EQ(TextAt(s, 8, 1, 40), RowOf({{6, "1.  SKILL LEVEL 1..9"}, {33, skill}}));
  EXPECT_EQ(TextAt(s, 10, 1, 40), RowOf({{6, "2.  PROBLEM RANGE 3,6,9"}, {33, range}}));
  EXPECT_EQ(TextAt(s, 12, 1, 40), RowOf({{6, "3.  RUN TIME (MIN) 1..5"}, {33, runTime}}));
  EXPECT_EQ(TextAt(s, 14, 1, 40), RowOf({{6, "4.  JOYSTICK CONTROL"}, {33, joystick}}));
  EXPECT_EQ(TextAt(s, 16, 1, 40), RowOf({{6, "5.  EXIT GAME CONTROL"}}));
  // The two prompt rows are read only from their text onwards: the option square covers x 39..47
  // and y 160..168, which reaches into cells 5 and 6 of rows 21 and 22, and those would read as
  // '?'.
  EXPECT_EQ(TextAt(s, 21, 10, 22), "PRESS NUMBER OF OPTION");
  EXPECT_EQ(TextAt(s, 22, 12, 18), "YOU WISH TO CHANGE");
  // The square is 9 by 9 pixels, so 81 means that it is completely filled.
  EXPECT_EQ(SetPixelsIn(s, 39, 160, 47, 168), 81) << "the option square";
  EXPECT_EQ(s.colors.background, 0);
  EXPECT_EQ(s.colors.palette, 0);
}

// The screen at each input wait of a menu visit, by visit.
struct MenuScreens {
  // The handlers keep a pointer to this object, so it must stay in place until the run is over. It
  // also takes the run's single input-wait callback; a later OnInputWait on the same run would
  // replace it and stop the recording.
  explicit MenuScreens(GameRun& run) {
    run.On("screen", [this](GameRun&, const TraceLine& e) {
      inMenu = e.Str("name") == "menu";
      // Events reach the handlers before the input-wait callback is called, so the new visit
      // exists by the time its first screen is stored.
      if (inMenu) visits.emplace_back();
    });
    run.OnInputWait([this](GameRun& r) {
      if (inMenu) visits.back().push_back({r.NowMs(), r.screen()});
    });
  }
  bool inMenu = false;
  std::vector<std::vector<std::pair<double, Screen>>> visits;
};

TEST(MenuTest, ShowsTheStartValuesAndThenTheValuesAsLastSet) {
  SyntheticData data;
  GameRun run(data.path());
  MenuScreens menus(run);
  // Read in pairs: option 1 to 3, option 2 to 6, option 3 to 5, option 4 to y. The first visit's
  // opening screen is taken before any of these keys arrives and so still shows the start values.
  const double back = ChangeOptions(run, 800, "1326354y");
  run.KeyAt(back, "ctrl-p");
  run.Run();
  ASSERT_EQ(menus.visits.size(), 2u) << Describe(run.events());
  {
    SCOPED_TRACE("first visit");
    ExpectMenu(menus.visits[0].front().second, "7", "9", "2", "N");
  }
  {
    SCOPED_TRACE("second visit");
    ExpectMenu(menus.visits[1].front().second, "3", "6", "5", "Y");
  }
}

TEST(MenuTest, OptionPromptIgnoresEveryKeyButOneToFive) {
  SyntheticData data;
  GameRun run(data.path());
  MenuScreens menus(run);
  run.KeyAt(800, "ctrl-p");
  // Fourteen keys, 20 ms apart from 820 to 1080 ms, all handled well before the 5 at 2000 ms.
  run.KeysAt(820, {"0", "6", "7", "8", "9", "a", "Y", "ctrl-c", "ctrl-p", "f1", "enter", "space",
                   "left", "esc"});
  run.KeyAt(2000, "5");
  run.Run();
  EXPECT_EQ(run.First("setting"), nullptr);
  const std::vector<TraceLine> screens = run.Events("screen");
  ASSERT_EQ(screens.size(), 3u) << Describe(run.events());
  EXPECT_EQ(screens[2].Str("name"), "title");
  // The exact time proves that the 5 closed the menu and none of the earlier keys did.
  EXPECT_DOUBLE_EQ(screens[2].t, 2000);
  ASSERT_EQ(menus.visits.size(), 1u);
  // One wait before the first key and at least one after each of the fourteen refused keys.
  ASSERT_GE(menus.visits[0].size(), 15u);
  for (const auto& [ms, screen] : menus.visits[0]) {
    SCOPED_TRACE(ms);
    ExpectMenu(screen, "7", "9", "2", "N");
  }
}

struct OptionCase {
  // Becomes the suffix of the test's name, so it must be unique and, as GoogleTest requires, free
  // of spaces and punctuation.
  const char* name;
  char option;
  // The text row of the value and the marker's top pixel line, which is one above that row: (row -
  // 1) * 8 - 1, so row 8 gives 55.
  int row, markerY;
  std::vector<std::string> refused;
  std::string accepted;             // typed in turn, each after choosing the option again
  std::vector<std::string> values;  // the stored values, as the trace gives them
  std::string printed;
};

class OptionTest : public ::testing::TestWithParam<OptionCase> {};

TEST_P(OptionTest, OptionTakesItsKeysAndRefusesTheOthers) {
  const OptionCase& c = GetParam();
  SyntheticData data;
  GameRun run(data.path());
  MenuScreens menus(run);
  std::vector<std::string> keys = {"ctrl-p"};
  for (std::size_t i = 0; i < c.accepted.size(); ++i) {
    keys.emplace_back(1, c.option);
    // Refused keys go in only once, straight after the first choice of the option. For the problem
    // range the keys run ctrl-p, 2, the eight refused ones, 3, 2, 9, 2, 6, 2, 9, 5. The checks on
    // the recorded waits below depend on this order.
    if (i == 0) keys.insert(keys.end(), c.refused.begin(), c.refused.end());
    keys.emplace_back(1, c.accepted[i]);
  }
  keys.emplace_back("5");
  run.KeysAt(800, keys);
  std::vector<char> shownAfter;
  // The handler runs at the game's first wait after the event, when the new value is already
  // printed and the square is back.
  run.On("setting", [&](GameRun& r, const TraceLine&) {
    shownAfter.push_back(TextCell(r.screen(), c.row, 33));
    EXPECT_EQ(SetPixelsIn(r.screen(), 39, 160, 47, 168), 81) << "back at the option prompt";
  });
  run.Run();

  const std::vector<TraceLine> settings = run.Events("setting");
  // A refused key that was stored after all would add a setting event and break this count.
  ASSERT_EQ(settings.size(), c.values.size()) << Describe(run.events());
  for (std::size_t i = 0; i < settings.size(); ++i) {
    EXPECT_EQ(settings[i].Str("value"), c.values[i]) << i;
  }
  EXPECT_EQ(std::string(shownAfter.begin(), shownAfter.end()), c.printed);

  // While the option waits for its value the marker inverts the value's cell and a one-pixel
  // border above and to its left, the square is gone, and refused keys change nothing.
  ASSERT_EQ(menus.visits.size(), 1u);
  const auto& waits = menus.visits[0];
  // Wait 0 is the option prompt, wait 1 follows the choice of the option, and one more follows
  // each refused key.
  ASSERT_GE(waits.size(), 2 + c.refused.size());
  const Screen& prompt = waits[0].second;
  const Screen& marked = waits[1].second;
  EXPECT_EQ(SetPixelsIn(marked, 39, 160, 47, 168), 0);
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      // Column 33 covers x 256..263, so the marker with its border starts at 255 and is 9 by 9
      // pixels.
      const bool inMarker = x >= 255 && x <= 263 && y >= c.markerY && y <= c.markerY + 8;
      const bool inSquare = x >= 39 && x <= 47 && y >= 160 && y <= 168;
      // XOR with 3 swaps colours 0 and 3, turning the glyph into colour 0 on a block of 3.
      const int expected = inMarker   ? 3 ^ GetPixel(prompt, x, y)
                           : inSquare ? 0
                                      : GetPixel(prompt, x, y);
      ASSERT_EQ(GetPixel(marked, x, y), expected) << "(" << x << "," << y << ")";
    }
  }
  for (std::size_t i = 2; i < 2 + c.refused.size(); ++i) {
    EXPECT_TRUE(SameRect(waits[i].second, marked, 0, 0, 319, 199)) << "after " << c.refused[i - 2];
  }
}

INSTANTIATE_TEST_SUITE_P(Options, OptionTest,
                         ::testing::Values(OptionCase{"SkillLevel",
                                                      '1',
                                                      8,
                                                      55,
                                                      {"0", "a", "ctrl-c", "f1", "space"},
                                                      "123456789",
                                                      {"1", "2", "3", "4", "5", "6", "7", "8", "9"},
                                                      "123456789"},
                                           OptionCase{"ProblemRange",
                                                      '2',
                                                      10,
                                                      71,
                                                      {"1", "2", "4", "5", "7", "8", "0", "x"},
                                                      "3969",
                                                      {"3", "9", "6", "9"},
                                                      "3969"},
                                           OptionCase{"RunTime",
                                                      '3',
                                                      12,
                                                      87,
                                                      {"6", "7", "8", "9", "0", "left"},
                                                      "12345",
                                                      {"1", "2", "3", "4", "5"},
                                                      "12345"},
                                           OptionCase{"Joystick",
                                                      '4',
                                                      14,
                                                      103,
                                                      {"a", "1", "j", "enter", "ctrl-p", "esc"},
                                                      "ynYN",
                                                      {"true", "false", "true", "false"},
                                                      "YNYN"}),
                         [](const ::testing::TestParamInfo<OptionCase>& info) {
                           return info.param.name;
                         });

class RunTimeOptionTest : public ::testing::TestWithParam<int> {};

TEST_P(RunTimeOptionTest, NextGameEndsAtTheChosenMinute) {
  const int minutes = GetParam();
  SyntheticData data;
  GameRun run(data.path());
  const double back = ChangeOptions(run, 800, "3" + std::to_string(minutes));
  run.KeyAt(back, "a");
  // Stopping 10 ms after the key is enough, because the end minute is read from the event that
  // starts the game and no full game has to be played.
  run.SetTimeLimit(back + 10);
  run.Run();
  const TraceLine* game = run.First("game");
  ASSERT_NE(game, nullptr) << Describe(run.events());
  EXPECT_EQ(game->Int("endMinute"), minutes);
  EXPECT_EQ(game->Int("startSecond"), 0);
}

INSTANTIATE_TEST_SUITE_P(Minutes, RunTimeOptionTest, ::testing::Values(1, 3, 5));

TEST(MenuTest, JoystickControlMakesTheButtonStartAGameAtTheTitle) {
  SyntheticData data;
  GameRun run(data.path());
  const double back = ChangeOptions(run, 800, "4y");
  // The press lasts only 2 ms, and the game must start at the press itself, not at the release.
  run.ButtonAt(back + 100, true);
  run.ButtonAt(back + 102, false);
  run.SetTimeLimit(back + 200);
  run.Run();
  const TraceLine* game = run.First("game");
  ASSERT_NE(game, nullptr) << Describe(run.events());
  EXPECT_DOUBLE_EQ(game->t, back + 100);
}

TEST(MenuTest, SkillLevelSetsThePaceOfTheNextGame) {
  SyntheticData data;
  GameRun run(data.path());
  const double back = ChangeOptions(run, 800, "19");
  run.KeyAt(back, "a");
  // The limit lies 137 passes of 8 ms after the key, just beyond the first advance expected at
  // pass 126, or 1008 ms.
  run.SetTimeLimit(back + 1100);
  run.Run();
  const double t0 = run.First("game")->t;
  std::vector<int> passes;
  // Turns event times into whole passes of 8 ms since the game event; the cast drops the fraction,
  // so 1012 ms would still count as pass 126.
  for (const TraceLine& e : run.Events("head")) passes.push_back(static_cast<int>((e.t - t0) / 8));
  ASSERT_GE(passes.size(), 4u);
  // More head steps may fall before the time limit; only the first four are compared. The size
  // check above keeps resize from padding a short list with zeros.
  passes.resize(4);
  EXPECT_EQ(passes, (std::vector<int>{1, 31, 62, 93}));
  const TraceLine* advance = run.First("advance");
  ASSERT_NE(advance, nullptr);
  EXPECT_EQ(static_cast<int>((advance->t - t0) / 8), 126);
}

}  // namespace
}  // namespace gq::testing
