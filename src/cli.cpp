#include "cli.h"

#include <charconv>

namespace gq {

const char* const kUsage =
    "Usage: gorbel [options]\n"
    "A times-table arcade game: fire at the ship whose problem has the gorbel's answer.\n"
    "\n"
    "Window:\n"
    "  --fullscreen          start in desktop fullscreen (Alt+Enter toggles)\n"
    "  --window              start in a window (the default)\n"
    "  --scale N             window of 320N x 240N pixels (default 960x720;\n"
    "                        320N x 200N with --aspect square)\n"
    "  --aspect square|4:3   pixel shape: square, or 4:3 like a PC monitor (default)\n"
    "  --renderer NAME       SDL renderer: software, opengl, ... (default: chosen for the "
    "machine)\n"
    "  --mute                no sound\n"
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
    "  --help                show this help\n"
    "  --version             show the version\n";

namespace {

template <typename T>
bool ParseNumber(const std::string& text, T& value) {
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return ec == std::errc() && end == text.data() + text.size();
}

}  // namespace

std::optional<CommandLine> ParseCommandLine(const std::vector<std::string>& args,
                                            std::string& error) {
  CommandLine c;
  std::string windowOnly;  // the first option given that only the window host has
  for (std::size_t i = 0; i < args.size(); ++i) {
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
    } else {
      error = "unknown option '" + args[i] + "'";
      return std::nullopt;
    }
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
