#pragma once
// The starting values a person can set before a game, by name: "skill" 1..9, "range" 3/6/9,
// "minutes" 1..5, "joystick" y/n, "tables" (a list of 1..9, or "all") and "ops" (both, multiply
// or divide), and a few more. The command line, the settings files, a script's "# settings"
// line and the web page's address all use these names and values; each setting's name, values
// and texts are a row of settings/setting_table.h.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "values/starting_values.h"

namespace gq {

// The values one place gives; the ones it leaves unset come from the places below it.
struct SettingsLayer {
  std::optional<int16_t> skill, range, minutes;
  std::optional<bool> joystick;
  std::optional<uint16_t> tables;  // bits as in PracticeSet; 0 is "all"
  std::optional<PracticeOps> ops;
  std::optional<bool> adaptive;  // "adaptive": yes or no (not one of the six: see SettingsLine)
  // A class's settings, only in settings files (and the page's address): the roster
  // ("players = Ana, Ben, Cai"), whether a name not on it may be typed ("new_players = yes"),
  // whether the roster's question comes back after each game ("ask_each_game = no": only
  // before the first), and "lock = yes" (in the file for every user): the menu's choices are
  // kept to the run.
  std::optional<std::vector<std::string>> players;
  std::optional<bool> newPlayers;
  std::optional<bool> askEachGame;
  // The class record folder ("records = /srv/class/records"): a folder every device of the class
  // shares (a school share, a synced folder, a stick), where each writes its own games as a file
  // and reads the others'.
  std::optional<std::string> records;
  std::optional<std::string> device;  // this device's name there (the computer's host name)
  std::optional<bool> lock;
  // "language = fr": the window's language on this machine, over the environment's (a
  // classroom's image); --lang is over it.
  std::optional<std::string> language;
};

// Sets one setting from its text. Returns an empty string, or the refusal: a message that
// names the setting (as shownName, e.g. "--skill"; the name when empty), the value and the
// accepted values. An unknown name is refused too, the refusal listing every setting.
std::string SetSetting(SettingsLayer& layer, std::string_view name, std::string_view value,
                       std::string_view shownName = {});

// Sets the settings of a line of "name=value" fields separated by blanks, as SettingsLine
// writes them. Returns an empty string or the first refusal.
std::string SetSettingsFromLine(SettingsLayer& layer, std::string_view line);
// The same, going on past a refused field: refused is told each one's place (from 0) and
// message.
void SetSettingsFields(SettingsLayer& layer, std::string_view line,
                       const std::function<void(int field, const std::string& message)>& refused);

// Applies the values the layer sets over start.
void Overlay(StartingValues& start, const SettingsLayer& layer);

// Every value, as "skill=3 range=6 minutes=2 joystick=n tables=2,5 ops=both", with "adaptive=y"
// after them in adaptive practice only (so that the classic game's line stays as it was);
// SetSetting reads each of its fields back.
std::string SettingsLine(const StartingValues& start);
bool IsOriginal(const StartingValues& start);

// The text of one setting's value as written in a file ("3", "y", "2,5").
std::string SettingText(const StartingValues& start, std::string_view name);

}  // namespace gq
