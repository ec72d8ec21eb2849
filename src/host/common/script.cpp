/*
 * Turns script text into timed events and writes events back as script lines. ParseScript and
 * ScriptFile both cut their input into lines and hand them to a ScriptParser, which carries the
 * line number, the last event time and the head's values from one line to the next. A regular file
 * passes through a parser twice: the constructor checks it to the end and keeps the head's values,
 * then Rewind starts again for Next. A pipe is parsed once, its first event waiting in pending_
 * until Next takes it.
 */
#include "host/common/script.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

#include "platform/keyboard.h"

namespace gq {
namespace {

// The fields are views into line and last no longer than its characters do. Runs of blanks make no
// empty field, so Line can read the first character of a field without a length check.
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
  // Ten digits are enough for UINT32_MAX (4294967295) and cannot overflow the 64-bit sum, so one
  // range check after the loop will do: 4294967296 gets that far and is refused there.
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

// "1.5" gives 1 whole millisecond and the fraction 500000, together 1500000 nanoseconds. No
// floating point is used, so a recorded time reads back exactly.
std::optional<Nanos> ParseMillis(std::string_view text) {
  std::size_t dot = text.find('.');
  std::string_view whole = text.substr(0, dot);
  std::string_view fraction = dot == std::string_view::npos ? "" : text.substr(dot + 1);
  // Twelve digits of milliseconds stay below 10^18 nanoseconds, which fits a signed 64-bit count.
  if (whole.empty() || whole.size() > 12 || fraction.size() > 6) return std::nullopt;
  // "5" is a time but "5." is not; ".5" has already failed for its empty whole part.
  if (dot != std::string_view::npos && fraction.empty()) return std::nullopt;
  Nanos ms = 0;
  for (char c : whole) {
    if (c < '0' || c > '9') return std::nullopt;
    ms = ms * 10 + (c - '0');
  }
  Nanos sub = 0;
  // Missing decimals count as zeros on the right: "5" becomes 500000, while "000005" stays 5.
  for (std::size_t i = 0; i < 6; ++i) {
    char c = i < fraction.size() ? fraction[i] : '0';
    if (c < '0' || c > '9') return std::nullopt;
    sub = sub * 10 + (c - '0');
  }
  return ms * kNanosPerMilli + sub;
}

// t must not be negative, as the remainder would then print a minus sign of its own after the
// point.
std::string FormatMillis(Nanos t) {
  char buffer[40];
  std::snprintf(buffer, sizeof buffer, "%lld.%06lld", static_cast<long long>(t / kNanosPerMilli),
                static_cast<long long>(t % kNanosPerMilli));
  return buffer;
}

std::vector<std::string> ScriptHead(uint32_t ticks, std::string_view settings) {
  // The blank after "#" matters: Line takes a head line only when "#" is a field by itself, and
  // "#ticks 5" is a plain comment.
  std::vector<std::string> head{"# ticks " + std::to_string(ticks)};
  if (!settings.empty()) head.push_back("# settings " + std::string(settings));
  return head;
}

std::string ScriptEventLine(const ScriptEvent& event) {
  std::string line = FormatMillis(event.t) + " ";
  switch (event.kind) {
    case ScriptEventKind::Key:
      return line + "key " + KeyName(event.argument);
    case ScriptEventKind::ButtonDown:
      return line + "button down";
    case ScriptEventKind::ButtonUp:
      return line + "button up";
    case ScriptEventKind::Break:
      return line + "break";
    case ScriptEventKind::Screenshot:
      return line + "screenshot " + event.argument;
    case ScriptEventKind::Dump:
      return line + "dump " + event.argument;
    case ScriptEventKind::End:
      break;
  }
  return line + "end";
}

// Text that begins with a head word is more than a comment when read back: "adaptive 7x8" gives a
// line from which the parser takes a problem.
std::string ScriptComment(std::string_view text) {
  return "# " + std::string(text);
}

std::string QuoteForMessage(std::string_view text, std::size_t max) {
  std::string out;
  for (char c : text) {
    // The length is that of the output, checked before each character, so an escape begun at 39 of
    // 40 still goes in whole and ends at 43.
    if (out.size() >= max) {
      out += "...";
      break;
    }
    // Where char is signed, a byte above 127 would be negative and print as more than two hex
    // digits.
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u > 0x7E) {
      char esc[5];
      std::snprintf(esc, sizeof esc, "\\x%02X", u);
      out += esc;
    } else {
      out += c;
    }
  }
  return out;
}

std::optional<ScriptEvent> ScriptParser::Line(std::string_view line) {
  // Counted before anything can fail, blank and comment lines included, so messages and ev.line
  // give the line's place in the file.
  ++lineNumber_;
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  // The line is quoted unless the message quotes the field that is wrong.
  auto fail = [&](const std::string& what, bool quoteLine = true) -> ScriptError {
    return ScriptError(name_ + ":" + std::to_string(lineNumber_) + ": " + what +
                       (quoteLine ? " in \"" + QuoteForMessage(line) + "\"" : ""));
  };
  auto quoted = [](std::string_view field) { return "'" + QuoteForMessage(field) + "'"; };

  std::vector<std::string_view> f = SplitBlanks(line);
  if (f.empty()) return std::nullopt;
  if (f[0][0] == '#') {
    if (f[0] == "#" && f.size() == 3 && f[1] == "ticks") {
      ticks_ = ParseTicks(f[2]);
      if (!ticks_) throw fail("bad tick count " + quoted(f[2]), false);
    } else if (f[0] == "#" && f.size() >= 2 && f[1] == "settings") {
      // Just "#" and blanks come before the word, so the first "settings" found is the field
      // itself; its 8 letters are skipped and the rest is handed on. Several such lines add to the
      // same layer.
      const std::string refusal =
          SetSettingsFromLine(settings_, line.substr(line.find("settings") + 8));
      if (!refusal.empty()) throw fail(refusal, false);
    } else if (f[0] == "#" && f.size() >= 2 && f[1] == "adaptive") {
      if (f.size() == 2) throw fail("no problem after \"# adaptive\" (such as 7x8 or 56%7)");
      for (std::size_t i = 2; i < f.size(); ++i) {
        std::optional<adaptive::Problem> p = adaptive::ParseScriptText(f[i]);
        if (!p) {
          throw fail("bad adaptive problem " + quoted(f[i]) +
                         " (a product such as 7x8 or a division such as 56%7, numbers 0..9)",
                     false);
        }
        adaptive_.push_back(*p);
      }
    }
    return std::nullopt;
  }
  // A "#" field after the event's own fields starts a comment.
  auto fieldsBeforeComment = [&](std::size_t first) {
    // The search starts after the fields the event needs, so a file name such as "#1.png" is not
    // taken for a comment. In "5 key a # x" it stops at 3, the number expected; "5 key a b" gives
    // 4 and is refused.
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
  ev.line = lineNumber_;
  std::optional<Nanos> t = ParseMillis(f[0]);
  if (!t) throw fail("bad time " + quoted(f[0]) + " (milliseconds expected)", false);
  ev.t = *t;
  if (f.size() < 2) throw fail("event missing after the time");
  std::string_view kind = f[1];
  std::size_t expected = 2;
  if (kind == "key") {
    if (f.size() < 3) throw fail("key name missing");
    std::optional<std::string> key = KeyFromName(f[2]);
    if (!key) throw fail("unknown key name " + quoted(f[2]), false);
    ev.kind = ScriptEventKind::Key;
    ev.argument = *key;
    expected = 3;
  } else if (kind == "button") {
    if (f.size() < 3 || (f[2] != "down" && f[2] != "up")) throw fail("button down or up expected");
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
    throw fail("unknown event " + quoted(kind), false);
  }
  if (fieldsBeforeComment(expected) != expected) throw fail("unexpected text after the event");
  // Equal times are allowed, and such events keep the order of their lines.
  if (last_ && ev.t < *last_) throw fail("time goes backwards (events must be in time order)");
  last_ = ev.t;
  return ev;
}

Script ParseScript(std::string_view text, std::string_view name) {
  Script script;
  ScriptParser parser{std::string(name)};
  std::size_t pos = 0;
  while (pos <= text.size()) {
    std::size_t end = text.find('\n', pos);
    // Text after the last line end is still a line. When there is none, the parser gets one empty
    // line, which yields no event.
    if (end == std::string_view::npos) end = text.size();
    if (std::optional<ScriptEvent> ev = parser.Line(text.substr(pos, end - pos))) {
      script.events.push_back(std::move(*ev));
    }
    if (end == text.size()) break;
    pos = end + 1;
  }
  script.ticks = parser.ticks();
  script.settings = parser.settings();
  script.adaptive = parser.adaptive();
  return script;
}

namespace {

constexpr std::size_t kReadSize = 64 * 1024;

std::string NotARegularFile(mode_t mode) {
  if (S_ISDIR(mode)) return "is a folder, not a script";
  if (S_ISCHR(mode) || S_ISBLK(mode)) {
    return "is a device; a script must be a regular file or a pipe";
  }
  return "is not a regular file";
}

}  // namespace

// The destructor does not run when a constructor throws, so each failure after the open closes fd_
// here. parser_ copies path_, which must therefore stay declared before it.
ScriptFile::ScriptFile(std::string path, const std::function<void(const ScriptEvent&)>& check)
    : path_(std::move(path)), parser_(path_) {
  // Opened without blocking, so that a pipe is refused at once instead of waited on.
  fd_ = ::open(path_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd_ < 0) throw ScriptError(path_ + ": cannot read the script: " + std::strerror(errno));
  struct stat st {};
  if (::fstat(fd_, &st) != 0) {
    // Kept because close may change errno.
    const int error = errno;
    ::close(fd_);
    throw ScriptError(path_ + ": cannot read the script: " + std::strerror(error));
  }
  if (S_ISFIFO(st.st_mode)) {
    try {
      OpenPipe(check);
    } catch (...) {
      ::close(fd_);
      throw;
    }
    return;
  }
  if (!S_ISREG(st.st_mode)) {
    ::close(fd_);
    throw ScriptError(path_ + ": " + NotARegularFile(st.st_mode));
  }
  try {
    std::string line;
    while (ReadLine(line)) {
      std::optional<ScriptEvent> ev = parser_.Line(line);
      if (ev && check) check(*ev);
    }
    // Taken before Rewind, which replaces the parser and with it these values.
    ticks_ = parser_.ticks();
    settings_ = parser_.settings();
    adaptive_ = parser_.adaptive();
    Rewind();
  } catch (...) {
    ::close(fd_);
    throw;
  }
}

void ScriptFile::OpenPipe(const std::function<void(const ScriptEvent&)>& check) {
  // Read as it grows: each read waits for the writer's next lines, and its end ends the script.
  const int flags = ::fcntl(fd_, F_GETFL);
  // Without this, a read from a pipe that is empty for the moment would fail with EAGAIN and be
  // reported as an error.
  if (flags < 0 || ::fcntl(fd_, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    throw ScriptError(path_ + ": cannot read the script: " + std::strerror(errno));
  }
  pipe_ = true;
  // Copied, because Next calls it after the constructor has returned.
  check_ = check;
  std::string line;
  while (!pending_ && ReadLine(line)) pending_ = parser_.Line(line);
  // Nobody writing, or a writer gone before its first event: refused at once.
  if (!pending_) throw ScriptError(path_ + ": is a pipe that ended before its first event");
  if (check_) check_(*pending_);
  // Fixed from here on: head lines after the first event are still parsed, but do not change what
  // ticks(), settings() and adaptive() return.
  ticks_ = parser_.ticks();
  settings_ = parser_.settings();
  adaptive_ = parser_.adaptive();
}

ScriptFile::~ScriptFile() {
  if (fd_ >= 0) ::close(fd_);
}

void ScriptFile::Rewind() {
  if (::lseek(fd_, 0, SEEK_SET) != 0) {
    throw ScriptError(path_ + ": cannot read the script: " + std::strerror(errno));
  }
  buffer_.clear();
  start_ = 0;
  endOfFile_ = false;
  // A fresh parser also forgets the last event time; otherwise the first event read again could
  // seem to go backwards.
  parser_ = ScriptParser(path_);
}

// The unread bytes are those of buffer_ from start_ on. Each round either hands out a line from
// them or reads more.
bool ScriptFile::ReadLine(std::string& line) {
  for (;;) {
    const std::size_t end = buffer_.find('\n', start_);
    const std::size_t stop = end == std::string::npos ? buffer_.size() : end;
    // Tested before a line end is required, so an endless line is refused once more than 4096 of
    // its bytes are held, and the buffer cannot grow without limit.
    if (stop - start_ > kLongestScriptLine) {
      // The parser has not counted this line yet, hence the 1 added.
      throw ScriptError(path_ + ":" + std::to_string(parser_.lines() + 1) +
                        ": a line longer than " + std::to_string(kLongestScriptLine) +
                        " characters, starting \"" +
                        QuoteForMessage(std::string_view(buffer_).substr(start_)) + "\"");
    }
    if (end != std::string::npos || endOfFile_) {
      // At the end of the file, bytes with no line end make a last line; false comes only when
      // nothing is left.
      if (end == std::string::npos && start_ == buffer_.size()) return false;
      line.assign(buffer_, start_, stop - start_);
      start_ = end == std::string::npos ? buffer_.size() : end + 1;
      return true;
    }
    // Drops the lines already handed out, so just the unfinished one moves to the front.
    buffer_.erase(0, start_);
    start_ = 0;
    const std::size_t had = buffer_.size();
    buffer_.resize(had + kReadSize);
    ssize_t n;
    do {
      n = ::read(fd_, buffer_.data() + had, kReadSize);
    } while (n < 0 && errno == EINTR);
    if (n < 0) {
      const int error = errno;
      buffer_.resize(had);
      throw ScriptError(path_ + ": cannot read the script: " + std::strerror(error));
    }
    buffer_.resize(had + static_cast<std::size_t>(n));
    // An empty read does not return by itself: the next round hands out what is still buffered.
    endOfFile_ = n == 0;
  }
}

std::optional<ScriptEvent> ScriptFile::Next() {
  // Emptied as it is handed out, and not checked again, since OpenPipe has done so.
  if (pending_) return std::exchange(pending_, std::nullopt);
  std::string line;
  while (ReadLine(line)) {
    if (std::optional<ScriptEvent> ev = parser_.Line(line)) {
      // A regular file's events went through check in the constructor, so the second reading
      // leaves it out.
      if (pipe_ && check_) check_(*ev);
      return ev;
    }
  }
  return std::nullopt;
}

Script LoadScript(const std::string& path) {
  ScriptFile file(path);
  Script script;
  script.ticks = file.ticks();
  script.settings = file.settings();
  script.adaptive = file.adaptive();
  while (std::optional<ScriptEvent> ev = file.Next()) script.events.push_back(std::move(*ev));
  return script;
}

}  // namespace gq
