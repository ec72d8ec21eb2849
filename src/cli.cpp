/*
 * Turns the program's arguments into a CommandLine or a single refusal message, and builds the
 * --help text, both from the table kOptions. A row of that table says where its option may be
 * given, how help shows it and which function stores its value; a name with no row is looked up
 * among the settings instead. Arguments are applied from left to right up to the first refusal.
 * Only when all of them have been applied are scopes and combinations checked, since an option may
 * conflict with one given later. A refusal gives the caller nullopt, so a half-filled CommandLine
 * never gets out.
 */
#include "cli.h"

#include <charconv>
#include <span>

#include "i18n/language.h"
#include "i18n/translate.h"
#include "settings/roster.h"
#include "settings/setting_table.h"

namespace gq {
namespace {

// A calendar date YYYY-MM-DD.
bool IsDate(const std::string& text) {
  int y = 0, m = 0, d = 0;
  // The length is tested first, so text[4], text[7] and the positions read by digits() all exist.
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return false;
  // Reads the n characters from position at into out, digits only. from_chars alone would take a
  // minus for an int: in "2026--1-05" the month's two characters are "-1", which the loop turns
  // down.
  auto digits = [&](std::size_t at, std::size_t n, int& out) {
    for (std::size_t i = at; i < at + n; ++i) {
      if (text[i] < '0' || text[i] > '9') return false;  // no sign
    }
    auto [end, ec] = std::from_chars(text.data() + at, text.data() + at + n, out);
    return ec == std::errc() && end == text.data() + at + n;
  };
  if (!digits(0, 4, y) || !digits(5, 2, m) || !digits(8, 2, d)) return false;
  constexpr int kDays[12] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // The century rule matters at both ends: 2000 is a leap year (divisible by 400), 1900 is not.
  const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  // The month's range must be tested before kDays[m - 1] is read, or month 00 would index before
  // the array. The table gives February 29 days, and the last test takes the 29th back in common
  // years: 2028-02-29 passes, 2026-02-29 does not.
  return m >= 1 && m <= 12 && d >= 1 && d <= kDays[m - 1] && (m != 2 || d <= 28 || leap);
}

// True only when the whole text is one number that fits T. Empty text, a leading plus or space, an
// overflow and trailing characters all fail, as does a minus for an unsigned T. "12x" fails but
// still leaves 12 in value, so callers parse into a local and copy it after their range check.
template <typename T>
bool ParseNumber(const std::string& text, T& value) {
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return ec == std::errc() && end == text.data() + text.size();
}

// Where an option may be given: in a game's run (the window's and the headless one's), only in
// the window's (refused with --headless), only in gorbel report, or in both a game and the report.
enum class Scope { Game, Window, Report, Both };

// The groups of --help, in order; each is printed with its heading, the starting values' options
// first in theirs.
enum class Group { Window, StartingValues, Files, Headless, Record, Program, None };

struct GroupText {
  Group group;
  const char* heading;  // printed before the group's options
  bool settings;        // the settings' options (settings/setting_table.h) come first
};

// The order of the rows is the order of the headings in --help. Group::None has no row here, which
// is what keeps its options out of the list. The texts are stored untranslated and go through _
// when UsageText prints them.
constexpr GroupText kGroups[] = {
    {Group::Window, N_("\nWindow:\n"), false},
    {Group::StartingValues,
     N_("\nStarting values (over those of the settings files, see below):\n"), true},
    {Group::Files, N_("\nGame files and recording:\n"), false},
    {Group::Headless, N_("\nHeadless runs (no window, virtual clock):\n"), false},
    {Group::Record, N_("\nPractice record (what each game played, kept on this machine):\n"),
     false},
    {Group::Program,
     N_("\nSettings files, one \"name = value\" a line (skill, range, minutes, joystick, tables,\n"
        "ops, adaptive = yes|no): $XDG_CONFIG_DIRS/gorbel-qex/settings.conf for every user\n"
        "(/etc/xdg by default), then $XDG_CONFIG_HOME/gorbel-qex/settings.conf (~/.config by\n"
        "default), where the options menu saves the values chosen in it (not when the file for\n"
        "every user says lock = yes; players = Ana, Ben and new_players = yes|no hold a class's\n"
        "roster, and the window asks who is playing, again after each game unless\n"
        "ask_each_game = no; records = FOLDER is the class record folder every device shares,\n"
        "device = NAME this computer's file there; language = fr speaks French in the window).\n"
        "Headless runs read only the script's \"# settings\" line and --settings-file, and save\n"
        "only into --settings-file.\n"
        "\n"),
     false},
};

constexpr const char* kUsageHead =
    N_("Usage: gorbel [options]\n"
       "A times-table arcade game: fire at the ship whose problem has the gorbel's answer.\n");

constexpr const char* kReportUsage =
    N_("\n"
       "Usage: gorbel report [--player NAME]... [--class] [--since YYYY-MM-DD] [--out DIR]\n"
       "                     [--history FILE|DIR]...\n"
       "       gorbel report --forget [--yes] --player NAME [--history FILE]\n"
       "Writes report.html, grids.png, facts.csv and games.csv of a player's record into DIR\n"
       "(default: the current folder) and prints the five weakest facts. With several --player,\n"
       "each child's page is report-NAME.html (and grids-NAME.png), facts.csv and games.csv hold\n"
       "them all; --class does so for every player (or those given) and adds class.html and\n"
       "class.csv. --history may be given several times and may name a folder: every record in\n"
       "it (a database, or a page's .jsonl export) is read (never changed), players joined by\n"
       "name, a game copied twice counted once. The CSV files begin with a UTF-8 byte-order\n"
       "mark (a spreadsheet then reads accents as written); --csv-separator ';' separates\n"
       "their fields with semicolons, for spreadsheets that split on them.\n"
       "Names match without regard to case, accents written either way or spaces (Zoe and an\n"
       "accent, Zo\u00EB and ZO\u00CB are one child; so are Stra\u00DFe and STRASSE). --forget\n"
       "deletes that child's record instead, after asking (--yes: without asking). A fact is\n"
       "asked when the wanted answer is on its ship; it is known when found at the first chance\n"
       "(the first shot, no later than the head's first facing of its ship that lasts until 2.5 s\n"
       "after the ask) in more than 50% of its last 10 or so asks, asked 3 times or more in 2\n"
       "games or more; not known when found so in at most 25%; learning in between; too few\n"
       "under 3 asks.\n");

// --help's column of the options' texts.
constexpr std::size_t kHelpColumn = 24;

// Sets what the option gives; returns "" or the refusal. A flag's value is empty.
using Apply = std::string (*)(CommandLine& c, const std::string& name, const std::string& value);

// One row of kOptions. The help text has to be a literal, because UsageText hands on help.data()
// without its length. An empty argument makes the option a flag, and the parser then refuses any
// "=value" after it.
struct OptionDescriptor {
  std::string_view name;
  std::string_view argument;  // --help's name for its value; empty: a flag, which takes none
  Scope scope;
  Group group;            // Group::None: not listed (an alias, or said in the report's text)
  std::string_view help;  // --help's text (lines end in '\n')
  Apply apply;
};

// Fill puts its values in by position, so the value comes before the option's name, as in the
// message.
std::string Bad(const std::string& name, const std::string& value) {
  return Fill(_("bad value '%s' for %s"), {value, name});
}

// A flag: sets its field.
template <bool CommandLine::*field>
std::string Flag(CommandLine& c, const std::string&, const std::string&) {
  // The field is a template argument, so each flag gets a plain function of its own that fits the
  // Apply pointer.
  c.*field = true;
  return "";
}

// A value that must not be empty, such as a file's name.
template <std::string CommandLine::*field>
std::string Text(CommandLine& c, const std::string& name, const std::string& value) {
  // The field is set even when the value is refused, which does no harm as the parser then drops
  // the whole CommandLine. Because an empty value is refused, the later checks can read an empty
  // field, such as script or settingsFile, as an option that was not given.
  c.*field = value;
  return value.empty() ? Bad(name, value) : "";
}

// The parser and --help both read this table, so a new row is at once accepted and, unless its
// group is None, listed under its heading in the order given here. Lambdas in it must capture
// nothing, or they would not convert to Apply.
const OptionDescriptor kOptions[] = {
    {"--fullscreen", "", Scope::Window, Group::Window,
     N_("start in desktop fullscreen (F11 or Alt+Enter toggles)\n"),
     Flag<&CommandLine::fullscreen>},
    {"--window", "", Scope::Game, Group::Window, N_("start in a window (the default)\n"),
     [](CommandLine& c, const std::string&, const std::string&) {
       // Undoes an earlier --fullscreen; of the two, the last one given decides.
       c.fullscreen = false;
       return std::string();
     }},
    {"--scale", "N", Scope::Window, Group::Window,
     N_("window of 320N x 240N pixels (default 960x720;\n320N x 200N with --aspect square)\n"),
     [](CommandLine& c, const std::string& n, const std::string& v) {
       int s = 0;
       // A given scale is 1 to 16, so the 0 that CommandLine starts with can only mean that none
       // was given. With N = 3 the window is 960 x 720.
       if (!ParseNumber(v, s) || s < 1 || s > 16) return Bad(n, v);
       c.scale = s;
       return std::string();
     }},
    {"--aspect", "square|4:3", Scope::Window, Group::Window,
     N_("pixel shape: square, or 4:3 like a PC monitor (default)\n"),
     [](CommandLine& c, const std::string& n, const std::string& v) {
       if (v == "square") {
         c.squareAspect = true;
       } else if (v == "4:3" || v == "pc") {
         c.squareAspect = false;
       } else {
         return Bad(n, v);
       }
       return std::string();
     }},
    {"--renderer", "NAME", Scope::Window, Group::Window,
     N_("SDL renderer: software, opengl, ... (default: chosen for the machine)\n"),
     Text<&CommandLine::renderer>},
    {"--mute", "", Scope::Game, Group::Window, N_("start with the sound off (M turns it on)\n"),
     Flag<&CommandLine::mute>},
    {"--lang", "CODE", Scope::Game, Group::Window,
     N_("the window's language: de, es, fr, pt or en (default: a settings\nfile's language, else "
        "the desktop's)\n"),
     [](CommandLine& c, const std::string& n, const std::string& v) {
       c.lang = v;
       return IsLanguageCode(v) ? std::string() : Bad(n, v);
     }},
    {"--classic", "", Scope::Game, Group::StartingValues,
     N_("the original's values; read and save no settings\n"), Flag<&CommandLine::classic>},
    {"--settings-file", "FILE", Scope::Game, Group::StartingValues,
     N_("read and save FILE instead of the settings files\n"), Text<&CommandLine::settingsFile>},
    {"--data", "DIR", Scope::Game, Group::Files, N_("read the game files from DIR\n"),
     Text<&CommandLine::data>},
    {"--record", "FILE", Scope::Window, Group::Files,
     N_("write the input of the run as a headless script\n"), Text<&CommandLine::record>},
    {"--trace", "FILE", Scope::Game, Group::Files, N_("write the run's events as JSON lines\n"),
     Text<&CommandLine::trace>},
    {"--headless", "", Scope::Game, Group::Headless,
     N_("run without a window; needs --script (and takes none of the\nwindow's options)\n"),
     Flag<&CommandLine::headless>},
    {"--script", "FILE", Scope::Game, Group::Headless,
     N_("input events, one a line: <ms> key <name> | button down | button up\n"
        "| break | screenshot <file.png> | dump <file> | end\n"),
     Text<&CommandLine::script>},
    {"--ticks", "N", Scope::Game, Group::Headless,
     N_("clock ticks since midnight at start-up (fixes the random seed)\n"),
     [](CommandLine& c, const std::string& n, const std::string& v) {
       uint32_t t = 0;
       // Any 32-bit value is taken, 0 included; 4294967296 overflows and is refused. As ticks is
       // an optional, a given 0 stays distinct from no --ticks.
       if (!ParseNumber(v, t)) return Bad(n, v);
       c.ticks = t;
       return std::string();
     }},
    {"--until-ms", "N", Scope::Game, Group::Headless,
     N_("end the run at N emulated milliseconds\n"),
     [](CommandLine& c, const std::string& n, const std::string& v) {
       int64_t ms = 0;
       // The parse fails for anything beyond 64 bits, and the upper bound then holds the run to
       // 10^12 ms, close to 32 years. 0 is allowed.
       if (!ParseNumber(v, ms) || ms < 0 || ms > 1'000'000'000'000) return Bad(n, v);
       c.untilMs = ms;
       return std::string();
     }},
    {"--player", "NAME", Scope::Both, Group::Record,
     N_("whose record the games join, at most 40 characters (default:\nthe name chosen from the "
        "roster, else your user name)\n"),
     [](CommandLine& c, const std::string& n, const std::string& v) {
       // The name is trimmed before it is checked and stored, so the spaces around it count
       // neither in the check nor in the record.
       c.player = std::string(TrimmedName(v));
       if (const std::string why = WhyNotAPlayerName(c.player); !why.empty()) {
         return Fill(_("bad value for %s: %s"), {n, why});
       }
       // player keeps the last name and players all of them in order. The checks after parsing
       // count players, so a name given twice counts as two.
       c.players.push_back(c.player);
       return std::string();
     }},
    {"--history", "FILE", Scope::Both, Group::Record,
     N_("the record's database (default:\n$XDG_DATA_HOME/gorbel-qex/history.sqlite); headless "
        "runs\n"
        "record only with it\n"),
     [](CommandLine& c, const std::string& n, const std::string& v) {
       // As with --player, history holds the last file and histories each one given; a game run
       // and --forget are refused when there is more than one.
       c.history = v;
       if (v.empty()) return Bad(n, v);
       c.histories.push_back(v);
       return std::string();
     }},
    {"--no-history", "", Scope::Game, Group::Record, N_("play without recording\n"),
     Flag<&CommandLine::noHistory>},
    {"--help", "", Scope::Both, Group::Program, N_("show this help\n"), Flag<&CommandLine::help>},
    {"-h", "", Scope::Both, Group::None, "", Flag<&CommandLine::help>},
    {"--version", "", Scope::Game, Group::Program, N_("show the version\n"),
     Flag<&CommandLine::version>},
    // gorbel report's own, said in its text.
    {"--since", "YYYY-MM-DD", Scope::Report, Group::None, "",
     [](CommandLine& c, const std::string& n, const std::string& v) {
       c.since = v;
       if (IsDate(v)) return std::string();
       return Fill(_("bad value '%s' for %s; write a day of the calendar as YYYY-MM-DD, such as "
                     "2026-09-01"),
                   {v, n});
     }},
    {"--out", "DIR", Scope::Report, Group::None, "", Text<&CommandLine::out>},
    {"--forget", "", Scope::Report, Group::None, "", Flag<&CommandLine::forget>},
    {"--yes", "", Scope::Report, Group::None, "", Flag<&CommandLine::yes>},
    {"--class", "", Scope::Report, Group::None, "", Flag<&CommandLine::classReport>},
    {"--csv-separator", ",|;", Scope::Report, Group::None, "",
     [](CommandLine& c, const std::string& n, const std::string& v) {
       if (v != "," && v != ";") return Bad(n, v) + "; a comma or a semicolon";
       // The value is exactly one character by now, so its first is all of it.
       c.csvSeparator = v[0];
       return std::string();
     }},
};

// Finds a row by its full name, dashes included; abbreviations do not match. The pointer leads
// into the constant table and stays valid for the whole run.
const OptionDescriptor* FindOption(std::string_view name) {
  for (const OptionDescriptor& o : kOptions) {
    if (o.name == name) return &o;
  }
  return nullptr;
}

// The setting that the option --name gives, or null.
const SettingDescriptor* SettingOption(std::string_view arg) {
  // Settings are named without dashes, so the two are required here and cut off for the lookup. A
  // single dash never reaches the settings.
  if (arg.substr(0, 2) != "--") return nullptr;
  const SettingDescriptor* d = FindSetting(arg.substr(2));
  // A setting marked AsOption::None exists but is no option, so on the command line it is reported
  // as unknown.
  return d != nullptr && d->option != AsOption::None ? d : nullptr;
}

// One option's lines of --help: its name and value's name, then its text from kHelpColumn.
void AddHelp(std::string& out, std::string_view name, std::string_view argument,
             std::string_view help) {
  std::string left = "  " + std::string(name);
  if (!argument.empty()) left.append(" ").append(argument);
  // Pads to column 24, but with no fewer than two spaces. "  --fullscreen" is 14 characters and
  // gets 10; "  --settings-file FILE" is 22 and gets 2; anything longer pushes its first text line
  // to the right instead of running into it.
  left.append(left.size() + 2 > kHelpColumn ? 2 : kHelpColumn - left.size(), ' ');
  out += left;
  bool first = true;
  while (!help.empty()) {
    // Each line after the first is indented to the same column. A final '\n' leaves help empty and
    // ends the loop without a blank line; text lacking one is printed up to its end and closed
    // with a newline.
    const std::size_t end = help.find('\n');
    if (!first) out.append(kHelpColumn, ' ');
    out.append(help.substr(0, end)).append("\n");
    first = false;
    if (end == std::string_view::npos) break;
    help.remove_prefix(end + 1);
  }
}

}  // namespace

std::string UsageText() {
  // The tables' texts are literals, so each view ends where the literal does.
  std::string out = _(kUsageHead);
  for (const GroupText& g : kGroups) {
    out += _(g.heading);
    if (g.settings) {
      for (const SettingDescriptor& d : Settings()) {
        if (d.option == AsOption::None) continue;
        // Settings carry no dashes in their table, so they are added here. The name of a value is
        // shown only for settings that take one.
        AddHelp(out, "--" + std::string(d.name),
                d.option == AsOption::Value ? d.optionArgument : "", _(d.optionHelp.data()));
      }
    }
    for (const OptionDescriptor& o : kOptions) {
      // Rows in Group::None match no heading, so their empty help texts are never passed to _.
      if (o.group == g.group) AddHelp(out, o.name, o.argument, _(o.help.data()));
    }
  }
  return out + _(kReportUsage);
}

// Works in three steps: apply each argument, check that each option fits a game or the report,
// then check combinations. Mistakes in a value are thus reported before a misplaced option:
// "report --scale x" complains of the value x, not of --scale.
std::optional<CommandLine> ParseCommandLine(const std::vector<std::string>& args,
                                            std::string& error) {
  CommandLine c;
  std::string windowOnly;    // the first option given that only the window host has
  std::string givenSetting;  // the last setting option given
  std::size_t start = 0;
  // The word counts only as the very first argument. Later on, unless it is the value of an
  // option, it is refused as an unknown option.
  if (!args.empty() && args[0] == "report") {
    c.report = true;
    start = 1;
  }
  // Each option given, with where it may be given.
  std::vector<std::pair<std::string, Scope>> given;
  for (std::size_t i = start; i < args.size(); ++i) {
    std::string arg = args[i];
    std::string value;
    bool hasInlineValue = false;
    // Splits at the first '=', so "--history=a=b" gives the value "a=b". Only names with two
    // dashes are split; "-h=1" stays whole and is unknown.
    if (std::size_t eq = arg.find('='); arg.rfind("--", 0) == 0 && eq != std::string::npos) {
      value = arg.substr(eq + 1);
      arg = arg.substr(0, eq);
      hasInlineValue = true;
    }
    const OptionDescriptor* option = FindOption(arg);
    // The table goes first, so a setting with the same name as one of its rows could not be
    // reached from here.
    const SettingDescriptor* setting = option == nullptr ? SettingOption(arg) : nullptr;
    if (option == nullptr && setting == nullptr) {
      error = Fill(_("unknown option '%s'"), {args[i]});
      return std::nullopt;
    }
    // Settings have no scope of their own; they count as a game's options, which makes the report
    // refuse them.
    const Scope scope = option != nullptr ? option->scope : Scope::Game;
    if (windowOnly.empty() && scope == Scope::Window) windowOnly = arg;
    given.emplace_back(arg, scope);
    const bool takesValue =
        option != nullptr ? !option->argument.empty() : setting->option == AsOption::Value;
    // Tests whether an '=' was there rather than whether a value was, so "--mute=" is refused as
    // well.
    if (!takesValue && hasInlineValue) {
      error = Fill(_("option %s takes no value"), {arg});
      return std::nullopt;
    }
    if (takesValue && !hasInlineValue) {
      if (i + 1 >= args.size()) {
        error = Fill(_("option %s needs a value"), {arg});
        return std::nullopt;
      }
      // Takes the next argument whatever it looks like, even one that begins with dashes, and
      // steps over it so that it is not read as an option. An empty inline value, as in "--out=",
      // does not come here: it goes to the option as it is and is refused there.
      value = args[++i];
    }
    if (option != nullptr) {
      error = option->apply(c, arg, value);
    } else {
      // A setting that works as a flag has no value to pass on, so "y" is stored for it.
      error = SetSetting(c.settings, setting->name, takesValue ? value : "y", arg);
      givenSetting = arg;
    }
    // An accepted option sets error to "", so whatever is left here is the refusal of this
    // argument.
    if (!error.empty()) return std::nullopt;
  }
  for (const auto& [name, scope] : given) {
    if (c.report && scope != Scope::Report && scope != Scope::Both) {
      error = Fill(_("%s is not an option of gorbel report"), {name});
      return std::nullopt;
    }
    if (!c.report && scope == Scope::Report) {
      error = Fill(_("%s is an option of gorbel report"), {name});
      return std::nullopt;
    }
  }
  // The report returns from this block. The checks further down concern options that the loop
  // above has already refused for it, or repeats of --player and --history, which it allows.
  if (c.report) {
    if (c.forget && c.player.empty()) {
      error = _("--forget needs --player NAME (whose record to delete)");
      return std::nullopt;
    }
    if (c.forget && (!c.since.empty() || !c.out.empty() || c.classReport)) {
      error = _("--forget deletes the whole record; it takes no --since, --out or --class");
      return std::nullopt;
    }
    // Deleting works on one player in one file, so repeats are refused rather than the last one
    // winning. Giving no --history at all passes.
    if (c.forget && (c.players.size() > 1 || c.histories.size() > 1)) {
      error =
          _("--forget deletes one player's record from one file: give --player and --history "
            "once");
      return std::nullopt;
    }
    if (c.yes && !c.forget) {
      error = _("--yes confirms --forget; there is nothing else to confirm");
      return std::nullopt;
    }
    return c;
  }
  // This has to come after the report has returned, as the report takes several of each. When both
  // are repeated, the message names --player.
  if (c.players.size() > 1 || c.histories.size() > 1) {
    error = Fill(_("%s is given once for a game (gorbel report takes several)"),
                 {c.players.size() > 1 ? "--player" : "--history"});
    return std::nullopt;
  }
  if (c.noHistory && !c.history.empty()) {
    error = _("--no-history and --history FILE exclude each other");
    return std::nullopt;
  }
  // Both are checked after the loop, so --classic may stand before or after the settings. The
  // message names the last setting option given, or --settings-file when there was none.
  if (c.classic && (!givenSetting.empty() || !c.settingsFile.empty())) {
    error = Fill(_("--classic starts with the original's values; leave out %s"),
                 {givenSetting.empty() ? std::string("--settings-file") : givenSetting});
    return std::nullopt;
  }
  if (c.headless && c.script.empty()) {
    error = _("--headless needs --script FILE");
    return std::nullopt;
  }
  // Names the first window-only option given: with --fullscreen and then --scale 2 it is
  // --fullscreen. Options with Scope::Game, such as --mute and --lang, do not count here.
  if (c.headless && !windowOnly.empty()) {
    error = Fill(windowOnly == "--record"
                     ? _("%s is for the window; --headless has none (its script already is the "
                         "run's input)")
                     : _("%s is for the window; --headless has none"),
                 {windowOnly});
    return std::nullopt;
  }
  // Together with the check for --headless without a script, this means that a game's CommandLine
  // has a script exactly when it is headless.
  if (!c.headless && !c.script.empty()) {
    error = _("--script needs --headless");
    return std::nullopt;
  }
  return c;
}

}  // namespace gq
