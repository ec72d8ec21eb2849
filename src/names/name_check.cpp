// SPDX-License-Identifier: GPL-2.0-or-later
#include "names/name_check.h"

#include <cstdio>

#include "names/unicode.h"
#include "names/utf8_check.h"
#include "text/utf8.h"

namespace gq {
namespace {

// A name shown in a message is cut after this many characters: enough for any name the check
// takes, short enough that a hostile one cannot fill the terminal.
constexpr int kShownCharacters = 60;

// Unicode files the tab under control characters, so KindOf does not report it as a space.
bool IsSpace(char32_t cp) {
  return cp == '\t' || unicode::KindOf(cp) == unicode::CharacterKind::Space;
}
bool IsControl(char32_t cp) {
  return cp < 0x20 || (cp >= 0x7F && cp < 0xA0);
}
bool IsLineSeparator(char32_t cp) {
  return cp == 0x2028 || cp == 0x2029;
}
// Shown in messages, the report and the page, a name must not turn the text after it around.
bool TurnsDirection(char32_t cp) {
  return (cp >= 0x202A && cp <= 0x202E) || (cp >= 0x2066 && cp <= 0x2069) || cp == 0x200E ||
         cp == 0x200F || cp == 0x061C;
}

}  // namespace

// The end moves past each character that is not a space, so inner spaces are kept once another
// character follows: "  Al B " gives first 2, end 6 and so "Al B". A name of spaces alone leaves
// end at 0 and gives an empty view. The result points into the caller's bytes and must not outlive
// them.
std::string_view TrimmedName(std::string_view name) {
  std::size_t first = name.size(), end = 0;
  for (std::size_t i = 0; i < name.size();) {
    const std::size_t at = i;
    bool invalid = false;
    const char32_t cp = NextUtf8(name, i, invalid);
    if (!invalid && IsSpace(cp)) continue;
    if (first == name.size()) first = at;
    end = i;
  }
  return first < end ? name.substr(first, end - first) : std::string_view{};
}

std::string WhyNotAPlayerName(std::string_view name) {
  name = TrimmedName(name);
  if (name.empty()) return "a name cannot be empty";
  int characters = 0;
  bool shows = false;
  // Counts code points, so a letter followed by a separate combining accent counts as two.
  for (std::size_t i = 0; i < name.size(); ++characters) {
    bool invalid = false;
    const char32_t cp = NextStrictUtf8(name, i, invalid);
    if (invalid) return "the name is not valid UTF-8 text";
    if (IsControl(cp)) return "a name cannot hold a control character";
    if (IsLineSeparator(cp)) return "the name holds a line separator, and a name is one line";
    if (TurnsDirection(cp)) {
      return "the name holds a character that changes the direction of the text";
    }
    shows = shows || unicode::KindOf(cp) == unicode::CharacterKind::Other;
  }
  if (!shows) {
    return "the name shows nothing: it holds only spaces, invisible characters or accents";
  }
  // Tested after the loop, so the name quoted here has passed the other checks: ShownName finds
  // nothing to escape in it and at most cuts it.
  if (characters > kLongestPlayerName) {
    return "'" + ShownName(name) + "' is longer than " + std::to_string(kLongestPlayerName) +
           " characters";
  }
  return "";
}

std::string ShownName(std::string_view name) {
  std::string shown;
  int characters = 0;
  for (std::size_t i = 0; i < name.size(); ++characters) {
    // Reached only when a 61st character exists: a name of exactly 60 gets no dots.
    if (characters == kShownCharacters) return shown + "...";
    const std::size_t at = i;
    bool invalid = false;
    const char32_t cp = NextStrictUtf8(name, i, invalid);
    char escaped[16];
    if (invalid) {
      // Goes back to take one byte alone: the strict check may refuse a whole sequence, such as
      // the surrogate ED A0 80, which is then written \xED\xA0\x80 and counts as three characters.
      i = at + 1;
      std::snprintf(escaped, sizeof escaped, "\\x%02X", static_cast<unsigned char>(name[at]));
      shown += escaped;
    } else if (cp < 0x80 && IsControl(cp)) {
      std::snprintf(escaped, sizeof escaped, "\\x%02X", static_cast<unsigned>(cp));
      shown += escaped;
    } else if (IsControl(cp) || IsLineSeparator(cp) || TurnsDirection(cp)) {
      std::snprintf(escaped, sizeof escaped, "\\u{%04X}", static_cast<unsigned>(cp));
      shown += escaped;
    } else {
      shown.append(name, at, i - at);
    }
  }
  return shown;
}

}  // namespace gq
