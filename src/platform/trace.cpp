/*
 * Builds each trace event as one line of JSON and delivers it to the listeners and the output
 * stream. The constructor opens the object, the field methods append to it in call order, and the
 * destructor closes and sends it. An empty line_ marks an event as switched off and turns the
 * later calls into no-ops.
 */
#include "platform/trace.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace gq {

// On or off is decided here, once: a listener or stream attached later does not receive this
// event.
TraceEvent::TraceEvent(Trace& trace, Nanos t, std::string_view ev) : trace_(&trace) {
  if (trace.out == nullptr && trace.listeners.empty()) return;
  line_.reserve(96);
  line_ += "{\"t\":";
  line_ += JsonMillis(t);
  line_ += ",\"ev\":";
  line_ += JsonString(ev);
}

// line_ is empty exactly when the trace was off at construction.
TraceEvent::~TraceEvent() {
  if (line_.empty()) return;
  line_ += '}';
  // Listeners run before the line end is added and before the stream is written.
  for (const auto& listener : trace_->listeners) listener(line_);
  if (trace_->out == nullptr) return;
  line_ += '\n';
  trace_->out->write(line_.data(), static_cast<std::streamsize>(line_.size()));
}

// The leading comma is always right because "t" and "ev" are already in the line. Returning *this
// lets the fields be chained.
TraceEvent& TraceEvent::Int(std::string_view key, int64_t value) {
  if (line_.empty()) return *this;
  line_ += ',';
  line_ += JsonString(key);
  line_ += ':';
  line_ += std::to_string(value);
  return *this;
}

TraceEvent& TraceEvent::Str(std::string_view key, std::string_view value) {
  if (line_.empty()) return *this;
  line_ += ',';
  line_ += JsonString(key);
  line_ += ':';
  line_ += JsonString(value);
  return *this;
}

TraceEvent& TraceEvent::Bool(std::string_view key, bool value) {
  if (line_.empty()) return *this;
  line_ += ',';
  line_ += JsonString(key);
  line_ += value ? ":true" : ":false";
  return *this;
}

TraceEvent& TraceEvent::Num(std::string_view key, double value) {
  if (line_.empty()) return *this;
  line_ += ',';
  line_ += JsonString(key);
  line_ += ':';
  if (!std::isfinite(value)) {
    line_ += "null";  // JSON has no NaN or infinity
    return *this;
  }
  char text[32];
  // Seventeen significant digits are enough to read the same double back.
  std::snprintf(text, sizeof text, "%.17g", value);
  line_ += text;
  return *this;
}

std::string JsonString(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 2);
  out += '"';
  for (char c : text) {
    const auto u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (u < 0x20) {
      char esc[7];
      std::snprintf(esc, sizeof esc, "\\u%04X", u);
      out += esc;
    } else {
      out += c;
    }
  }
  out += '"';
  return out;
}

std::string JsonMillis(Nanos t) {
  // The sign is printed separately because whole milliseconds can be 0: -1500 ns gives 1
  // microsecond and the text "-0.001".
  const bool negative = t < 0;
  // Whole microseconds, truncated; the magnitude is taken without negating INT64_MIN.
  const uint64_t micros =
      negative ? (static_cast<uint64_t>(-(t + 1)) + 1) / 1000 : static_cast<uint64_t>(t) / 1000;
  char text[32];
  std::snprintf(text, sizeof text, "%s%llu.%03llu", negative ? "-" : "",
                static_cast<unsigned long long>(micros / 1000),
                static_cast<unsigned long long>(micros % 1000));
  return text;
}

}  // namespace gq
