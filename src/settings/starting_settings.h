#pragma once
// Where a run's starting values come from, and where the options menu's choices are saved.
//   Desktop: the original's values, then the system-wide settings files (XDG_CONFIG_DIRS,
//   /etc/xdg by default), then the user's (XDG_CONFIG_HOME, ~/.config by default), then the
//   command line. The menu's choices are saved in the user's file.
//   Headless: nothing is read and nothing saved but what is asked for: the script's
//   "# settings" lines, then --settings-file, then the command line.
//   --settings-file FILE: FILE instead of the system and user files, also for saving.
//   --classic: the original's values; nothing is read or saved.
#include <functional>
#include <string>
#include <vector>

#include "settings/setting_values.h"

namespace gq {

// The folder and name of a settings file under an XDG config folder.
inline constexpr const char* kSettingsFileName = "gorbel-qex/settings.conf";

struct SettingsRequest {
  bool headless = false;
  bool classic = false;
  std::string settingsFile;
  SettingsLayer script;
  SettingsLayer commandLine;
};

struct StartingSettings {
  StartingValues values;
  std::string saveTo;                 // empty: the menu's choices are not saved
  std::vector<std::string> refusals;  // the files' refused lines, each naming file and line
  // A class's settings from the files: the roster (empty: none), whether a name not on it may be
  // typed, and the lock (the menu's choices are then kept to the run: saveTo is empty).
  std::vector<std::string> players;
  bool newPlayers = true;
  bool askEachGame = true;  // the question comes back after each game's end
  std::string records;      // the class record folder; "" for none
  std::string device;       // this device's name in it; "" for the host name
  bool locked = false;
};

// What the window and the page say in the options menu when the settings are locked.
inline constexpr const char* kLockedMenuNotice =
    "Locked: these choices last until the game is closed";

// Looks up an environment variable (std::getenv, or a table in tests); null when unset.
using Environment = std::function<const char*(const char*)>;
Environment ProcessEnvironment();

// The system-wide files in the order they are read: the least important folder of
// XDG_CONFIG_DIRS first. Folders that are not absolute are left out, as XDG asks.
std::vector<std::string> SystemSettingsFiles(const Environment& env);
// The user's file; empty when neither XDG_CONFIG_HOME nor HOME gives a folder.
std::string UserSettingsFile(const Environment& env);

// "lock = yes" counts only in the files for every user (or --settings-file); in the user's own
// file it is refused, so a user cannot unset it.
StartingSettings ChooseStartingSettings(const SettingsRequest& request, const Environment& env);

}  // namespace gq
