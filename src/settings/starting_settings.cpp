/*
 * Works out a run's starting values by laying settings layers over one another, so that a later
 * layer wins. The environment gives the list of files, each file is read in turn, and the command
 * line goes on last. Class settings break the later-wins rule: the loop remembers which file set
 * each one and refuses some later changes. Refusals pile up in the result, and reading goes on.
 */
#include "settings/starting_settings.h"

#include <algorithm>
#include <cstdlib>
#include <string_view>

#include "names/player_key.h"
#include "settings/settings_file.h"

namespace gq {
namespace {

bool IsAbsolute(std::string_view folder) {
  return !folder.empty() && folder.front() == '/';
}

// The folder must not be empty, because back() is called on it; callers pass only absolute paths.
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
    // XDG lists the most important folder first, so inserting at the front reverses the list:
    // "/a:/b" gives /b's file, then /a's, and /a wins by being read last. Empty entries, as in
    // "/a::/b", fail the absolute test.
    if (IsAbsolute(folder)) files.insert(files.begin(), InFolder(std::string(folder)));
    // Without this break, npos + 1 would wrap to 0 and the last folder would be read forever.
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
  // Returns before any layer is applied, the command line included.
  if (request.classic) return s;
  std::vector<std::string> files;
  if (!request.settingsFile.empty()) {
    files.push_back(request.settingsFile);
    s.saveTo = request.settingsFile;
  } else if (!request.headless) {
    files = SystemSettingsFiles(env);
    if (std::find(files.begin(), files.end(), request.machineFile) == files.end()) {
      files.insert(files.begin(), request.machineFile);
    }
    s.saveTo = UserSettingsFile(env);
    if (!s.saveTo.empty()) files.push_back(s.saveTo);
  }
  if (request.headless) Overlay(s.values, request.script);
  // Empty when a settings file was named, so that file counts as a class file and its lock is
  // accepted.
  const std::string usersFile = request.settingsFile.empty() ? s.saveTo : "";
  // Who set each of the class's settings: "" nobody yet, else the file.
  std::string playersBy, newPlayersBy, lockBy;
  bool failClosed = false;
  for (const std::string& file : files) {
    const bool users = file == usersFile;
    bool unreadable = false;
    const SettingsLayer layer = ReadSettingsFile(file, s.refusals, &unreadable);
    if (unreadable && !users && request.settingsFile.empty()) {
      failClosed = true;
      s.refusals.push_back(file +
                           ": the class's settings cannot be read, so they are kept locked and "
                           "only names on the roster may play");
    }
    Overlay(s.values, layer);
    // Whether this file may set a class's setting already set by the file by.
    auto may = [&](const char* name, const std::string& by) {
      if (by.empty()) return true;
      // Among the system files a later one may replace an earlier one's class setting, unless the
      // machine's file set it. The user's file may replace none of them.
      const bool machines = by == request.machineFile && request.settingsFile.empty();
      if (!users && !machines) return true;
      s.refusals.push_back(file + ": " + name + " is set in " + by +
                           (users ? ", the settings file for every user of the machine"
                                  : ", the machine's own settings file") +
                           ", so it cannot be changed here (line left out)");
      return false;
    };
    if (layer.players && may("players", playersBy)) {
      s.players = *layer.players;
      // The user's file is not recorded as a setter, since it binds no other file.
      if (!users) playersBy = file;
    }
    if (layer.newPlayers && may("new_players", newPlayersBy)) {
      s.newPlayers = *layer.newPlayers;
      if (!users) newPlayersBy = file;
    }
    if (layer.language) {
      s.language = *layer.language;
      s.languageFile = file;
    }
    if (layer.askEachGame) s.askEachGame = *layer.askEachGame;
    if (layer.records) s.records = *layer.records;
    if (layer.device) s.device = *layer.device;
    if (layer.lock && users) {
      s.refusals.push_back(file +
                           ": lock counts only in the settings file for every user of the "
                           "machine, so a user cannot unset it (line left out)");
    } else if (layer.lock && may("lock", lockBy)) {
      s.locked = *layer.lock;
      lockBy = file;
    }
  }
  // Applied after the loop so that no readable file can undo it with its own lock or new_players
  // line.
  if (failClosed) {
    s.locked = true;
    s.newPlayers = false;
  }
  // Waits until every file is read, because a later system file may still change the lock.
  if (s.locked) s.saveTo.clear();
  Overlay(s.values, request.commandLine);
  return s;
}

bool MayPlay(const StartingSettings& s, const std::string& name) {
  // Once new players are barred, an empty roster admits nobody.
  if (s.newPlayers) return true;
  return std::any_of(s.players.begin(), s.players.end(),
                     [&](const std::string& p) { return SamePlayer(p, name); });
}

}  // namespace gq
