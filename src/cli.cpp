#include "cli.h"

#include <charconv>
#include <initializer_list>

#include "settings/roster.h"

namespace gq {

const char* const kUsage =
    "Usage: gorbel [options]\n"
    "A times-table arcade game: fire at the ship whose problem has the gorbel's answer.\n"
    "\n"
    "Window:\n"
    "  --fullscreen          start in desktop fullscreen (F11 or Alt+Enter toggles)\n"
    "  --window              start in a window (the default)\n"
    "  --scale N             window of 320N x 240N pixels (default 960x720;\n"
    "                        320N x 200N with --aspect square)\n"
    "  --aspect square|4:3   pixel shape: square, or 4:3 like a PC monitor (default)\n"
    "  --renderer NAME       SDL renderer: software, opengl, ... (default: chosen for the "
    "machine)\n"
    "  --mute                start with the sound off (M turns it on)\n"
    "\n"
    "Starting values (over those of the settings files, see below):\n"
    "  --skill N             skill level 1..9: how fast the ships come (the original: 7)\n"
    "  --range N             problem range 3, 6 or 9: the largest first number (9)\n"
    "  --minutes N           run time of a game, 1..5 minutes (2)\n"
    "  --joystick y|n        joystick control: the button starts games and fires (n)\n"
    "  --tables LIST         practise only these tables, e.g. 2,5 (any of 1..9; all)\n"
    "  --ops OPS             which problems: both, multiply or divide (both)\n"
    "  --adaptive            adaptive practice: the player's record chooses the problems\n"
    "                        (due and missed facts come back, known ones now and then, four\n"
    "                        new ones a day); the answer shows after a miss\n"
    "  --classic             the original's values; read and save no settings\n"
    "  --settings-file FILE  read and save FILE instead of the settings files\n"
    "\n"
    "Game files and recording:\n"
    "  --data DIR            read the game files from DIR\n"
    "  --record FILE         write the input of the run as a headless script\n"
    "  --trace FILE          write the run's events as JSON lines\n"
    "\n"
    "Headless runs (no window, virtual clock):\n"
    "  --headless            run without a window; needs --script (and takes none of the\n"
    "                        window's options)\n"
    "  --script FILE         input events, one a line: <ms> key <name> | button down | button up\n"
    "                        | break | screenshot <file.png> | dump <file> | end\n"
    "  --ticks N             clock ticks since midnight at start-up (fixes the random seed)\n"
    "  --until-ms N          end the run at N emulated milliseconds\n"
    "\n"
    "Practice record (what each game played, kept on this machine):\n"
    "  --player NAME         whose record the games join, at most 40 characters (default:\n"
    "                        the name chosen from the roster, else your user name)\n"
    "  --history FILE        the record's database (default:\n"
    "                        $XDG_DATA_HOME/gorbel-qex/history.sqlite); headless runs\n"
    "                        record only with it\n"
    "  --no-history          play without recording\n"
    "\n"
    "Settings files, one \"name = value\" a line (skill, range, minutes, joystick, tables,\n"
    "ops, adaptive = yes|no): $XDG_CONFIG_DIRS/gorbel-qex/settings.conf for every user\n"
    "(/etc/xdg by default), then $XDG_CONFIG_HOME/gorbel-qex/settings.conf (~/.config by\n"
    "default), where the options menu saves the values chosen in it (not when the file for\n"
    "every user says lock = yes; players = Ana, Ben and new_players = yes|no hold a class's\n"
    "roster, and the window asks who is playing). Headless runs read only the script's\n"
    "\"# settings\" line and --settings-file, and save only into --settings-file.\n"
    "\n"
    "  --help                show this help\n"
    "  --version             show the version\n"
    "\n"
    "Usage: gorbel report [--player NAME]... [--class] [--since YYYY-MM-DD] [--out DIR]\n"
    "                     [--history FILE|DIR]...\n"
    "       gorbel report --forget [--yes] --player NAME [--history FILE]\n"
    "Writes report.html, grids.png, facts.csv and games.csv of a player's record into DIR\n"
    "(default: the current folder) and prints the five weakest facts. With several --player,\n"
    "each child's page is report-NAME.html (and grids-NAME.png), facts.csv and games.csv hold\n"
    "them all; --class does so for every player (or those given) and adds class.html and\n"
    "class.csv. --history may be given several times and may name a folder: every record in\n"
    "it (a database, or a page's .jsonl export) is read (never changed), players joined by\n"
    "name, a game copied twice counted once.\n"
    "Names match without regard to case. --forget deletes the player's record instead,\n"
    "after asking (--yes: without asking). A fact is asked when the wanted answer is on its\n"
    "ship; it is known when found at the first chance (the first shot, while the head first\n"
    "faces its ship) in more than 50% of its last 10 or so asks, asked 3 times or more in 2\n"
    "games or more; not known when found so in at most 25%; learning in between; too few\n"
    "under 3 asks.\n";

namespace {

// A calendar date YYYY-MM-DD.
bool IsDate(const std::string& text) {
  int y = 0, m = 0, d = 0;
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return false;
  auto digits = [&](std::size_t at, std::size_t n, int& out) {
    for (std::size_t i = at; i < at + n; ++i) {
      if (text[i] < '0' || text[i] > '9') return false;  // no sign
    }
    auto [end, ec] = std::from_chars(text.data() + at, text.data() + at + n, out);
    return ec == std::errc() && end == text.data() + at + n;
  };
  if (!digits(0, 4, y) || !digits(5, 2, m) || !digits(8, 2, d)) return false;
  constexpr int kDays[12] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  return m >= 1 && m <= 12 && d >= 1 && d <= kDays[m - 1] && (m != 2 || d <= 28 || leap);
}

template <typename T>
bool ParseNumber(const std::string& text, T& value) {
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return ec == std::errc() && end == text.data() + text.size();
}

bool IsSettingOption(std::string_view arg) {
  for (std::string_view name : kSettingNames) {
    if (arg.size() == name.size() + 2 && arg.substr(0, 2) == "--" && arg.substr(2) == name) {
      return true;
    }
  }
  return false;
}

}  // namespace

std::optional<CommandLine> ParseCommandLine(const std::vector<std::string>& args,
                                            std::string& error) {
  CommandLine c;
  std::string windowOnly;    // the first option given that only the window host has
  std::string givenSetting;  // the last setting option given
  std::size_t start = 0;
  if (!args.empty() && args[0] == "report") {
    c.report = true;
    start = 1;
  }
  std::vector<std::string> given;
  for (std::size_t i = start; i < args.size(); ++i) {
    std::string arg = args[i];
    std::string value;
    bool hasInlineValue = false;
    if (std::size_t eq = arg.find('='); arg.rfind("--", 0) == 0 && eq != std::string::npos) {
      value = arg.substr(eq + 1);
      arg = arg.substr(0, eq);
      hasInlineValue = true;
    }
    auto next = [&](std::string& out) {
      if (hasInlineValue) {
        out = value;
        return true;
      }
      if (i + 1 >= args.size()) {
        error = "option " + arg + " needs a value";
        return false;
      }
      out = args[++i];
      return true;
    };
    auto bad = [&](const std::string& v) {
      error = "bad value '" + v + "' for " + arg;
      return std::nullopt;
    };
    auto flag = [&](bool& f) {
      if (hasInlineValue) {
        error = "option " + arg + " takes no value";
        return false;
      }
      f = true;
      return true;
    };

    std::string v;
    if (windowOnly.empty() && (arg == "--fullscreen" || arg == "--scale" || arg == "--aspect" ||
                               arg == "--renderer" || arg == "--record")) {
      windowOnly = arg;
    }
    given.push_back(arg);
    if (arg == "--help" || arg == "-h") {
      if (!flag(c.help)) return std::nullopt;
    } else if (arg == "--version") {
      if (!flag(c.version)) return std::nullopt;
    } else if (arg == "--headless") {
      if (!flag(c.headless)) return std::nullopt;
    } else if (arg == "--fullscreen") {
      if (!flag(c.fullscreen)) return std::nullopt;
    } else if (arg == "--window") {
      bool w = false;
      if (!flag(w)) return std::nullopt;
      c.fullscreen = false;
    } else if (arg == "--mute") {
      if (!flag(c.mute)) return std::nullopt;
    } else if (arg == "--script") {
      if (!next(c.script)) return std::nullopt;
      if (c.script.empty()) return bad(c.script);
    } else if (arg == "--trace") {
      if (!next(c.trace)) return std::nullopt;
      if (c.trace.empty()) return bad(c.trace);
    } else if (arg == "--record") {
      if (!next(c.record)) return std::nullopt;
      if (c.record.empty()) return bad(c.record);
    } else if (arg == "--adaptive") {
      bool on = false;
      if (!flag(on)) return std::nullopt;
      c.settings.adaptive = true;
      givenSetting = arg;
    } else if (arg == "--classic") {
      if (!flag(c.classic)) return std::nullopt;
    } else if (arg == "--settings-file") {
      if (!next(c.settingsFile)) return std::nullopt;
      if (c.settingsFile.empty()) return bad(c.settingsFile);
    } else if (IsSettingOption(arg)) {
      if (!next(v)) return std::nullopt;
      error = SetSetting(c.settings, std::string_view(arg).substr(2), v, arg);
      if (!error.empty()) return std::nullopt;
      givenSetting = arg;
    } else if (arg == "--data") {
      if (!next(c.data)) return std::nullopt;
      if (c.data.empty()) return bad(c.data);
    } else if (arg == "--renderer") {
      if (!next(c.renderer)) return std::nullopt;
      if (c.renderer.empty()) return bad(c.renderer);
    } else if (arg == "--ticks") {
      uint32_t t = 0;
      if (!next(v)) return std::nullopt;
      if (!ParseNumber(v, t)) return bad(v);
      c.ticks = t;
    } else if (arg == "--until-ms") {
      int64_t ms = 0;
      if (!next(v)) return std::nullopt;
      if (!ParseNumber(v, ms) || ms < 0 || ms > 1'000'000'000'000) return bad(v);
      c.untilMs = ms;
    } else if (arg == "--scale") {
      int s = 0;
      if (!next(v)) return std::nullopt;
      if (!ParseNumber(v, s) || s < 1 || s > 16) return bad(v);
      c.scale = s;
    } else if (arg == "--aspect") {
      if (!next(v)) return std::nullopt;
      if (v == "square") {
        c.squareAspect = true;
      } else if (v == "4:3" || v == "pc") {
        c.squareAspect = false;
      } else {
        return bad(v);
      }
    } else if (arg == "--player") {
      if (!next(c.player)) return std::nullopt;
      c.player = std::string(TrimmedName(c.player));
      if (const std::string why = WhyNotAPlayerName(c.player); !why.empty()) {
        error = "bad value for --player: " + why;
        return std::nullopt;
      }
      c.players.push_back(c.player);
    } else if (arg == "--history") {
      if (!next(c.history)) return std::nullopt;
      if (c.history.empty()) return bad(c.history);
      c.histories.push_back(c.history);
    } else if (arg == "--no-history") {
      if (!flag(c.noHistory)) return std::nullopt;
    } else if (arg == "--since") {
      if (!next(c.since)) return std::nullopt;
      if (!IsDate(c.since)) {
        bad(c.since);
        error += "; write a day of the calendar as YYYY-MM-DD, such as 2026-09-01";
        return std::nullopt;
      }
    } else if (arg == "--out") {
      if (!next(c.out)) return std::nullopt;
      if (c.out.empty()) return bad(c.out);
    } else if (arg == "--forget") {
      if (!flag(c.forget)) return std::nullopt;
    } else if (arg == "--yes") {
      if (!flag(c.yes)) return std::nullopt;
    } else if (arg == "--class") {
      if (!flag(c.classReport)) return std::nullopt;
    } else {
      error = "unknown option '" + args[i] + "'";
      return std::nullopt;
    }
  }
  auto in = [](const std::string& name, std::initializer_list<const char*> names) {
    for (const char* n : names) {
      if (name == n) return true;
    }
    return false;
  };
  for (const std::string& name : given) {
    if (c.report && !in(name, {"--help", "-h", "--player", "--history", "--since", "--out",
                               "--forget", "--yes", "--class"})) {
      error = name + " is not an option of gorbel report";
      return std::nullopt;
    }
    if (!c.report && in(name, {"--since", "--out", "--forget", "--yes", "--class"})) {
      error = name + " is an option of gorbel report";
      return std::nullopt;
    }
  }
  if (c.report) {
    if (c.forget && c.player.empty()) {
      error = "--forget needs --player NAME (whose record to delete)";
      return std::nullopt;
    }
    if (c.forget && (!c.since.empty() || !c.out.empty() || c.classReport)) {
      error = "--forget deletes the whole record; it takes no --since, --out or --class";
      return std::nullopt;
    }
    if (c.forget && (c.players.size() > 1 || c.histories.size() > 1)) {
      error =
          "--forget deletes one player's record from one file: give --player and --history "
          "once";
      return std::nullopt;
    }
    if (c.yes && !c.forget) {
      error = "--yes confirms --forget; there is nothing else to confirm";
      return std::nullopt;
    }
    return c;
  }
  if (c.players.size() > 1 || c.histories.size() > 1) {
    error = std::string(c.players.size() > 1 ? "--player" : "--history") +
            " is given once for a game (gorbel report takes several)";
    return std::nullopt;
  }
  if (c.noHistory && !c.history.empty()) {
    error = "--no-history and --history FILE exclude each other";
    return std::nullopt;
  }
  if (c.classic && (!givenSetting.empty() || !c.settingsFile.empty())) {
    error = "--classic starts with the original's values; leave out " +
            (givenSetting.empty() ? std::string("--settings-file") : givenSetting);
    return std::nullopt;
  }
  if (c.headless && c.script.empty()) {
    error = "--headless needs --script FILE";
    return std::nullopt;
  }
  if (c.headless && !windowOnly.empty()) {
    error = windowOnly + " is for the window; --headless has none" +
            (windowOnly == "--record" ? " (its script already is the run's input)" : "");
    return std::nullopt;
  }
  if (!c.headless && !c.script.empty()) {
    error = "--script needs --headless";
    return std::nullopt;
  }
  return c;
}

}  // namespace gq
