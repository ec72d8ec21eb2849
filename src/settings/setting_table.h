#pragma once
// Every setting a person can give, once: its name (in the settings files, on the command line
// as --name, in a script's "# settings" line and in the page's address), the values it accepts,
// how its text is read and written back, the options menu's name for it (the "setting" events
// the menu's memory follows), and what the command line, --help and a new settings file say
// of it. A new setting is a
// new row of this table.
#include <span>
#include <string>
#include <string_view>

#include "settings/setting_values.h"

namespace gq {

// Where SettingsLine writes a setting: always (the six of the classic game's line), only when
// it is not the original's value (so that the classic game's line stays as it was), or never
// (a class's settings, which only the files and the page's address give).
enum class InSettingsLine { Always, WhenChanged, Never };

// How the command line gives it: --name VALUE, --name alone (for "y"), or not at all.
enum class AsOption { Value, Flag, None };

struct SettingDescriptor {
  std::string_view name;
  std::string_view accepted;   // the accepted values, as a refusal names them
  std::string_view menuEvent;  // the options menu's "setting" event for it; empty: not in it
  InSettingsLine line;
  AsOption option;
  std::string_view optionArgument;  // --help's name for the option's value ("N", "y|n")
  std::string_view optionHelp;      // --help's text for the option (lines end in '\n')
  // A new settings file's comment on it: its values ("1..9") and what it is; empty: not said.
  std::string_view fileValues;
  std::string_view fileHelp;
  // Sets the layer from the value (blanks around it taken off); false when refused, with why
  // set when there is more to say than the value and the accepted ones.
  bool (*parse)(SettingsLayer& layer, std::string_view value, std::string& why);
  // What the layer sets of it, over a run's starting values; null for a class's settings, which
  // are no starting value.
  void (*overlay)(StartingValues& start, const SettingsLayer& layer);
  // Its value's text as written back (a file, the settings line): "3", "y", "2,5", "all".
  std::string (*text)(const StartingValues& start);
};

// The table, in the order the settings are written and listed.
std::span<const SettingDescriptor> Settings();

// The setting of that name, or of that options menu event; null when there is none.
const SettingDescriptor* FindSetting(std::string_view name);
const SettingDescriptor* FindMenuSetting(std::string_view menuEvent);

// "skill, range, ... and lock": every setting's name, as the refusal of an unknown one lists
// them.
std::string SettingNamesText();

// The commented head of a settings file the program creates, which says each setting with a
// fileHelp.
std::string SettingsFileHeadText();

// The value of an options menu's "setting" event as a settings file writes it: a flag as "y"
// or "n", a number as its digits.
std::string MenuValueText(bool isFlag, bool flag, long long number);

}  // namespace gq
