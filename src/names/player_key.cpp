// SPDX-License-Identifier: GPL-2.0-or-later
#include "names/player_key.h"

#include "names/name_check.h"
#include "names/unicode.h"
#include "names/utf8_check.h"
#include "text/utf8.h"

namespace gq {

std::string PlayerKey(std::string_view name) {
  name = TrimmedName(name);
  // FoldedNfc expects valid UTF-8, so other names skip the folding.
  if (!IsValidUtf8(name)) return std::string(name);
  const std::string folded = unicode::FoldedNfc(name);
  std::string key;
  bool space = false;
  for (std::size_t i = 0; i < folded.size();) {
    const std::size_t at = i;
    bool invalid = false;
    const char32_t cp = NextUtf8(folded, i, invalid);
    if (cp == '\t' || unicode::KindOf(cp) == unicode::CharacterKind::Space) {
      space = true;
      continue;
    }
    // A run of spaces is written only when a character follows it. The empty test matters when
    // folding removed an invisible character that stood before a space: the key must not begin
    // with that space.
    if (space && !key.empty()) key += ' ';
    space = false;
    key.append(folded, at, i - at);
  }
  return key;
}

}  // namespace gq
