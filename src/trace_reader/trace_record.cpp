/*
 * Turns one trace line into a TraceRecord and answers typed questions about its fields.
 * ParseTraceLine walks the line with a Cursor, whose position the helpers below share and move
 * forward, and puts "t" and "ev" in their own members and the rest in fields. The typed getters
 * all go through Find, so a missing field and one of another kind both give the fallback.
 */
#include "trace_reader/trace_record.h"

#include <cmath>
#include <tuple>

#include "trace_reader/json_scan.h"

namespace gq {

// Fields keep the line's order and repeated keys, so the first of a repeated key wins. The pointer
// is into fields and does not outlive a change to them.
const TraceValue* TraceRecord::Find(std::string_view key) const {
  for (const auto& [k, v] : fields) {
    if (k == key) return &v;
  }
  return nullptr;
}

int64_t TraceRecord::Int(std::string_view key, int64_t fallback) const {
  const TraceValue* v = Find(key);
  if (v == nullptr || v->kind != TraceValue::Kind::Number) return fallback;
  // Rounds to the nearest integer, halves away from zero: 2.5 gives 3, -2.5 gives -3.
  return static_cast<int64_t>(std::llround(v->number));
}

std::string TraceRecord::Str(std::string_view key) const {
  const TraceValue* v = Find(key);
  return v != nullptr && v->kind == TraceValue::Kind::String ? v->text : std::string();
}

bool TraceRecord::Bool(std::string_view key, bool fallback) const {
  const TraceValue* v = Find(key);
  return v != nullptr && v->kind == TraceValue::Kind::Bool ? v->flag : fallback;
}

namespace {

struct Cursor {
  std::string_view s;
  std::size_t i = 0;

  bool Eat(char c) {
    SkipJsonBlanks(s, i);
    if (i < s.size() && s[i] == c) {
      ++i;
      return true;
    }
    return false;
  }
  bool AtEnd() {
    SkipJsonBlanks(s, i);
    return i == s.size();
  }
};

// The scanner's message is dropped here; ParseTraceLine reports its own, broader one.
bool ParseString(Cursor& c, std::string& out) {
  SkipJsonBlanks(c.s, c.i);
  const char* error = nullptr;
  return ScanJsonString(c.s, c.i, out, error);
}

bool ParseValue(Cursor& c, TraceValue& v) {
  SkipJsonBlanks(c.s, c.i);
  if (c.i >= c.s.size()) return false;
  if (c.s[c.i] == '"') {
    v.kind = TraceValue::Kind::String;
    return ParseString(c, v.text);
  }
  // Only the word's letters are compared, so "truex" reads as true and the left-over x then fails
  // in ParseTraceLine, where a comma or brace must follow.
  for (auto [word, kind, flag] : {std::tuple{"true", TraceValue::Kind::Bool, true},
                                  std::tuple{"false", TraceValue::Kind::Bool, false},
                                  std::tuple{"null", TraceValue::Kind::Null, false}}) {
    const std::string_view w(word);
    if (c.s.substr(c.i, w.size()) == w) {
      c.i += w.size();
      v.kind = kind;
      v.flag = flag;
      return true;
    }
  }
  const char* error = nullptr;
  v.kind = TraceValue::Kind::Number;
  // Whatever is left must be a number. A nested object or array fails here too, which keeps
  // records flat.
  return ScanJsonNumber(c.s, c.i, v.number, error);
}

}  // namespace

// A plain text search, cheaper than parsing: it matches the key only when written without blanks
// around the colon, and returns a view into line with escapes left as they are.
std::string_view TraceLineEvent(std::string_view line) {
  constexpr std::string_view kKey = "\"ev\":\"";
  const std::size_t at = line.find(kKey);
  if (at == std::string_view::npos) return {};
  const std::size_t start = at + kKey.size();
  const std::size_t end = line.find('"', start);
  return end == std::string_view::npos ? std::string_view() : line.substr(start, end - start);
}

std::optional<TraceRecord> ParseTraceLine(std::string_view line, std::string* error) {
  auto fail = [&](const char* what) -> std::optional<TraceRecord> {
    if (error != nullptr) *error = what;
    return std::nullopt;
  };
  Cursor c{line};
  if (!c.Eat('{')) return fail("not a JSON object");
  TraceRecord r;
  bool haveT = false;
  bool haveEv = false;
  if (!c.Eat('}')) {
    // A key must follow each comma, so a trailing one fails as "bad key".
    do {
      std::string key;
      if (!ParseString(c, key)) return fail("bad key");
      if (!c.Eat(':')) return fail("':' expected");
      TraceValue v;
      if (!ParseValue(c, v)) return fail("bad value");
      // A "t" that is not a number falls through to fields and does not count as the time. If a
      // numeric "t" is repeated, the last one wins.
      if (key == "t" && v.kind == TraceValue::Kind::Number) {
        r.t = v.number;
        haveT = true;
      } else if (key == "ev" && v.kind == TraceValue::Kind::String) {
        r.ev = v.text;
        haveEv = true;
      } else {
        r.fields.emplace_back(std::move(key), std::move(v));
      }
    } while (c.Eat(','));
    if (!c.Eat('}')) return fail("'}' expected");
  }
  if (!c.AtEnd()) return fail("text after the object");
  if (!haveT || !haveEv) return fail("\"t\" or \"ev\" missing");
  return r;
}

}  // namespace gq
