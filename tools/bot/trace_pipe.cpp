/*
 * Acts as its own stream buffer: characters collect in pending_ until a newline, then the line is
 * parsed and passed to the listener within the same write call. Records given to Add skip the
 * parser and reach the same listener directly.
 */
#include "trace_pipe.h"

#include <cstdio>

#include "platform/trace.h"

namespace gq::bot {

TracePipe::TracePipe(Listener listener, std::function<void(const std::string&)> onBadLine,
                     bool keepText)
    : std::ostream(static_cast<std::streambuf*>(this)),
      listener_(std::move(listener)),
      onBadLine_(std::move(onBadLine)),
      keep_(keepText) {}

// No put area is set up, so single characters arrive here and are sent through the same line
// splitting as blocks.
int TracePipe::overflow(int c) {
  if (c == std::streambuf::traits_type::eof()) return std::streambuf::traits_type::not_eof(c);
  const char ch = static_cast<char>(c);
  xsputn(&ch, 1);
  return c;
}

std::streamsize TracePipe::xsputn(const char* s, std::streamsize n) {
  for (std::streamsize i = 0; i < n; ++i) {
    if (s[i] == '\n') {
      Line(pending_);
      pending_.clear();
    } else {
      pending_ += s[i];
    }
  }
  return n;
}

void TracePipe::Line(const std::string& line) {
  // Kept before parsing, so a line that is refused still appears in the text.
  if (keep_) {
    text_ += line;
    text_ += '\n';
  }
  std::string error;
  std::optional<TraceRecord> r = ParseTraceLine(line, &error);
  if (!r) {
    onBadLine_(line + " (" + error + ")");
    return;
  }
  listener_(*r);
}

void TracePipe::Add(const TraceRecord& r) {
  if (!keep_) {
    listener_(r);
    return;
  }
  char t[32];
  std::snprintf(t, sizeof t, "%.3f", r.t);
  std::string line = std::string("{\"t\":") + t + ",\"ev\":" + JsonString(r.ev);
  for (const auto& [key, v] : r.fields) {
    line += "," + JsonString(key) + ":";
    switch (v.kind) {
      case TraceValue::Kind::Number:
        // The text drops any fraction, 2.7 becoming 2, while the listener still gets the full
        // value.
        line += std::to_string(static_cast<long long>(v.number));
        break;
      case TraceValue::Kind::String:
        line += JsonString(v.text);
        break;
      case TraceValue::Kind::Bool:
        line += v.flag ? "true" : "false";
        break;
      case TraceValue::Kind::Null:
        line += "null";
        break;
    }
  }
  // Appended before the listener runs, so the text already holds the record being handled.
  text_ += line + "}\n";
  listener_(r);
}

}  // namespace gq::bot
