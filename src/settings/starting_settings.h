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

#include "i18n/translate.h"
#include "settings/setting_values.h"

namespace gq {

// The folder and name of a settings file under an XDG config folder.
inline constexpr const char* kSettingsFileName = "gorbel-qex/settings.conf";
// The machine's own settings file, read whatever the environment says: a user can change
// XDG_CONFIG_DIRS, but not this path, so the class's lock and roster set here hold.
inline constexpr const char* kMachineSettingsFile = "/etc/xdg/gorbel-qex/settings.conf";

struct SettingsRequest {
  bool headless = false;
  bool classic = false;
  std::string settingsFile;
  SettingsLayer script;
  SettingsLayer commandLine;
  std::string machineFile = kMachineSettingsFile;  // another only in tests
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
  // The machine's language ("" : the environment's), and the file that gave it.
  std::string language;
  std::string languageFile;
};

// What the window and the page say in the options menu when the settings are locked.
inline constexpr const char* kLockedMenuNotice =
    N_("Locked: these choices last until the game is closed");

// Looks up an environment variable (std::getenv, or a table in tests); null when unset.
using Environment = std::function<const char*(const char*)>;
Environment ProcessEnvironment();

// The system-wide files in the order they are read: the least important folder of
// XDG_CONFIG_DIRS first. Folders that are not absolute are left out, as XDG asks.
std::vector<std::string> SystemSettingsFiles(const Environment& env);
// The user's file; empty when neither XDG_CONFIG_HOME nor HOME gives a folder.
std::string UserSettingsFile(const Environment& env);

// The class's settings (lock, players, new_players): "lock = yes" counts only in the files for
// every user (or --settings-file); in the user's own file it is refused, so a user cannot unset
// it. Once a file for every user sets one of the three, the user's file cannot change it, and
// what the machine's own file (machineFile, read first and always) sets, no other file can. A
// file for every user that exists but cannot be read (too large, not a regular file) fails
// closed: locked, and no name off the roster.
StartingSettings ChooseStartingSettings(const SettingsRequest& request, const Environment& env);

// Whether name may play under the class's settings: always, unless the roster is set and new
// players are not let in, when only a name on it may.
bool MayPlay(const StartingSettings& s, const std::string& name);

}  // namespace gq
