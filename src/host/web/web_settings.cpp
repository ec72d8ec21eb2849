#include "host/web/web_settings.h"

#include <string>
#include <string_view>

#include "host/web/web_bridge.h"
#include "settings/setting_values.h"

namespace gq {

StartingValues PageStartingValues() {
  // Far more than the six settings the page can give.
  char buffer[1024];
  const int length = gq_web_start_settings(buffer, sizeof buffer);
  const std::string_view fields(buffer, length > 0 ? static_cast<std::size_t>(length) : 0);
  SettingsLayer layer;
  int index = 0;
  for (std::size_t at = 0; at < fields.size(); ++index) {
    std::size_t end = fields.find(' ', at);
    if (end == std::string_view::npos) end = fields.size();
    const std::string_view field = fields.substr(at, end - at);
    at = end + 1;
    const std::size_t eq = field.find('=');
    const std::string refusal =
        eq == std::string_view::npos
            ? "'" + std::string(field) + "' is not a setting (name=value expected)"
            : SetSetting(layer, field.substr(0, eq), field.substr(eq + 1));
    if (!refusal.empty()) gq_web_setting_refused(index, refusal.c_str());
  }
  StartingValues start;
  Overlay(start, layer);
  return start;
}

}  // namespace gq
