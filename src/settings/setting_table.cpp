/*
 * Keeps one table row for each setting and answers lookups and help texts from it. A row's parse
 * turns text into a field of a SettingsLayer, mostly through Store; its overlay copies that field
 * over the starting values only when it is set; its text writes the starting value out again. Rows
 * whose value is no starting value have null for overlay and text, so callers must test those
 * pointers before a call. Lookups return pointers into the table, which last as long as the
 * program.
 */
#include "settings/setting_table.h"

#include "i18n/language.h"
#include "i18n/translate.h"
#include "platform/trace_names.h"
#include "settings/roster.h"
#include "settings/setting_text.h"

namespace gq {
namespace {

// A one-digit number among the accepted digits.
std::optional<int16_t> Digit(std::string_view text, std::string_view accepted) {
  // The size is tested first, because an empty view has no text[0]. It also refuses "10" instead
  // of reading it as 1. The accepted characters must all be digits for the subtraction below to
  // give the number.
  if (text.size() != 1 || accepted.find(text[0]) == std::string_view::npos) return std::nullopt;
  return static_cast<int16_t>(text[0] - '0');
}

std::optional<bool> YesNo(std::string_view text) {
  const std::string v = LowerCase(text);
  if (v == "y" || v == "yes") return true;
  if (v == "n" || v == "no") return false;
  return std::nullopt;
}

// "2,5" (blanks allowed around the numbers, repeats harmless) or "all".
std::optional<uint16_t> Tables(std::string_view text) {
  // 0 is free to mean every table, because a list that parses sets at least one bit.
  if (LowerCase(TrimBlanks(text)) == "all") return 0;
  uint16_t tables = 0;
  while (true) {
    const std::size_t comma = text.find(',');
    const std::string_view item = TrimBlanks(text.substr(0, comma));
    // An empty item, as in "2,,5" or after the last comma of "2,", fails the size test and refuses
    // the whole list.
    if (item.size() != 1 || item[0] < '1' || item[0] > '9') return std::nullopt;
    // Bit n stands for table n and bit 0 stays unused: "2,5" gives 4 | 32 = 36.
    tables = static_cast<uint16_t>(tables | (1u << (item[0] - '0')));
    if (comma == std::string_view::npos) return tables;
    text.remove_prefix(comma + 1);
  }
}

std::optional<PracticeOps> Ops(std::string_view text) {
  const std::string v = LowerCase(text);
  if (v == "both") return PracticeOps::Both;
  if (v == "multiply") return PracticeOps::Multiply;
  if (v == "divide") return PracticeOps::Divide;
  return std::nullopt;
}

// A refused value leaves the field untouched, so a good value set earlier in the same layer
// outlives a bad one after it.
template <typename T>
bool Store(std::optional<T>& field, std::optional<T> value) {
  if (!value) return false;
  field = value;
  return true;
}

std::string YesNoText(bool on) {
  return on ? "y" : "n";
}

// The rows for players and device spell out 40 in their accepted text, so a new limit must stop
// the build until both are reworded.
static_assert(kLongestPlayerName == 40, "the players' accepted values name the longest name");

// The values of a row go by position, in the order of SettingDescriptor's fields. The lambdas
// capture nothing, which lets them become plain function pointers. The order of the rows is also
// the order in which names and help are listed.
constexpr SettingDescriptor kSettings[] = {
    {"skill", "1 to 9", trace_setting::kSkillLevel, InSettingsLine::Always, AsOption::Value, "N",
     N_("skill level 1..9: how fast the ships come (the original: 7)\n"), "1..9",
     "skill level: how fast the ships come (the original: 7)",
     [](SettingsLayer& l, std::string_view v, std::string&) {
       return Store(l.skill, Digit(v, "123456789"));
     },
     [](StartingValues& s, const SettingsLayer& l) {
       // An unset field keeps what a lower layer gave, so layers can be applied one after another,
       // the strongest last.
       if (l.skill) s.settings.skillLevel = *l.skill;
     },
     [](const StartingValues& s) { return std::to_string(s.settings.skillLevel); }},
    {"range", "3, 6 or 9", trace_setting::kProblemRange, InSettingsLine::Always, AsOption::Value,
     "N", N_("problem range 3, 6 or 9: the largest first number (9)\n"), "3, 6 or 9",
     "problem range: the largest first number of a problem (9)",
     [](SettingsLayer& l, std::string_view v, std::string&) {
       // "369" is a set of single digits, not a number: "6" is taken, "36" is refused for its
       // length.
       return Store(l.range, Digit(v, "369"));
     },
     [](StartingValues& s, const SettingsLayer& l) {
       if (l.range) s.settings.problemRange = *l.range;
     },
     [](const StartingValues& s) { return std::to_string(s.settings.problemRange); }},
    {"minutes", "1 to 5", trace_setting::kRunTimeMinutes, InSettingsLine::Always, AsOption::Value,
     "N", N_("run time of a game, 1..5 minutes (2)\n"), "1..5", "run time of a game in minutes (2)",
     [](SettingsLayer& l, std::string_view v, std::string&) {
       return Store(l.minutes, Digit(v, "12345"));
     },
     [](StartingValues& s, const SettingsLayer& l) {
       if (l.minutes) s.settings.runTimeMinutes = *l.minutes;
     },
     [](const StartingValues& s) { return std::to_string(s.settings.runTimeMinutes); }},
    {"joystick", "y or n", trace_setting::kJoystickControl, InSettingsLine::Always, AsOption::Value,
     "y|n", N_("joystick control: the button starts games and fires (n)\n"), "y or n",
     "the joystick button starts games and fires (n)",
     [](SettingsLayer& l, std::string_view v, std::string&) { return Store(l.joystick, YesNo(v)); },
     [](StartingValues& s, const SettingsLayer& l) {
       if (l.joystick) s.settings.joystickControl = *l.joystick;
     },
     [](const StartingValues& s) { return YesNoText(s.settings.joystickControl); }},
    {"tables", "tables 1 to 9 separated by commas, such as 2,5, or all", "", InSettingsLine::Always,
     AsOption::Value, "LIST", N_("practise only these tables, e.g. 2,5 (any of 1..9; all)\n"),
     "2,5", "practise only these tables, any of 1..9 (all: every table)",
     [](SettingsLayer& l, std::string_view v, std::string&) { return Store(l.tables, Tables(v)); },
     [](StartingValues& s, const SettingsLayer& l) {
       // The test is whether the field is set, not whether it is nonzero. A layer that says "all"
       // holds 0 and so lifts a restriction such as "2,5" from a layer below.
       if (l.tables) s.practice.tables = *l.tables;
     },
     [](const StartingValues& s) {
       // Tables refuses an empty value, so an empty list is written as the word it does accept.
       const std::string tables = TablesText(s.practice.tables);
       return tables.empty() ? std::string("all") : tables;
     }},
    {"ops", "both, multiply or divide", "", InSettingsLine::Always, AsOption::Value, "OPS",
     N_("which problems: both, multiply or divide (both)\n"), "both",
     "which problems: both, multiply or divide (both)",
     [](SettingsLayer& l, std::string_view v, std::string&) { return Store(l.ops, Ops(v)); },
     [](StartingValues& s, const SettingsLayer& l) {
       if (l.ops) s.practice.ops = *l.ops;
     },
     [](const StartingValues& s) { return std::string(OpsName(s.practice.ops)); }},
    {"adaptive", "yes or no", "", InSettingsLine::WhenChanged, AsOption::Flag, "",
     N_("adaptive practice: the player's record chooses the problems\n"
        "(facts never asked are placed by a first ask, due and missed\n"
        "facts come back, known ones now and then, at most eight a day\n"
        "start learning); the answer shows after a miss\n"),
     "", "",
     [](SettingsLayer& l, std::string_view v, std::string&) { return Store(l.adaptive, YesNo(v)); },
     [](StartingValues& s, const SettingsLayer& l) {
       if (l.adaptive) s.adaptive = *l.adaptive;
     },
     [](const StartingValues& s) { return YesNoText(s.adaptive); }},
    {"players", "names separated by commas, each of 1 to 40 printable characters, none twice", "",
     InSettingsLine::Never, AsOption::None, "", "", "", "",
     [](SettingsLayer& l, std::string_view v, std::string& why) {
       // ParseRoster puts its own reason into why, such as which two names clash. The layer
       // changes only on success, and a later roster replaces an earlier one without merging.
       std::optional<std::vector<std::string>> roster = ParseRoster(v, &why);
       if (!roster) return false;
       l.players = std::move(*roster);
       return true;
     },
     nullptr, nullptr},
    {"new_players", "yes or no", "", InSettingsLine::Never, AsOption::None, "", "", "", "",
     [](SettingsLayer& l, std::string_view v, std::string&) {
       return Store(l.newPlayers, YesNo(v));
     },
     nullptr, nullptr},
    {"ask_each_game", "yes or no", "", InSettingsLine::Never, AsOption::None, "", "", "", "",
     [](SettingsLayer& l, std::string_view v, std::string&) {
       return Store(l.askEachGame, YesNo(v));
     },
     nullptr, nullptr},
    {"records", "a folder (its full path)", "", InSettingsLine::Never, AsOption::None, "", "", "",
     "",
     [](SettingsLayer& l, std::string_view v, std::string&) {
       // The empty test must come before front(). Only the leading slash is checked, so
       // "class/records" is refused, while a full path to a folder that does not exist is accepted
       // here.
       if (v.empty() || v.front() != '/') return false;
       l.records = std::string(v);
       return true;
     },
     nullptr, nullptr},
    {"device", "a name of 1 to 40 printable characters", "", InSettingsLine::Never, AsOption::None,
     "", "", "", "",
     [](SettingsLayer& l, std::string_view v, std::string&) {
       // The detailed reason is dropped and why stays unset, which leaves the refusal with the
       // row's accepted values to name.
       if (!WhyNotAPlayerName(v).empty()) return false;
       l.device = std::string(TrimmedName(v));
       return true;
     },
     nullptr, nullptr},
    {"lock", "yes or no", "", InSettingsLine::Never, AsOption::None, "", "", "", "",
     [](SettingsLayer& l, std::string_view v, std::string&) { return Store(l.lock, YesNo(v)); },
     nullptr, nullptr},
    {"language", "a language's code, such as de, es, fr or pt", "", InSettingsLine::Never,
     AsOption::None, "", "", "", "",
     [](SettingsLayer& l, std::string_view v, std::string&) {
       if (!IsLanguageCode(v)) return false;
       l.language = std::string(v);
       return true;
     },
     nullptr, nullptr},
};

}  // namespace

std::span<const SettingDescriptor> Settings() {
  return kSettings;
}

const SettingDescriptor* FindSetting(std::string_view name) {
  for (const SettingDescriptor& d : kSettings) {
    // The comparison is exact and the table's names are all lower case, so typed text has to be
    // lowered before it comes here.
    if (d.name == name) return &d;
  }
  return nullptr;
}

const SettingDescriptor* FindMenuSetting(std::string_view menuEvent) {
  for (const SettingDescriptor& d : kSettings) {
    // Without the emptiness test, an empty event name would find the "tables" row, the first one
    // that has no menu event.
    if (!d.menuEvent.empty() && d.menuEvent == menuEvent) return &d;
  }
  return nullptr;
}

std::string SettingNamesText() {
  std::string text;
  const std::size_t count = std::size(kSettings);
  for (std::size_t i = 0; i < count; ++i) {
    // The last name is joined with " and ", the ones before it with a comma, as in "a, b and c".
    if (i > 0) text += i + 1 == count ? " and " : ", ";
    text += kSettings[i].name;
  }
  return text;
}

// The settings file code calls this while static objects are being initialised. That works because
// the table is constexpr and so is ready before any such code runs; a table filled at run time
// could still be empty then.
std::string SettingsFileHeadText() {
  // The column of the settings' comments, after "#   name = values".
  constexpr std::size_t kCommentColumn = 26;
  std::string head =
      "# Gorbel QEX settings: the values a game starts with.\n"
      "# One setting a line, as \"name = value\"; a line starting with # is a comment.\n"
      "# The game's options menu (Ctrl-P) saves the values chosen in it here.\n"
      "#\n";
  for (const SettingDescriptor& d : kSettings) {
    if (d.fileHelp.empty()) continue;
    // The leading # makes the reader take the example as a comment, so a new file's head sets
    // nothing.
    std::string line = "#   " + std::string(d.name) + " = " + std::string(d.fileValues);
    // "#   skill = 1..9" has 16 characters and gets 10 blanks to reach column 26. A line of 26 or
    // more gets a single blank, since the unsigned subtraction would give no gap at 26 and wrap to
    // a huge count beyond it.
    line.append(line.size() + 1 > kCommentColumn ? 1 : kCommentColumn - line.size(), ' ');
    head += line + std::string(d.fileHelp) + "\n";
  }
  return head +
         "#\n"
         "# The values of this file come over those of the file for every user of the machine\n"
         "# (/etc/xdg/gorbel-qex/settings.conf), and the command line's over both.\n";
}

std::string MenuValueText(bool isFlag, bool flag, long long number) {
  // Only the argument that isFlag selects is read, so the other may hold anything.
  return isFlag ? YesNoText(flag) : std::to_string(number);
}

}  // namespace gq
