#include "host/web/web_settings.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "host/web/web_bridge.h"
#include "settings/setting_values.h"

namespace gq {

StartingValues PageStartingValues() {
  // As long as the page's fields are: asked for their length first, so none is cut.
  const int needed = gq_web_start_settings(nullptr, 0);
  std::vector<char> buffer(static_cast<std::size_t>(needed > 0 ? needed : 0) + 1);
  const int length = gq_web_start_settings(buffer.data(), static_cast<int>(buffer.size()));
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

}  // namespace gq
