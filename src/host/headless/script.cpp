/*
 * Turns the text of a script into a list of timed events. LoadScript reads the whole file and
 * hands it to ParseScript, which splits each line at blanks, reads the time, then the event and
 * its argument. The first bad line throws a ScriptError naming the script and the line, so a
 * caller gets a complete script or none. Events come out in time order, which the headless host
 * relies on when it stops at the first event not yet due.
 */
#include "host/headless/script.h"

#include <fstream>
#include <sstream>

#include "platform/keyboard.h"

namespace gq {
namespace {

std::vector<std::string_view> SplitBlanks(std::string_view line) {
  std::vector<std::string_view> fields;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    std::size_t start = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
    if (i > start) fields.push_back(line.substr(start, i - start));
  }
  return fields;
}

std::optional<uint32_t> ParseTicks(std::string_view text) {
  // Ten digits cannot overflow the 64-bit sum, so the range is checked once at the end: 4294967295
  // passes, 4294967296 does not.
  if (text.empty() || text.size() > 10) return std::nullopt;
  uint64_t v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + static_cast<uint64_t>(c - '0');
  }
  if (v > UINT32_MAX) return std::nullopt;
  return static_cast<uint32_t>(v);
}

}  // namespace

std::optional<Nanos> ParseMillis(std::string_view text) {
  std::size_t dot = text.find('.');
  std::string_view whole = text.substr(0, dot);
  std::string_view fraction = dot == std::string_view::npos ? "" : text.substr(dot + 1);
  // Twelve digits of milliseconds stay below 10^18 nanoseconds, within a signed 64-bit count. Both
  // "" and ".5" fail here for want of a whole part; "5." fails on the next line.
  if (whole.empty() || whole.size() > 12 || fraction.size() > 6) return std::nullopt;
  if (dot != std::string_view::npos && fraction.empty()) return std::nullopt;
  Nanos ms = 0;
  for (char c : whole) {
    if (c < '0' || c > '9') return std::nullopt;
    ms = ms * 10 + (c - '0');
  }
  Nanos sub = 0;
  // Missing digits count as zeros, so the fraction is in nanoseconds: "12.5" gives 12 ms and
  // 500000, together 12500000.
  for (std::size_t i = 0; i < 6; ++i) {
    char c = i < fraction.size() ? fraction[i] : '0';
    if (c < '0' || c > '9') return std::nullopt;
    sub = sub * 10 + (c - '0');
  }
  return ms * kNanosPerMilli + sub;
}

// Six digits of fraction keep every nanosecond, so ParseMillis reads the text back to the same
// time: 12500000 becomes "12.500000".
std::string FormatMillis(Nanos t) {
  char buffer[40];
  std::snprintf(buffer, sizeof buffer, "%lld.%06lld", static_cast<long long>(t / kNanosPerMilli),
                static_cast<long long>(t % kNanosPerMilli));
  return buffer;
}

Script ParseScript(std::string_view text, std::string_view name) {
  Script script;
  int lineNumber = 0;
  std::size_t pos = 0;
  while (pos <= text.size()) {
    std::size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    pos = end + 1;
    ++lineNumber;
    // Lines ending in CR LF keep their CR after the split at the newline; left there it would
    // become part of the last field.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    auto fail = [&](const std::string& what) -> ScriptError {
      return ScriptError(std::string(name) + ":" + std::to_string(lineNumber) + ": " + what);
    };

    std::vector<std::string_view> f = SplitBlanks(line);
    if (f.empty()) continue;
    if (f[0][0] == '#') {
      // The one comment that carries data, as in "# ticks 1200"; a later one replaces the count.
      // Other comments are skipped unread.
      if (f[0] == "#" && f.size() == 3 && f[1] == "ticks") {
        script.ticks = ParseTicks(f[2]);
        if (!script.ticks) throw fail("bad tick count '" + std::string(f[2]) + "'");
      }
      continue;
    }
    // A "#" field after the event's own fields starts a comment.
    auto fieldsBeforeComment = [&](std::size_t first) {
      std::size_t n = f.size();
      for (std::size_t i = first; i < f.size(); ++i) {
        if (f[i][0] == '#') {
          n = i;
          break;
        }
      }
      return n;
    };

    ScriptEvent ev;
    ev.line = lineNumber;
    std::optional<Nanos> t = ParseMillis(f[0]);
    if (!t) throw fail("bad time '" + std::string(f[0]) + "' (milliseconds expected)");
    ev.t = *t;
    if (f.size() < 2) throw fail("event missing after the time");
    std::string_view kind = f[1];
    std::size_t expected = 2;
    if (kind == "key") {
      if (f.size() < 3) throw fail("key name missing");
      std::optional<std::string> key = KeyFromName(f[2]);
      if (!key) throw fail("unknown key name '" + std::string(f[2]) + "'");
      ev.kind = ScriptEventKind::Key;
      ev.argument = *key;
      expected = 3;
    } else if (kind == "button") {
      if (f.size() < 3 || (f[2] != "down" && f[2] != "up"))
        throw fail("button down or up expected");
      ev.kind = f[2] == "down" ? ScriptEventKind::ButtonDown : ScriptEventKind::ButtonUp;
      expected = 3;
    } else if (kind == "break") {
      ev.kind = ScriptEventKind::Break;
    } else if (kind == "screenshot" || kind == "dump") {
      if (f.size() < 3) throw fail(std::string(kind) + " file name missing");
      ev.kind = kind == "dump" ? ScriptEventKind::Dump : ScriptEventKind::Screenshot;
      ev.argument = std::string(f[2]);
      expected = 3;
    } else if (kind == "end") {
      ev.kind = ScriptEventKind::End;
    } else {
      throw fail("unknown event '" + std::string(kind) + "'");
    }
    // The search begins after the event's own fields, so a file name may start with '#'. "10 break
    // # note" gives 2 and passes; "10 break now" gives 3 and fails.
    if (fieldsBeforeComment(expected) != expected) throw fail("unexpected text after the event");
    // Equal times are allowed and keep the order of their lines.
    if (!script.events.empty() && ev.t < script.events.back().t) {
      throw fail("time goes backwards (events must be in time order)");
    }
    script.events.push_back(std::move(ev));
    if (end == text.size()) break;
  }
  return script;
}

Script LoadScript(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw ScriptError(path + ": cannot read the script");
  std::ostringstream text;
  text << in.rdbuf();
  return ParseScript(text.str(), path);
}

}  // namespace gq
