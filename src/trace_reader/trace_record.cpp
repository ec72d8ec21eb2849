#include "trace_reader/trace_record.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <tuple>

namespace gq {

const TraceValue* TraceRecord::Find(std::string_view key) const {
  for (const auto& [k, v] : fields) {
    if (k == key) return &v;
  }
  return nullptr;
}

int64_t TraceRecord::Int(std::string_view key, int64_t fallback) const {
  const TraceValue* v = Find(key);
  if (v == nullptr || v->kind != TraceValue::Kind::Number) return fallback;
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

  void SkipBlanks() {
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\r' || s[i] == '\n')) ++i;
  }
  bool Eat(char c) {
    SkipBlanks();
    if (i < s.size() && s[i] == c) {
      ++i;
      return true;
    }
    return false;
  }
  bool AtEnd() {
    SkipBlanks();
    return i == s.size();
  }
};

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool ParseString(Cursor& c, std::string& out) {
  if (!c.Eat('"')) return false;
  out.clear();
  while (c.i < c.s.size()) {
    const char ch = c.s[c.i++];
    if (ch == '"') return true;
    if (ch != '\\') {
      out += ch;
      continue;
    }
    if (c.i >= c.s.size()) return false;
    const char e = c.s[c.i++];
    switch (e) {
      case '"':
        out += '"';
        break;
      case '\\':
        out += '\\';
        break;
      case '/':
        out += '/';
        break;
      case 'n':
        out += '\n';
        break;
      case 'r':
        out += '\r';
        break;
      case 't':
        out += '\t';
        break;
      case 'b':
        out += '\b';
        break;
      case 'f':
        out += '\f';
        break;
      case 'u': {
        if (c.i + 4 > c.s.size()) return false;
        int code = 0;
        for (int k = 0; k < 4; ++k) {
          const int d = HexDigit(c.s[c.i++]);
          if (d < 0) return false;
          code = code * 16 + d;
        }
        // The trace only escapes control characters; keep anything else as one byte.
        out += static_cast<char>(code & 0xFF);
        break;
      }
      default:
        return false;
    }
  }
  return false;
}

bool ParseValue(Cursor& c, TraceValue& v) {
  c.SkipBlanks();
  if (c.i >= c.s.size()) return false;
  const char ch = c.s[c.i];
  if (ch == '"') {
    v.kind = TraceValue::Kind::String;
    return ParseString(c, v.text);
  }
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
  std::size_t end = c.i;
  while (end < c.s.size() &&
         (std::string_view("+-.eE0123456789").find(c.s[end]) != std::string_view::npos)) {
    ++end;
  }
  if (end == c.i) return false;
  const std::string number(c.s.substr(c.i, end - c.i));
  char* stop = nullptr;
  v.number = std::strtod(number.c_str(), &stop);
  if (stop != number.c_str() + number.size()) return false;
  v.kind = TraceValue::Kind::Number;
  c.i = end;
  return true;
}

}  // namespace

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
    do {
      std::string key;
      if (!ParseString(c, key)) return fail("bad key");
      if (!c.Eat(':')) return fail("':' expected");
      TraceValue v;
      if (!ParseValue(c, v)) return fail("bad value");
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
