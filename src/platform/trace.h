#pragma once
#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clock.h"

namespace gq {

// The run's event log: JSON lines, each with "t" (emulated ms) and "ev". Off when out is null
// and nobody listens. Listeners get every finished line (without its line end) in the program
// itself, with or without a trace file; they must not throw.
struct Trace {
  Trace(std::ostream* stream = nullptr) : out(stream) {}
  std::ostream* out;
  std::vector<std::function<void(std::string_view line)>> listeners;
};

// One event line, written when the object goes out of scope. Field order is kept.
class TraceEvent {
 public:
  TraceEvent(Trace& trace, Nanos t, std::string_view ev);
  TraceEvent(const TraceEvent&) = delete;
  TraceEvent& operator=(const TraceEvent&) = delete;
  ~TraceEvent();

  TraceEvent& Int(std::string_view key, int64_t value);
  TraceEvent& Str(std::string_view key, std::string_view value);
  TraceEvent& Bool(std::string_view key, bool value);
  TraceEvent& Num(std::string_view key, double value);

 private:
  Trace* trace_;
  std::string line_;
};

// A JSON string literal of text, quotes included.
std::string JsonString(std::string_view text);
// Emulated milliseconds as a JSON number with microsecond precision ("1234.567").
std::string JsonMillis(Nanos t);

}  // namespace gq
