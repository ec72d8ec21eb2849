#pragma once
// One line of the game's trace (a flat JSON object) as a record that tools and the game's
// companions (the soak checker, golden runs, the practice record) can read.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace gq {

struct TraceValue {
  enum class Kind { Number, String, Bool, Null } kind = Kind::Null;
  double number = 0;
  std::string text;
  bool flag = false;
};

struct TraceRecord {
  double t = 0;  // emulated milliseconds
  std::string ev;
  std::vector<std::pair<std::string, TraceValue>> fields;  // without "t" and "ev"

  const TraceValue* Find(std::string_view key) const;
  bool Has(std::string_view key) const { return Find(key) != nullptr; }
  // The field as an integer, string or boolean; the fallback when it is missing or of another
  // kind.
  int64_t Int(std::string_view key, int64_t fallback = INT64_MIN) const;
  std::string Str(std::string_view key) const;
  bool Bool(std::string_view key, bool fallback = false) const;
};

// The event's name of a trace line not parsed yet (its first "ev" member), for a reader that
// parses only the events it follows; empty when the line has none.
std::string_view TraceLineEvent(std::string_view line);

// Parses one trace line; nullopt (and error set) when it is not a flat JSON object with a
// numeric "t" and a string "ev".
std::optional<TraceRecord> ParseTraceLine(std::string_view line, std::string* error = nullptr);

}  // namespace gq
