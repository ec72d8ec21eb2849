/*
 * Carries starting values between the page and a run. PageStartingValues copies the page's fields
 * out of the bridge, reads them into a SettingsLayer and lays that over default StartingValues;
 * the JSON and run-head functions send values and the table of settings back as text. Nothing is
 * kept here between calls, so each run asks the page afresh.
 */
#include "host/web/web_settings.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "host/common/script.h"
#include "host/web/web_bridge.h"
#include "platform/trace.h"
#include "platform/trace_names.h"
#include "settings/setting_table.h"
#include "settings/setting_values.h"

namespace gq {

StartingValues PageStartingValues() {
  // As long as the page's fields are: asked for their length first, so none is cut.
  const int needed = gq_web_start_settings(nullptr, 0);
  // A zero or negative answer still gives a buffer of one byte, so the second call has somewhere
  // to write.
  std::vector<char> buffer(static_cast<std::size_t>(needed > 0 ? needed : 0) + 1);
  const int length = gq_web_start_settings(buffer.data(), static_cast<int>(buffer.size()));
  // The second answer is held to 0..buffer.size() - 1, so the view cannot run past the buffer even
  // if the two answers differ.
  const std::string_view fields(
      buffer.data(), std::clamp<std::size_t>(length > 0 ? length : 0, 0, buffer.size() - 1));
  SettingsLayer layer;
  SetSettingsFields(layer, fields, [](int field, const std::string& message) {
    gq_web_setting_refused(field, message.c_str());
  });
  StartingValues start;
  Overlay(start, layer);
  return start;
}

std::string StartingValuesJson(const StartingValues& start) {
  const GameSettings& s = start.settings;
  std::string json = "{";
  json.append(JsonString(trace_field::kSkill)).append(":").append(std::to_string(s.skillLevel));
  json.append(",").append(JsonString(trace_field::kRange)).append(":");
  json.append(std::to_string(s.problemRange));
  json.append(",").append(JsonString(trace_field::kMinutes)).append(":");
  json.append(std::to_string(s.runTimeMinutes));
  json.append(",").append(JsonString(trace_field::kJoystick)).append(":");
  json.append(s.joystickControl ? "true" : "false");
  json.append(",").append(JsonString(trace_field::kTables)).append(":");
  json.append(JsonString(TablesText(start.practice.tables)));
  json.append(",").append(JsonString(trace_field::kOps)).append(":");
  json.append(JsonString(OpsName(start.practice.ops)));
  // The mode key is written only for adaptive play; a reader must take its absence as the other
  // case.
  if (start.adaptive) {
    json.append(",").append(JsonString(trace_field::kMode)).append(":");
    json.append(JsonString(trace_mode::kAdaptive));
  }
  return json + "}";
}

std::string SettingTableJson() {
  std::string json = "{\"settings\":[";
  bool first = true;
  for (const SettingDescriptor& d : Settings()) {
    if (!first) json += ",";
    first = false;
    const char* line = d.line == InSettingsLine::Always        ? "always"
                       : d.line == InSettingsLine::WhenChanged ? "changed"
                                                               : "never";
    json += "{\"name\":" + JsonString(d.name) + ",\"menu\":" + JsonString(d.menuEvent) +
            ",\"line\":\"" + line +
            "\",\"flag\":" + (d.option == AsOption::Flag ? "true" : "false") + "}";
  }
  // The default StartingValues, in the same shape as those of a run.
  return json + "],\"original\":" + StartingValuesJson(StartingValues{}) + "}";
}

void TellRunHead(uint32_t ticks, const StartingValues& start) {
  // Original values give an empty settings text, both for the script head and for the page.
  const std::string settings = IsOriginal(start) ? "" : SettingsLine(start);
  std::string head;
  for (const std::string& line : ScriptHead(ticks, settings)) {
    head += (head.empty() ? "" : "\n") + line;
  }
  gq_web_run_head(head.c_str(), settings.c_str());
}

}  // namespace gq
