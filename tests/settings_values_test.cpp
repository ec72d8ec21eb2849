// The starting values by name: what each setting accepts, how each refusal reads (setting,
// value and accepted values), the command line's options and refusals, and the "# settings"
// line a recording writes and a script reads back.
#include <gtest/gtest.h>

#include "cli.h"
#include "host/common/script.h"
#include "settings/setting_table.h"
#include "settings/setting_values.h"

namespace gq {
namespace {

struct Accepted {
  const char* name;
  const char* value;
  const char* setsTo;  // the value as SettingsLine writes it
};

class AcceptedValueTest : public ::testing::TestWithParam<Accepted> {};

TEST_P(AcceptedValueTest, SetsTheValue) {
  const Accepted c = GetParam();
  SettingsLayer layer;
  ASSERT_EQ(SetSetting(layer, c.name, c.value), "");
  StartingValues start;
  Overlay(start, layer);
  EXPECT_EQ(SettingText(start, c.name), c.setsTo);
}

INSTANTIATE_TEST_SUITE_P(
    Values, AcceptedValueTest,
    ::testing::Values(Accepted{"skill", "1", "1"}, Accepted{"skill", "9", "9"},
                      Accepted{"range", "3", "3"}, Accepted{"range", " 6 ", "6"},
                      Accepted{"minutes", "5", "5"}, Accepted{"joystick", "Y", "y"},
                      Accepted{"joystick", "yes", "y"}, Accepted{"joystick", "n", "n"},
                      Accepted{"tables", "5,2", "2,5"}, Accepted{"tables", "2, 5, 2", "2,5"},
                      Accepted{"tables", "1,2,3,4,5,6,7,8,9", "1,2,3,4,5,6,7,8,9"},
                      Accepted{"tables", "all", "all"}, Accepted{"ops", "Multiply", "multiply"},
                      Accepted{"ops", "divide", "divide"}, Accepted{"ops", "both", "both"}));

struct Refused {
  const char* name;
  const char* value;
  const char* message;
};

class RefusedValueTest : public ::testing::TestWithParam<Refused> {};

TEST_P(RefusedValueTest, NamesTheSettingTheValueAndWhatIsAccepted) {
  const Refused c = GetParam();
  SettingsLayer layer;
  EXPECT_EQ(SetSetting(layer, c.name, c.value), c.message);
  StartingValues start;
  Overlay(start, layer);
  EXPECT_EQ(SettingsLine(start), SettingsLine(StartingValues{})) << "a refused value was kept";
}

INSTANTIATE_TEST_SUITE_P(
    Values, RefusedValueTest,
    ::testing::Values(
        Refused{"skill", "0", "bad value '0' for skill; accepted: 1 to 9"},
        Refused{"skill", "10", "bad value '10' for skill; accepted: 1 to 9"},
        Refused{"skill", "", "bad value '' for skill; accepted: 1 to 9"},
        Refused{"range", "5", "bad value '5' for range; accepted: 3, 6 or 9"},
        Refused{"minutes", "6", "bad value '6' for minutes; accepted: 1 to 5"},
        Refused{"minutes", "+2", "bad value '+2' for minutes; accepted: 1 to 5"},
        Refused{"joystick", "maybe", "bad value 'maybe' for joystick; accepted: y or n"},
        Refused{"tables", "0,2",
                "bad value '0,2' for tables; accepted: tables 1 to 9 separated by commas, such "
                "as 2,5, or all"},
        Refused{"tables", "2,,5",
                "bad value '2,,5' for tables; accepted: tables 1 to 9 separated by commas, "
                "such as 2,5, or all"},
        Refused{"tables", "12",
                "bad value '12' for tables; accepted: tables 1 to 9 separated by commas, such "
                "as 2,5, or all"},
        Refused{"ops", "add", "bad value 'add' for ops; accepted: both, multiply or divide"},
        Refused{"players", "Ana, , Cai",
                "bad value for players: a name cannot be empty; accepted: names separated by "
                "commas, each of 1 to 40 printable characters, none twice"},
        Refused{"players", "Ana, Ben, Ana ",
                "bad value for players: 'Ana' is given twice; accepted: names separated by "
                "commas, each of 1 to 40 printable characters, none twice"},
        Refused{"players", "Ana, Ben, ana ",
                "bad value for players: 'Ana' and 'ana' are one player's name (names are "
                "compared without regard to case, accents written either way and spaces); "
                "accepted: names separated by commas, each of 1 to 40 printable characters, "
                "none twice"},
        Refused{"players", "\u00C9lodie, E\u0301lodie",
                "bad value for players: '\u00C9lodie' and 'E\u0301lodie' are one player's name "
                "(names are compared without regard to case, accents written either way and "
                "spaces); accepted: names separated by commas, each of 1 to 40 printable "
                "characters, none twice"},
        Refused{"players", "Ana, Ana\u200B",
                "bad value for players: 'Ana' and 'Ana\u200B' are one player's name (names are "
                "compared without regard to case, accents written either way and spaces); "
                "accepted: names separated by commas, each of 1 to 40 printable characters, "
                "none twice"},
        Refused{"players", "Ana, \u200B\uFEFF",
                "bad value for players: the name shows nothing: it holds only spaces, invisible "
                "characters or accents; accepted: names separated by commas, each of 1 to 40 "
                "printable characters, none twice"},
        Refused{"players", "Ana, Bartholomew Cornelius Fitzwilliam Smythe-Jones",
                "bad value for players: 'Bartholomew Cornelius Fitzwilliam Smythe-Jones' is longer "
                "than 40 characters; accepted: names separated by commas, each of 1 to 40 "
                "printable characters, none twice"},
        Refused{"players", "Ana\x01",
                "bad value for players: a name cannot hold a control character; accepted: names "
                "separated by commas, each of 1 to 40 printable characters, none twice"},
        Refused{"lock", "on", "bad value 'on' for lock; accepted: yes or no"},
        Refused{"new_players", "", "bad value '' for new_players; accepted: yes or no"},
        Refused{"records", "class/records",
                "bad value 'class/records' for records; accepted: a folder (its full path)"},
        Refused{"speed", "3",
                "unknown setting 'speed'; the settings are skill, range, minutes, joystick, "
                "tables, ops, adaptive, players, new_players, ask_each_game, records, device, "
                "lock and language"}));

TEST(RosterTest, NamesAreTrimmedKeptAsWrittenAndCountedInCharacters) {
  SettingsLayer layer;
  ASSERT_EQ(SetSetting(layer, "players", " Ana ,Ben,  Zoë Ångström-Lind "), "");
  ASSERT_TRUE(layer.players);
  EXPECT_EQ(*layer.players, (std::vector<std::string>{"Ana", "Ben", "Zoë Ångström-Lind"}));
  // Forty letters of two bytes each are forty characters.
  std::string forty;
  for (int i = 0; i < 40; ++i) forty += "é";
  EXPECT_EQ(SetSetting(layer, "players", forty), "");
  EXPECT_NE(SetSetting(layer, "players", forty + "e"), "");
  EXPECT_NE(SetSetting(layer, "players", "\xC3"), "") << "a cut UTF-8 letter";
}

TEST(SettingsLineTest, WritesEveryValueAndReadsBack) {
  StartingValues start;
  EXPECT_TRUE(IsOriginal(start));
  EXPECT_EQ(SettingsLine(start), "skill=7 range=9 minutes=2 joystick=n tables=all ops=both");
  start.settings = {3, 6, 1, true};
  start.practice = {static_cast<uint16_t>((1 << 2) | (1 << 5)), PracticeOps::Multiply};
  EXPECT_FALSE(IsOriginal(start));
  const std::string line = SettingsLine(start);
  EXPECT_EQ(line, "skill=3 range=6 minutes=1 joystick=y tables=2,5 ops=multiply");
  SettingsLayer layer;
  ASSERT_EQ(SetSettingsFromLine(layer, line), "");
  StartingValues back;
  Overlay(back, layer);
  EXPECT_EQ(SettingsLine(back), line);
}

// The "# settings" line of a script: the fields it names are set, the others left alone; a bad
// one is an error naming the line.
TEST(ScriptSettingsTest, HeadLineGivesTheStartingValues) {
  const Script s = ParseScript("# ticks 5\n# settings skill=3 tables=2,5\n1000 key a\n");
  StartingValues start;
  Overlay(start, s.settings);
  EXPECT_EQ(SettingsLine(start), "skill=3 range=9 minutes=2 joystick=n tables=2,5 ops=both");
}

TEST(ScriptSettingsTest, BadSettingIsAnErrorNamingTheLine) {
  for (const auto& [text, message] :
       {std::pair{"# ticks 5\n# settings skill=12\n",
                  "s:2: bad value '12' for skill; accepted: 1 to 9"},
        std::pair{"# settings range=6 minutes\n",
                  "s:1: 'minutes' is not a setting (name=value expected)"}}) {
    try {
      ParseScript(text, "s");
      ADD_FAILURE() << "accepted " << text;
    } catch (const ScriptError& e) {
      EXPECT_EQ(std::string(e.what()), message);
    }
  }
}

// The command line: the six settings, --classic and --settings-file, and their refusals.
TEST(SettingsCommandLineTest, SettingOptionsSetTheirValues) {
  std::string error;
  const auto c = ParseCommandLine({"--skill", "3", "--range=6", "--minutes", "1", "--tables", "2,5",
                                   "--ops", "multiply", "--joystick", "y"},
                                  error);
  ASSERT_TRUE(c) << error;
  StartingValues start;
  Overlay(start, c->settings);
  EXPECT_EQ(SettingsLine(start), "skill=3 range=6 minutes=1 joystick=y tables=2,5 ops=multiply");
  EXPECT_FALSE(c->classic);
}

TEST(SettingsCommandLineTest, RefusalsNameTheOptionTheValueAndWhatIsAccepted) {
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{"--skill", "12"}, "bad value '12' for --skill; accepted: 1 to 9"},
      {{"--range=4"}, "bad value '4' for --range; accepted: 3, 6 or 9"},
      {{"--minutes", "0"}, "bad value '0' for --minutes; accepted: 1 to 5"},
      {{"--joystick", "1"}, "bad value '1' for --joystick; accepted: y or n"},
      {{"--tables", "2-5"},
       "bad value '2-5' for --tables; accepted: tables 1 to 9 separated by commas, such as 2,5, "
       "or all"},
      {{"--ops", "plus"}, "bad value 'plus' for --ops; accepted: both, multiply or divide"},
      {{"--skill"}, "option --skill needs a value"},
      {{"--classic", "--skill", "3"},
       "--classic starts with the original's values; leave out --skill"},
      {{"--settings-file", "s.conf", "--classic"},
       "--classic starts with the original's values; leave out --settings-file"},
  };
  for (const auto& [args, message] : cases) {
    std::string error;
    EXPECT_FALSE(ParseCommandLine(args, error)) << args[0];
    EXPECT_EQ(error, message);
  }
}

}  // namespace
}  // namespace gq

namespace gq {
namespace {

// Each row of the table of settings holds together: found by its name (and its menu event),
// listed when an unknown name is refused, and a starting value's text reads back as itself.
class SettingTableTest : public ::testing::TestWithParam<SettingDescriptor> {};

TEST_P(SettingTableTest, RowReadsBackWhatItWrites) {
  const SettingDescriptor& d = GetParam();
  ASSERT_NE(FindSetting(d.name), nullptr);
  EXPECT_EQ(FindSetting(d.name)->parse, d.parse) << d.name << " is the name of two rows";
  if (!d.menuEvent.empty()) {
    EXPECT_EQ(FindMenuSetting(d.menuEvent)->parse, d.parse);
  }
  SettingsLayer unknown;
  EXPECT_NE(SetSetting(unknown, "colour", "red").find(std::string(d.name)), std::string::npos);
  if (d.text == nullptr) {
    EXPECT_EQ(d.line, InSettingsLine::Never);
    return;
  }
  StartingValues changed;
  SettingsLayer all;
  ASSERT_EQ(SetSettingsFromLine(all,
                                "skill=3 range=6 minutes=4 joystick=y tables=2,5 ops=divide "
                                "adaptive=y"),
            "");
  Overlay(changed, all);
  for (const StartingValues& start : {StartingValues{}, changed}) {
    SettingsLayer layer;
    ASSERT_EQ(SetSetting(layer, d.name, d.text(start)), "") << d.name;
    StartingValues back;
    Overlay(back, layer);
    EXPECT_EQ(d.text(back), d.text(start)) << d.name;
  }
  EXPECT_NE(d.text(changed), d.text(StartingValues{})) << d.name << " is not set by its row";
}

INSTANTIATE_TEST_SUITE_P(EverySetting, SettingTableTest, ::testing::ValuesIn(Settings()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace gq
