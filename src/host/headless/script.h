#pragma once
// Input scripts of the headless host: one event a line, "<ms> <event> [argument]", where <ms>
// is emulated milliseconds since the program started (up to six decimals). Lines starting with
// "#" are comments; "# ticks N" gives the tick count of the run (as a recording writes it).
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clock.h"

namespace gq {

enum class ScriptEventKind { Key, ButtonDown, ButtonUp, Break, Screenshot, Dump, End };

struct ScriptEvent {
  Nanos t = 0;
  ScriptEventKind kind = ScriptEventKind::End;
  std::string argument;  // the key string, or the file name
  int line = 0;
};

struct Script {
  std::vector<ScriptEvent> events;  // in time order
  std::optional<uint32_t> ticks;
};

// A malformed script: the message names the line.
class ScriptError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

Script ParseScript(std::string_view text, std::string_view name = "script");
Script LoadScript(const std::string& path);

// Milliseconds with up to six decimals, as scripts write them ("1234.567891").
std::optional<Nanos> ParseMillis(std::string_view text);
std::string FormatMillis(Nanos t);

}  // namespace gq
