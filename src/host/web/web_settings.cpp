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
  SetSettingsFields(layer, fields, [](int field, const std::string& message) {
    gq_web_setting_refused(field, message.c_str());
  });
  StartingValues start;
  Overlay(start, layer);
  return start;
}

}  // namespace gq
