// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The little of Unicode that players' names need, from each edition's own library: utf8proc on
// the desktop (unicode_utf8proc.cpp), the browser's in the page (unicode_browser.cpp). The rules
// built on it (player_key, name_check) are the same code in both.
#include <string>
#include <string_view>

namespace gq::unicode {

// The text (valid UTF-8) in normal form C with its letters case-folded (Unicode's full default
// folding: "Straße" and "STRASSE" fold alike, "İ" to "i" with a dot above) and the
// default-ignorable characters (zero-width spaces and joiners, the byte-order mark, the soft
// hyphen) left out.
std::string FoldedNfc(std::string_view text);

enum class CharacterKind {
  Other,
  Space,      // a space of any width: U+0020, the no-break spaces, U+3000 ...
  Mark,       // a combining mark (an accent written after its letter)
  Invisible,  // a default-ignorable character (zero-width space, joiners, the byte-order mark)
};
CharacterKind KindOf(char32_t cp);

}  // namespace gq::unicode
