/*
 * Turns setting text into a SettingsLayer and starting values back into text, leaving what differs
 * between settings to the rows of the table. A line is cut into fields, SetSetting finds each
 * field's row and runs its parse, and Overlay later lays the filled layer over StartingValues. The
 * setters answer with a message, empty when the value was accepted.
 */
#include "settings/setting_values.h"

#include "settings/setting_table.h"
#include "settings/setting_text.h"

namespace gq {

std::string SetSetting(SettingsLayer& layer, std::string_view name, std::string_view value,
                       std::string_view shownName) {
  const std::string shown(shownName.empty() ? name : shownName);
  const SettingDescriptor* d = FindSetting(name);
  if (d == nullptr)
    return "unknown setting '" + shown + "'; the settings are " + SettingNamesText();
  std::string why;
  if (d->parse(layer, TrimBlanks(value), why)) return "";
  const std::string accepted = "; accepted: " + std::string(d->accepted);
  if (!why.empty()) return "bad value for " + shown + ": " + why + accepted;
  return "bad value '" + std::string(value) + "' for " + shown + accepted;
}

void SetSettingsFields(SettingsLayer& layer, std::string_view line,
                       const std::function<void(int field, const std::string& message)>& refused) {
  int index = 0;
  // index moves on after a refused field too, so it gives the place in the line: in "skill=3
  // oops", oops has no "=" and is refused as field 1.
  for (std::size_t i = 0; i < line.size(); ++index) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    const std::size_t start = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
    const std::string_view field = line.substr(start, i - start);
    // Blanks at the line's end leave an empty field, which is not refused.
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
  for (const SettingDescriptor& d : Settings()) {
    if (d.overlay != nullptr) d.overlay(start, layer);
  }
}

std::string SettingText(const StartingValues& start, std::string_view name) {
  const SettingDescriptor* d = FindSetting(name);
  return d != nullptr && d->text != nullptr ? d->text(start) : "";
}

std::string SettingsLine(const StartingValues& start) {
  std::string line;
  for (const SettingDescriptor& d : Settings()) {
    if (d.line == InSettingsLine::Never) continue;
    // text is called without a null check, so a row that has none must be marked Never.
    const std::string text = d.text(start);
    if (d.line == InSettingsLine::WhenChanged && text == d.text(StartingValues{})) continue;
    if (!line.empty()) line += ' ';
    line.append(d.name).append("=").append(text);
  }
  return line;
}

// Compares the written lines, so a setting marked Never makes no difference here.
bool IsOriginal(const StartingValues& start) {
  return SettingsLine(start) == SettingsLine(StartingValues{});
}

}  // namespace gq
