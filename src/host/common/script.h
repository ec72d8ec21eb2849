#pragma once
// Input scripts of the headless host: one event a line, "<ms> <event> [argument]", where <ms>
// is emulated milliseconds since the program started (up to six decimals). Lines starting with
// "#" are comments; "# ticks N" gives the tick count of the run and "# settings skill=3 range=6
// ..." the starting values it was recorded with (as a recording writes them); "# adaptive 7x8
// 56%7" lines give, in order, the problems adaptive practice dealt (a recording writes one as each
// ship is dealt), which a replay deals again without reading any practice record.
#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "adaptive/problem.h"
#include "platform/clock.h"
#include "settings/setting_values.h"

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
  SettingsLayer settings;
  std::vector<adaptive::Problem> adaptive;
};

// A malformed script: the message names the line.
class ScriptError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The longest line a script may have: far above any event or comment a person or a recording
// writes, and small enough that a file with no line ends is refused at once.
inline constexpr std::size_t kLongestScriptLine = 4096;

// Reads a script line by line, checking each line and the time order as it goes.
class ScriptParser {
 public:
  explicit ScriptParser(std::string name) : name_(std::move(name)) {}
  // The event on the line, if it has one; throws ScriptError for a malformed line.
  std::optional<ScriptEvent> Line(std::string_view line);
  const std::optional<uint32_t>& ticks() const { return ticks_; }
  // Lines read so far.
  int lines() const { return lineNumber_; }
  // What the "# settings" lines so far set.
  const SettingsLayer& settings() const { return settings_; }
  // The problems of the "# adaptive" lines so far, in order.
  const std::vector<adaptive::Problem>& adaptive() const { return adaptive_; }

 private:
  std::string name_;
  int lineNumber_ = 0;
  std::optional<Nanos> last_;
  std::optional<uint32_t> ticks_;
  SettingsLayer settings_;
  std::vector<adaptive::Problem> adaptive_;
};

Script ParseScript(std::string_view text, std::string_view name = "script");

// A script file read as a stream: opening it reads it through once to check every line (so a
// bad script is refused before the run), keeping nothing but the tick count and the settings
// lines' values; the events are then read again one at a time as the run takes them.
// A pipe is read as it grows instead, each line checked as it comes and read only when the run
// needs its event (so a program writing the script can see the trace up to the last event it
// wrote before it writes the next): the lines before its first event give the tick count, the
// settings and the adaptive problems, and a pipe that ends before its first event is refused.
// Any other file that is not a regular file is refused.
class ScriptFile {
 public:
  // Throws ScriptError (the message names the file, and the line when one is wrong). check
  // sees every event of the first reading, and may throw ScriptError too.
  explicit ScriptFile(std::string path,
                      const std::function<void(const ScriptEvent&)>& check = nullptr);
  ScriptFile(const ScriptFile&) = delete;
  ScriptFile& operator=(const ScriptFile&) = delete;
  ~ScriptFile();

  const std::optional<uint32_t>& ticks() const { return ticks_; }
  const SettingsLayer& settings() const { return settings_; }
  const std::vector<adaptive::Problem>& adaptive() const { return adaptive_; }
  // The next event; nullopt at the end. Throws ScriptError when the file fails or was changed
  // since it was checked (or, for a pipe, a line is wrong or check refuses it).
  std::optional<ScriptEvent> Next();

 private:
  void OpenPipe(const std::function<void(const ScriptEvent&)>& check);
  // The next line without its end; false at the end of the file.
  bool ReadLine(std::string& line);
  void Rewind();

  std::string path_;
  int fd_ = -1;
  std::optional<uint32_t> ticks_;
  SettingsLayer settings_;
  std::vector<adaptive::Problem> adaptive_;
  ScriptParser parser_;
  std::string buffer_;
  std::size_t start_ = 0;
  bool endOfFile_ = false;
  bool pipe_ = false;
  std::function<void(const ScriptEvent&)> check_;  // a pipe's lines are checked as they come
  std::optional<ScriptEvent> pending_;             // a pipe's first event, read with its head
};

// Reads a whole script file into memory (for tools and tests with small scripts).
Script LoadScript(const std::string& path);

// Milliseconds with up to six decimals, as scripts write them ("1234.567891").
std::optional<Nanos> ParseMillis(std::string_view text);
std::string FormatMillis(Nanos t);

// The lines a recording writes, as the parser reads them back (without their line ends): the
// head, "# ticks N" and, when settings (the "name=value" fields of SettingsLine) is not empty,
// "# settings <settings>"; an event, "<ms> <event> [argument]" ("1234.000000 key a", a key's
// argument being the PC's key string, written by its name); and a comment, "# <text>" (such as
// the problems adaptive practice dealt). The window's and the page's recordings are these.
std::vector<std::string> ScriptHead(uint32_t ticks, std::string_view settings);
std::string ScriptEventLine(const ScriptEvent& event);
std::string ScriptComment(std::string_view text);

// Text for a message: at most max characters of it, control bytes and bytes above 126 written
// as \xNN, cut with "..." when longer.
std::string QuoteForMessage(std::string_view text, std::size_t max = 40);

}  // namespace gq
