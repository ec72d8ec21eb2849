// The title wait: which keys start a game or open the menu, what is thrown away, and the title
// picture read from disk at every visit.
#include <gtest/gtest.h>

#include <algorithm>

#include "game_fixture.h"

namespace gq::testing {
namespace {

struct TitleKeyCase {
  const char* key;
  const char* next;  // the screen that follows: "play" or "menu"
};

class TitleKeyTest : public ::testing::TestWithParam<TitleKeyCase> {};

TEST_P(TitleKeyTest, CtrlPOpensTheMenuAndEveryOtherKeyStartsAGame) {
  const TitleKeyCase c = GetParam();
  SyntheticData data;
  GameRun run(data.path());
  run.KeyAt(800, c.key);
  run.SetTimeLimit(820);
  run.Run();

  const std::vector<TraceLine> screens = run.Events("screen");
  ASSERT_EQ(screens.size(), 2u) << Describe(run.events());
  EXPECT_EQ(screens[1].Str("name"), c.next);
  EXPECT_DOUBLE_EQ(screens[1].t, 800);
  EXPECT_EQ(run.screen().colors.background, 0);
  if (std::string(c.next) == "menu") {
    EXPECT_EQ(run.First("game"), nullptr);
    return;
  }
  const TraceLine* game = run.First("game");
  ASSERT_NE(game, nullptr);
  EXPECT_EQ(game->Int("endMinute"), 2);
  EXPECT_EQ(game->Int("startSecond"), 0);
  const TraceLine* round = run.First("round");
  ASSERT_NE(round, nullptr);
  EXPECT_EQ(round->Int("n"), 1);
  const std::vector<TraceLine> problems = run.Events("problem");
  ASSERT_EQ(problems.size(), 3u);
  for (int lane = 1; lane <= 3; ++lane) EXPECT_EQ(problems[lane - 1].Int("lane"), lane);
  const TraceLine* wanted = run.First("wanted");
  ASSERT_NE(wanted, nullptr);
  EXPECT_EQ(wanted->Int("value"), problems[wanted->Int("lane") - 1].Int("answer"));
}

INSTANTIATE_TEST_SUITE_P(Keys, TitleKeyTest,
                         ::testing::Values(TitleKeyCase{"a", "play"}, TitleKeyCase{"space", "play"},
                                           TitleKeyCase{"T", "play"},
                                           TitleKeyCase{"ctrl-c", "play"},
                                           TitleKeyCase{"f1", "play"}, TitleKeyCase{"left", "play"},
                                           TitleKeyCase{"esc", "play"},
                                           TitleKeyCase{"ctrl-p", "menu"}),
                         [](const ::testing::TestParamInfo<TitleKeyCase>& info) {
                           std::string name = info.param.key;
                           std::replace(name.begin(), name.end(), '-', '_');
                           return name;
                         });

TEST(TitleTest, KeysTypedWhileTheTitleLoadsAreThrownAway) {
  for (double ms : {10.0, 349.0, 351.0, 699.9}) {
    SCOPED_TRACE(ms);
    SyntheticData data;
    GameRun run(data.path());
    run.KeysAt(ms, {"a", "b"}, 0.05);
    run.Run();
    EXPECT_EQ(run.First("game"), nullptr) << Describe(run.events());
    EXPECT_FALSE(run.hitTimeLimit());
  }
  // The first key after the title is up counts.
  SyntheticData data;
  GameRun run(data.path());
  run.KeyAt(500, "a");
  run.KeyAt(700.001, "b");
  run.SetTimeLimit(710);
  run.Run();
  const TraceLine* game = run.First("game");
  ASSERT_NE(game, nullptr);
  EXPECT_DOUBLE_EQ(game->t, 700.001);
}

TEST(TitleTest, ButtonDoesNothingWithoutJoystickControl) {
  SyntheticData data;
  GameRun run(data.path());
  run.ButtonAt(800, true);
  run.ButtonAt(900, false);
  run.ButtonAt(1000, true);
  run.SetTimeLimit(2000);
  run.Run();
  EXPECT_EQ(run.First("game"), nullptr) << Describe(run.events());

  // The wait goes on: a key still starts the game.
  SyntheticData data2;
  GameRun run2(data2.path());
  run2.ButtonAt(800, true);
  run2.KeyAt(1200, "a");
  run2.SetTimeLimit(1210);
  run2.Run();
  const TraceLine* game = run2.First("game");
  ASSERT_NE(game, nullptr);
  EXPECT_DOUBLE_EQ(game->t, 1200);
}

// Leaves the menu at once: Ctrl-P at the title, then option 5.
void MenuAndBack(GameRun& run, double ms) {
  run.KeysAt(ms, {"ctrl-p", "5"});
}

TEST(TitleTest, TitlePictureIsReadFromDiskAtEveryVisit) {
  SyntheticData data;
  GameRun run(data.path());
  std::string lastScreen;
  std::vector<Screen> titles;
  run.On("screen", [&](GameRun&, const TraceLine& e) {
    lastScreen = e.Str("name");
    // Once the first title is up, the file on disk changes to another picture.
    if (lastScreen == "title" && titles.empty()) {
      std::filesystem::copy_file(data.path() / "GORBEL1.SCR", data.path() / "GORBEL3.SCR",
                                 std::filesystem::copy_options::overwrite_existing);
    }
  });
  run.OnInputWait([&](GameRun& r) {
    if (lastScreen == "title") titles.push_back(r.screen());
  });
  MenuAndBack(run, 800);
  run.Run();

  ASSERT_EQ(titles.size(), 2u) << Describe(run.events());
  EXPECT_EQ(std::string(titles[0].bytes.begin(), titles[0].bytes.end()), SyntheticPicture(3));
  EXPECT_EQ(std::string(titles[1].bytes.begin(), titles[1].bytes.end()), SyntheticPicture(1));
  // Back on the bright background of the title.
  EXPECT_EQ(titles[1].colors.background, 15);
  EXPECT_EQ(titles[1].colors.palette, 0);
}

TEST(TitleTest, MissingTitlePictureEndsTheProgramOnTheWayBackFromTheMenu) {
  SyntheticData data;
  GameRun run(data.path());
  run.On("screen", [&](GameRun&, const TraceLine& e) {
    if (e.Str("name") == "title") std::filesystem::remove(data.path() / "GORBEL3.SCR");
  });
  MenuAndBack(run, 800);
  EXPECT_EQ(run.Run(), 1);
  EXPECT_EQ(run.error(), "File not found");
  EXPECT_DOUBLE_EQ(run.First("error")->t, 820);
  EXPECT_EQ(run.Events("screen").size(), 3u) << Describe(run.events());
}

TEST(TitleTest, KeyTypedWithOptionFiveDoesNotStartAGame) {
  SyntheticData data;
  GameRun run(data.path());
  run.KeyAt(800, "ctrl-p");
  // Typed together with option 5, before the title is up again: the title throws it away.
  run.KeysAt(900, {"5", "a"}, 0);
  run.Run();
  EXPECT_EQ(run.First("game"), nullptr) << Describe(run.events());
}

}  // namespace
}  // namespace gq::testing
