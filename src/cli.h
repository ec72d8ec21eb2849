#pragma once
// The command line of gorbel. Names and meanings are a contract for scripts and tools: add
// options, never rename them.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "settings/setting_values.h"

namespace gq {

struct CommandLine {
  bool help = false;
  bool version = false;
  bool headless = false;
  std::string script;
  std::optional<uint32_t> ticks;
  std::optional<int64_t> untilMs;
  std::string trace;
  std::string record;
  std::string data;
  int scale = 0;
  bool fullscreen = false;
  bool squareAspect = false;
  bool mute = false;
  std::string renderer;
  std::string lang;  // --lang CODE: the window's language, over the settings and the desktop's
  // The practice record.
  std::string player;   // --player NAME; "" is the account's user name
  std::string history;  // --history FILE; "" is the default database (window runs only)
  // Every --player and --history given, in order (gorbel report takes several; a game one).
  std::vector<std::string> players;
  std::vector<std::string> histories;
  bool noHistory = false;  // --no-history
  // gorbel report [--player NAME]... [--class] [--since DATE] [--out DIR] [--history FILE|DIR]...
  //               [--csv-separator ,|;] [--forget [--yes]]
  bool report = false;
  bool classReport = false;  // --class
  bool forget = false;
  bool yes = false;   // --yes: --forget asks nothing
  std::string since;  // YYYY-MM-DD
  std::string out;
  char csvSeparator = ',';   // --csv-separator: ',' or ';'
  SettingsLayer settings;    // --skill, --range, --minutes, --joystick, --tables, --ops
  bool classic = false;      // the original's starting values; no settings read or saved
  std::string settingsFile;  // read instead of the settings files; the menu's choices go there
};

// Parses the arguments (without the program name). On a bad command line returns nullopt and
// sets error to a one-line message.
std::optional<CommandLine> ParseCommandLine(const std::vector<std::string>& args,
                                            std::string& error);

// What --help prints: every option of the table of options, with the settings' (from
// settings/setting_table.h), in their groups.
std::string UsageText();  // in the language in use

}  // namespace gq
