// Settings files and where they are found: refused lines named by file and line while the rest
// still applies, the menu's choices written into the user's file with its other lines kept, and
// the order system file < user file < command line (headless runs read none unless asked).
#include "settings/settings_file.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>

#include "game_fixture.h"
#include "settings/starting_settings.h"

namespace gq::testing {
namespace {

void WriteText(const std::filesystem::path& path, std::string_view text) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

std::string LineOf(const SettingsLayer& layer) {
  StartingValues start;
  Overlay(start, layer);
  return SettingsLine(start);
}

TEST(SettingsFileTest, RefusedLinesAreNamedAndTheRestApplies) {
  const std::string text =
      "\xEF\xBB\xBF# for class 2\r\n"
      "skill = 12\r\n"
      "Skill = 3   # slow\n"
      "\n"
      "range: 6\n"
      "tables=2,5\n"
      "colour = red\n"
      "minutes = 1\n"
      "minutes = 9\n";
  std::vector<std::string> refusals;
  const SettingsLayer layer = ParseSettingsText(text, "class.conf", refusals);
  EXPECT_EQ(LineOf(layer), "skill=3 range=9 minutes=1 joystick=n tables=2,5 ops=both");
  EXPECT_EQ(refusals,
            (std::vector<std::string>{
                "class.conf:2: bad value '12' for skill; accepted: 1 to 9 (line left out)",
                "class.conf:5: 'range: 6' is not a setting; write name = value (line left out)",
                "class.conf:7: unknown setting 'colour'; the settings are skill, range, minutes, "
                "joystick, tables and ops (line left out)",
                "class.conf:9: bad value '9' for minutes; accepted: 1 to 5 (line left out)"}));
}

TEST(SettingsFileTest, MissingFileIsNoRefusalUnreadableOnesAre) {
  TempDir dir;
  std::vector<std::string> refusals;
  EXPECT_EQ(LineOf(ReadSettingsFile((dir.path() / "none.conf").string(), refusals)),
            SettingsLine(StartingValues{}));
  EXPECT_TRUE(refusals.empty());

  std::filesystem::create_directory(dir.path() / "folder.conf");
  ReadSettingsFile((dir.path() / "folder.conf").string(), refusals);
  const std::string big = (dir.path() / "big.conf").string();
  WriteText(big, "skill = 3\n" + std::string(70 * 1024, '#'));
  EXPECT_FALSE(ReadSettingsFile(big, refusals).skill.has_value());
  ASSERT_EQ(refusals.size(), 2u);
  EXPECT_EQ(refusals[0], (dir.path() / "folder.conf").string() + ": a folder, not a settings file");
  EXPECT_EQ(refusals[1], big + ": too large for a settings file (more than 64 KiB); not read");
}

TEST(SettingsFileTest, ChangingASettingKeepsEveryOtherLine) {
  const std::string text = "# mine\nskill = 3  # slow\nrange = 6\nskill = 4\ntables = 2,5\n";
  EXPECT_EQ(WithSetting(text, "skill", "5"),
            "# mine\nskill = 3  # slow\nrange = 6\nskill = 5\ntables = 2,5\n");
  EXPECT_EQ(WithSetting("SKILL=3 # slow", "skill", "5"), "skill = 5  # slow\n");
  EXPECT_EQ(WithSetting("range = 6", "joystick", "y"), "range = 6\njoystick = y\n");
  // A new file: the commented head, then the value; and it reads back.
  const std::string fresh = WithSetting("", "minutes", "4");
  EXPECT_EQ(fresh, std::string(kSettingsFileHead) + "minutes = 4\n");
  std::vector<std::string> refusals;
  EXPECT_EQ(ParseSettingsText(fresh, "f", refusals).minutes, 4);
  EXPECT_TRUE(refusals.empty()) << refusals[0];
}

TEST(SettingsFileTest, SaveMakesTheFolderAndSaysWhenItCannot) {
  TempDir dir;
  const std::string path = (dir.path() / "config/gorbel-qex/settings.conf").string();
  EXPECT_EQ(SaveSetting(path, "skill", "5"), "");
  EXPECT_EQ(SaveSetting(path, "skill", "6"), "");
  std::vector<std::string> refusals;
  EXPECT_EQ(ReadSettingsFile(path, refusals).skill, 6);
  EXPECT_EQ(ReadFile(path), std::string(kSettingsFileHead) + "skill = 6\n");

  WriteText(dir.path() / "file", "x");
  const std::string blocked = (dir.path() / "file/settings.conf").string();
  const std::string error = SaveSetting(blocked, "skill", "5");
  EXPECT_NE(error.find((dir.path() / "file").string()), std::string::npos) << error;
}

// An environment of a few variables.
Environment Env(std::map<std::string, std::string> vars) {
  return [vars = std::move(vars)](const char* name) -> const char* {
    auto it = vars.find(name);
    return it == vars.end() ? nullptr : it->second.c_str();
  };
}

TEST(SettingsPlacesTest, XdgFoldersInOrderOfImportance) {
  EXPECT_EQ(SystemSettingsFiles(Env({})),
            std::vector<std::string>{"/etc/xdg/gorbel-qex/settings.conf"});
  // The first folder of XDG_CONFIG_DIRS is the most important: read last. Relative ones are
  // left out.
  EXPECT_EQ(
      SystemSettingsFiles(Env({{"XDG_CONFIG_DIRS", "/a:relative:/b/"}})),
      (std::vector<std::string>{"/b/gorbel-qex/settings.conf", "/a/gorbel-qex/settings.conf"}));
  EXPECT_EQ(UserSettingsFile(Env({{"HOME", "/home/t"}})),
            "/home/t/.config/gorbel-qex/settings.conf");
  EXPECT_EQ(UserSettingsFile(Env({{"HOME", "/home/t"}, {"XDG_CONFIG_HOME", "/cfg"}})),
            "/cfg/gorbel-qex/settings.conf");
  EXPECT_EQ(UserSettingsFile(Env({{"HOME", "/home/t"}, {"XDG_CONFIG_HOME", "cfg"}})),
            "/home/t/.config/gorbel-qex/settings.conf");
  EXPECT_EQ(UserSettingsFile(Env({})), "");
}

// Three places, each setting a different mix: each value comes from the most important place
// that sets it.
struct Precedence : ::testing::Test {
  Precedence() {
    WriteText(dir.path() / "sys2/gorbel-qex/settings.conf",
              "skill = 1\nrange = 3\nminutes = 5\njoystick = y\ntables = 9\n");
    WriteText(dir.path() / "sys1/gorbel-qex/settings.conf", "skill = 2\nrange = 6\nops = divide\n");
    WriteText(dir.path() / "user/gorbel-qex/settings.conf", "skill = 3\nminutes = 4\n");
    env = Env(
        {{"XDG_CONFIG_DIRS", (dir.path() / "sys1").string() + ":" + (dir.path() / "sys2").string()},
         {"XDG_CONFIG_HOME", (dir.path() / "user").string()}});
  }
  TempDir dir;
  Environment env;
};

TEST_F(Precedence, SystemFilesThenTheUsersThenTheCommandLine) {
  SettingsRequest request;
  StartingSettings s = ChooseStartingSettings(request, env);
  EXPECT_EQ(SettingsLine(s.values), "skill=3 range=6 minutes=4 joystick=y tables=9 ops=divide");
  EXPECT_EQ(s.saveTo, (dir.path() / "user/gorbel-qex/settings.conf").string());
  EXPECT_TRUE(s.refusals.empty());

  ASSERT_EQ(SetSetting(request.commandLine, "minutes", "2"), "");
  ASSERT_EQ(SetSetting(request.commandLine, "tables", "all"), "");
  s = ChooseStartingSettings(request, env);
  EXPECT_EQ(SettingsLine(s.values), "skill=3 range=6 minutes=2 joystick=y tables=all ops=divide");
}

TEST_F(Precedence, ClassicReadsNothingAndSavesNowhere) {
  SettingsRequest request;
  request.classic = true;
  const StartingSettings s = ChooseStartingSettings(request, env);
  EXPECT_TRUE(IsOriginal(s.values));
  EXPECT_EQ(s.saveTo, "");
}

TEST_F(Precedence, HeadlessReadsOnlyTheScriptTheAskedForFileAndTheCommandLine) {
  SettingsRequest request;
  request.headless = true;
  ASSERT_EQ(SetSettingsFromLine(request.script, "skill=5 range=3 ops=multiply"), "");
  StartingSettings s = ChooseStartingSettings(request, env);
  EXPECT_EQ(SettingsLine(s.values), "skill=5 range=3 minutes=2 joystick=n tables=all ops=multiply");
  EXPECT_EQ(s.saveTo, "");

  const std::string file = (dir.path() / "asked.conf").string();
  WriteText(file, "range = 9\nminutes = 3\n");
  request.settingsFile = file;
  ASSERT_EQ(SetSetting(request.commandLine, "minutes", "1"), "");
  s = ChooseStartingSettings(request, env);
  EXPECT_EQ(SettingsLine(s.values), "skill=5 range=9 minutes=1 joystick=n tables=all ops=multiply");
  EXPECT_EQ(s.saveTo, file);
}

TEST_F(Precedence, SettingsFileReplacesTheSystemAndUserFiles) {
  const std::string file = (dir.path() / "asked.conf").string();
  WriteText(file, "range = 9\n");
  SettingsRequest request;
  request.settingsFile = file;
  const StartingSettings s = ChooseStartingSettings(request, env);
  EXPECT_EQ(SettingsLine(s.values), "skill=7 range=9 minutes=2 joystick=n tables=all ops=both");
  EXPECT_EQ(s.saveTo, file);
}

// A classroom: the roster and the lock in the file for every user; the lock keeps the menu's
// choices to the run, and a user's file cannot unset it.
TEST_F(Precedence, TheLockInTheFileForEveryUserKeepsTheMenusChoicesToTheRun) {
  WriteText(dir.path() / "sys1/gorbel-qex/settings.conf",
            "skill = 2\nplayers = Ana, Ben, Cai\nnew_players = no\nlock = yes\n");
  WriteText(dir.path() / "user/gorbel-qex/settings.conf", "skill = 3\nlock = no\n");
  SettingsRequest request;
  StartingSettings s = ChooseStartingSettings(request, env);
  EXPECT_TRUE(s.locked);
  EXPECT_EQ(s.saveTo, "");
  EXPECT_EQ(s.players, (std::vector<std::string>{"Ana", "Ben", "Cai"}));
  EXPECT_FALSE(s.newPlayers);
  EXPECT_EQ(SettingText(s.values, "skill"), "3");
  ASSERT_EQ(s.refusals.size(), 1u);
  EXPECT_EQ(s.refusals[0], (dir.path() / "user/gorbel-qex/settings.conf").string() +
                               ": lock counts only in the settings file for every user of the "
                               "machine, so a user cannot unset it (line left out)");

  // Without the lock the choices go to the user's file as before, and a name may be typed.
  WriteText(dir.path() / "sys1/gorbel-qex/settings.conf", "players = Ana\n");
  WriteText(dir.path() / "user/gorbel-qex/settings.conf", "players = Ana, Dee, Ana\n");
  s = ChooseStartingSettings(request, env);
  EXPECT_FALSE(s.locked);
  EXPECT_EQ(s.saveTo, (dir.path() / "user/gorbel-qex/settings.conf").string());
  EXPECT_EQ(s.players, std::vector<std::string>{"Ana"}) << "the refused roster is left out";
  EXPECT_TRUE(s.newPlayers);
  ASSERT_EQ(s.refusals.size(), 1u);
  EXPECT_NE(s.refusals[0].find("settings.conf:1: bad value for players: 'Ana' is given twice"),
            std::string::npos)
      << s.refusals[0];
}

}  // namespace
}  // namespace gq::testing
