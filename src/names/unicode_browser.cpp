// SPDX-License-Identifier: GPL-2.0-or-later
// The browser's Unicode, for the page's program and the node build: the JavaScript of
// unicode_browser.js.
#include "names/unicode.h"

extern "C" {
int gq_names_fold_js(const char* text, char* out, int size);
int gq_names_kind_js(int cp);
}

namespace gq::unicode {

namespace {

std::string FoldedPiece(std::string_view text) {
  const std::string copy(text);
  // Full folding makes a character at most three (ΐ), of at most four bytes each.
  std::string out(copy.size() * 3 + 16, '\0');
  int need = gq_names_fold_js(copy.c_str(), out.data(), static_cast<int>(out.size()));
  if (need > static_cast<int>(out.size())) {
    out.assign(static_cast<std::size_t>(need), '\0');
    need = gq_names_fold_js(copy.c_str(), out.data(), static_cast<int>(out.size()));
  }
  out.resize(static_cast<std::size_t>(need - 1));
  return out;
}

}  // namespace

// JavaScript reads the text up to a NUL: the pieces between NULs are folded one by one (no
// character composes with a NUL).
std::string FoldedNfc(std::string_view text) {
  std::string out;
  while (true) {
    const std::size_t nul = text.find('\0');
    out += FoldedPiece(text.substr(0, nul));
    if (nul == std::string_view::npos) return out;
    out += '\0';
    text.remove_prefix(nul + 1);
  }
}

CharacterKind KindOf(char32_t cp) {
  switch (gq_names_kind_js(static_cast<int>(cp))) {
    case 1:
      return CharacterKind::Space;
    case 2:
      return CharacterKind::Mark;
    case 3:
      return CharacterKind::Invisible;
    default:
      return CharacterKind::Other;
  }
}

}  // namespace gq::unicode
