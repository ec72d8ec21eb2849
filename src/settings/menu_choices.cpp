/*
 * Picks the setting events out of the game's trace and writes their values to the settings file,
 * using the setting table to turn the menu's name for a setting into the file's name.
 */
#include "settings/menu_choices.h"

#include <exception>

#include "platform/trace_names.h"
#include "settings/setting_table.h"
#include "settings/settings_file.h"
#include "trace_reader/trace_record.h"

namespace gq {

MenuChoiceSaver::MenuChoiceSaver(std::string path, Report report)
    : path_(std::move(path)), report_(std::move(report)) {}

void MenuChoiceSaver::Line(std::string_view line) try {
  // Cheap test first: most lines are not settings.
  if (TraceLineEvent(line) != trace_event::kSetting) return;
  const std::optional<TraceRecord> record = ParseTraceLine(line);
  if (!record || record->ev != trace_event::kSetting) return;
  const SettingDescriptor* d = FindMenuSetting(record->Str(trace_field::kName));
  if (d == nullptr) return;
  const TraceValue* v = record->Find(trace_field::kValue);
  if (v == nullptr) return;
  // The value must be text that the setting table can read back: a true flag becomes "y", the
  // number 7 becomes "7".
  const std::string value =
      MenuValueText(v->kind == TraceValue::Kind::Bool, v->flag, record->Int(trace_field::kValue));
  const Status saved = SaveSetting(path_, d->name, value);
  if (!saved && report_)
    report_("cannot save the setting " + std::string(d->name) + ": " + saved.error());
} catch (const std::exception& e) {
  // An exception from parsing or saving ends here as a report, so it does not reach the code that
  // passes on the trace line.
  if (report_) report_(std::string("cannot save the setting: ") + e.what());
}

}  // namespace gq
