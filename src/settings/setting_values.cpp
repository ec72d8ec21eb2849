#include "settings/setting_values.h"

#include "settings/roster.h"
#include "settings/setting_text.h"

namespace gq {
namespace {

// A one-digit number among the accepted digits.
std::optional<int16_t> Digit(std::string_view text, std::string_view accepted) {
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
  if (LowerCase(TrimBlanks(text)) == "all") return 0;
  uint16_t tables = 0;
  while (true) {
    const std::size_t comma = text.find(',');
    const std::string_view item = TrimBlanks(text.substr(0, comma));
    if (item.size() != 1 || item[0] < '1' || item[0] > '9') return std::nullopt;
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

template <typename T>
bool Store(std::optional<T>& field, std::optional<T> value) {
  if (!value) return false;
  field = value;
  return true;
}

}  // namespace

std::string SetSetting(SettingsLayer& layer, std::string_view name, std::string_view value,
                       std::string_view shownName) {
  const std::string_view shown = shownName.empty() ? name : shownName;
  const std::string_view v = TrimBlanks(value);
  bool ok = false;
  const char* accepted = "";
  if (name == "skill") {
    ok = Store(layer.skill, Digit(v, "123456789"));
    accepted = "1 to 9";
  } else if (name == "range") {
    ok = Store(layer.range, Digit(v, "369"));
    accepted = "3, 6 or 9";
  } else if (name == "minutes") {
    ok = Store(layer.minutes, Digit(v, "12345"));
    accepted = "1 to 5";
  } else if (name == "joystick") {
    ok = Store(layer.joystick, YesNo(v));
    accepted = "y or n";
  } else if (name == "tables") {
    ok = Store(layer.tables, Tables(v));
    accepted = "tables 1 to 9 separated by commas, such as 2,5, or all";
  } else if (name == "ops") {
    ok = Store(layer.ops, Ops(v));
    accepted = "both, multiply or divide";
  } else if (name == "adaptive") {
    ok = Store(layer.adaptive, YesNo(v));
    accepted = "yes or no";
  } else if (name == "players") {
    std::string why;
    if (auto roster = ParseRoster(v, &why)) {
      layer.players = std::move(*roster);
      return "";
    }
    return "bad value for " + std::string(shown) + ": " + why + "; accepted: names separated by " +
           "commas, each of 1 to " + std::to_string(kLongestPlayerName) +
           " printable characters, none twice";
  } else if (name == "new_players") {
    ok = Store(layer.newPlayers, YesNo(v));
    accepted = "yes or no";
  } else if (name == "lock") {
    ok = Store(layer.lock, YesNo(v));
    accepted = "yes or no";
  } else {
    return "unknown setting '" + std::string(shown) +
           "'; the settings are skill, range, minutes, joystick, tables and ops";
  }
  if (ok) return "";
  return "bad value '" + std::string(value) + "' for " + std::string(shown) +
         "; accepted: " + accepted;
}

void SetSettingsFields(SettingsLayer& layer, std::string_view line,
                       const std::function<void(int field, const std::string& message)>& refused) {
  int index = 0;
  for (std::size_t i = 0; i < line.size(); ++index) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    const std::size_t start = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
    const std::string_view field = line.substr(start, i - start);
    if (field.empty()) break;
    const std::size_t eq = field.find('=');
    const std::string refusal =
        eq == std::string_view::npos
            ? std::string("'").append(field).append("' is not a setting (name=value expected)")
            : SetSetting(layer, field.substr(0, eq), field.substr(eq + 1));
    if (!refusal.empty()) refused(index, refusal);
  }
}

std::string SetSettingsFromLine(SettingsLayer& layer, std::string_view line) {
  std::string first;
  SetSettingsFields(layer, line, [&](int, const std::string& message) {
    if (first.empty()) first = message;
  });
  return first;
}

void Overlay(StartingValues& start, const SettingsLayer& layer) {
  GameSettings& s = start.settings;
  if (layer.skill) s.skillLevel = *layer.skill;
  if (layer.range) s.problemRange = *layer.range;
  if (layer.minutes) s.runTimeMinutes = *layer.minutes;
  if (layer.joystick) s.joystickControl = *layer.joystick;
  if (layer.tables) start.practice.tables = *layer.tables;
  if (layer.ops) start.practice.ops = *layer.ops;
  if (layer.adaptive) start.adaptive = *layer.adaptive;
}

std::string SettingText(const StartingValues& start, std::string_view name) {
  const GameSettings& s = start.settings;
  if (name == "skill") return std::to_string(s.skillLevel);
  if (name == "range") return std::to_string(s.problemRange);
  if (name == "minutes") return std::to_string(s.runTimeMinutes);
  if (name == "joystick") return s.joystickControl ? "y" : "n";
  if (name == "tables") {
    const std::string tables = TablesText(start.practice.tables);
    return tables.empty() ? "all" : tables;
  }
  if (name == "ops") return OpsName(start.practice.ops);
  if (name == "adaptive") return start.adaptive ? "y" : "n";
  return "";
}

std::string SettingsLine(const StartingValues& start) {
  std::string line;
  for (std::string_view name : kSettingNames) {
    if (!line.empty()) line += ' ';
    line += name;
    line += '=';
    line += SettingText(start, name);
  }
  if (start.adaptive) line += " adaptive=y";
  return line;
}

bool IsOriginal(const StartingValues& start) {
  return SettingsLine(start) == SettingsLine(StartingValues{});
}

}  // namespace gq
