#include "settings/starting_settings.h"

#include <cstdlib>
#include <string_view>

#include "settings/settings_file.h"

namespace gq {
namespace {

bool IsAbsolute(std::string_view folder) {
  return !folder.empty() && folder.front() == '/';
}

std::string InFolder(std::string folder) {
  if (folder.back() != '/') folder += '/';
  return folder + kSettingsFileName;
}

}  // namespace

Environment ProcessEnvironment() {
  return [](const char* name) { return std::getenv(name); };
}

std::vector<std::string> SystemSettingsFiles(const Environment& env) {
  const char* dirs = env("XDG_CONFIG_DIRS");
  std::string_view list = dirs != nullptr && *dirs != '\0' ? dirs : "/etc/xdg";
  std::vector<std::string> files;
  while (!list.empty()) {
    const std::size_t colon = list.find(':');
    const std::string_view folder = list.substr(0, colon);
    if (IsAbsolute(folder)) files.insert(files.begin(), InFolder(std::string(folder)));
    if (colon == std::string_view::npos) break;
    list.remove_prefix(colon + 1);
  }
  return files;
}

std::string UserSettingsFile(const Environment& env) {
  const char* config = env("XDG_CONFIG_HOME");
  if (config != nullptr && IsAbsolute(config)) return InFolder(config);
  const char* home = env("HOME");
  if (home != nullptr && IsAbsolute(home)) return InFolder(std::string(home) + "/.config");
  return "";
}

StartingSettings ChooseStartingSettings(const SettingsRequest& request, const Environment& env) {
  StartingSettings s;
  if (request.classic) return s;
  std::vector<std::string> files;
  if (!request.settingsFile.empty()) {
    files.push_back(request.settingsFile);
    s.saveTo = request.settingsFile;
  } else if (!request.headless) {
    files = SystemSettingsFiles(env);
    s.saveTo = UserSettingsFile(env);
    if (!s.saveTo.empty()) files.push_back(s.saveTo);
  }
  if (request.headless) Overlay(s.values, request.script);
  const std::string usersFile = request.settingsFile.empty() ? s.saveTo : "";
  for (const std::string& file : files) {
    const SettingsLayer layer = ReadSettingsFile(file, s.refusals);
    Overlay(s.values, layer);
    if (layer.players) s.players = *layer.players;
    if (layer.newPlayers) s.newPlayers = *layer.newPlayers;
    if (layer.askEachGame) s.askEachGame = *layer.askEachGame;
    if (layer.records) s.records = *layer.records;
    if (layer.device) s.device = *layer.device;
    if (layer.lock && file == usersFile) {
      s.refusals.push_back(file +
                           ": lock counts only in the settings file for every user of the "
                           "machine, so a user cannot unset it (line left out)");
    } else if (layer.lock) {
      s.locked = *layer.lock;
    }
  }
  if (s.locked) s.saveTo.clear();
  Overlay(s.values, request.commandLine);
  return s;
}

}  // namespace gq
