#pragma once
// UTF-8 read one character at a time and written from code points.
#include <cstddef>
#include <string>
#include <string_view>

namespace gq {

// The character at text[i], i moved past it. A byte that does not begin a whole character (a
// stray continuation byte, a sequence cut off or broken) is returned as itself, i moved past
// that byte alone, with invalid set. Overlong forms and surrogates are read as they are written.
inline char32_t NextUtf8(std::string_view text, std::size_t& i, bool& invalid) {
  const unsigned char c = static_cast<unsigned char>(text[i]);
  invalid = false;
  const std::size_t length = c < 0x80         ? 1
                             : (c >> 5) == 6  ? 2
                             : (c >> 4) == 14 ? 3
                             : (c >> 3) == 30 ? 4
                                              : 0;
  if (length == 0 || i + length > text.size()) {
    invalid = true;
    ++i;
    return c;
  }
  char32_t cp = length == 1 ? c : c & (0x7F >> length);
  for (std::size_t k = 1; k < length; ++k) {
    const unsigned char next = static_cast<unsigned char>(text[i + k]);
    if ((next & 0xC0) != 0x80) {
      invalid = true;
      ++i;
      return c;
    }
    cp = (cp << 6) | (next & 0x3F);
  }
  i += length;
  return cp;
}

inline void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

}  // namespace gq
