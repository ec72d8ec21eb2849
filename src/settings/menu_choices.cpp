#include "settings/menu_choices.h"

#include <exception>

#include "settings/settings_file.h"
#include "trace_reader/trace_record.h"

namespace gq {
namespace {

struct MenuSetting {
  std::string_view event;  // the "name" of the game's "setting" event
  std::string_view name;   // the name in the settings file
};
constexpr MenuSetting kMenuSettings[] = {{"skillLevel", "skill"},
                                         {"problemRange", "range"},
                                         {"runTimeMinutes", "minutes"},
                                         {"joystickControl", "joystick"}};

}  // namespace

MenuChoiceSaver::MenuChoiceSaver(std::string path, Report report)
    : path_(std::move(path)), report_(std::move(report)) {}

void MenuChoiceSaver::Line(std::string_view line) try {
  // Cheap test first: most lines are not settings.
  if (line.find("\"ev\":\"setting\"") == std::string_view::npos) return;
  const std::optional<TraceRecord> record = ParseTraceLine(line);
  if (!record || record->ev != "setting") return;
  const std::string event = record->Str("name");
  for (const MenuSetting& m : kMenuSettings) {
    if (event != m.event) continue;
    const TraceValue* v = record->Find("value");
    if (v == nullptr) return;
    const std::string value = v->kind == TraceValue::Kind::Bool
                                  ? (v->flag ? "y" : "n")
                                  : std::to_string(record->Int("value"));
    const Status saved = SaveSetting(path_, m.name, value);
    if (!saved && report_)
      report_("cannot save the setting " + std::string(m.name) + ": " + saved.error());
    return;
  }
} catch (const std::exception& e) {
  if (report_) report_(std::string("cannot save the setting: ") + e.what());
}

}  // namespace gq
