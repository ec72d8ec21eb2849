// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Whether text is UTF-8 as Unicode defines it: no stray or cut-off bytes, no overlong forms, no
// surrogates, nothing past U+10FFFF.
#include <string_view>

#include "text/utf8.h"

namespace gq {

// The character at text[i], i moved past it; invalid set for a byte that is no UTF-8 (moved
// past alone) and for an overlong form, a surrogate or a code point past Unicode's end.
inline char32_t NextStrictUtf8(std::string_view text, std::size_t& i, bool& invalid) {
  const std::size_t at = i;
  const char32_t cp = NextUtf8(text, i, invalid);
  if (invalid) return cp;
  constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (cp < kSmallest[i - at] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) invalid = true;
  return cp;
}

inline bool IsValidUtf8(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    bool invalid = false;
    NextStrictUtf8(text, i, invalid);
    if (invalid) return false;
  }
  return true;
}

}  // namespace gq
