#include "trace_reader/json_scan.h"

#include <cmath>
#include <cstdlib>

#include "text/utf8.h"

namespace gq {
namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool Hex4(std::string_view s, std::size_t& at, unsigned& code, const char*& error) {
  // Checked before any digit is read, so a short escape leaves the position where it was, while a
  // bad digit leaves it just past that digit.
  if (at + 4 > s.size()) {
    error = "a short \\u escape";
    return false;
  }
  code = 0;
  for (int k = 0; k < 4; ++k) {
    const int d = HexDigit(s[at++]);
    if (d < 0) {
      error = "a bad \\u escape";
      return false;
    }
    code = code * 16 + static_cast<unsigned>(d);
  }
  return true;
}

}  // namespace

void SkipJsonBlanks(std::string_view s, std::size_t& at) {
  while (at < s.size() && (s[at] == ' ' || s[at] == '\t' || s[at] == '\r' || s[at] == '\n')) ++at;
}

bool ScanJsonString(std::string_view s, std::size_t& at, std::string& out, const char*& error) {
  out.clear();
  if (at >= s.size() || s[at] != '"') {
    error = "a string expected";
    return false;
  }
  ++at;
  while (at < s.size()) {
    const char c = s[at++];
    if (c == '"') return true;
    // Without the cast, bytes from 0x80 up would be negative where char is signed, and UTF-8 text
    // would be refused as control characters.
    if (static_cast<unsigned char>(c) < 0x20) {
      error = "a control character in a string";
      return false;
    }
    if (c != '\\') {
      out += c;
      continue;
    }
    if (at >= s.size()) break;
    const char e = s[at++];
    switch (e) {
      case '"':
      case '\\':
      case '/':
        out += e;
        break;
      case 'b':
        out += '\b';
        break;
      case 'f':
        out += '\f';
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
      case 'u': {
        unsigned code = 0;
        if (!Hex4(s, at, code, error)) return false;
        if (code >= 0xd800 && code < 0xdc00 && s.substr(at, 2) == "\\u") {
          at += 2;
          unsigned low = 0;
          if (!Hex4(s, at, low, error)) return false;
          code = low >= 0xdc00 && low < 0xe000 ? 0x10000 + ((code - 0xd800) << 10) + (low - 0xdc00)
                                               : 0xfffd;
        } else if (code >= 0xd800 && code < 0xe000) {
          code = 0xfffd;  // a lone half of a pair
        }
        AppendUtf8(out, code);
        break;
      }
      default:
        error = "a bad escape";
        return false;
    }
  }
  error = "a string without its end";
  return false;
}

bool ScanJsonNumber(std::string_view s, std::size_t& at, double& out, const char*& error) {
  const std::size_t start = at;
  while (at < s.size() && std::string_view("0123456789.eE+-").find(s[at]) != std::string_view::npos)
    ++at;
  // strtod needs a terminated string, hence the copy. It must also use up the whole run: "1-2" is
  // gathered as one piece, strtod stops after the 1, and the number is refused.
  const std::string text(s.substr(start, at - start));
  char* end = nullptr;
  out = std::strtod(text.c_str(), &end);
  if (text.empty() || end != text.c_str() + text.size() || !std::isfinite(out)) {
    error = "a bad number";
    return false;
  }
  return true;
}

}  // namespace gq
