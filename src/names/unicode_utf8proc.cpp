// SPDX-License-Identifier: GPL-2.0-or-later
// The desktop's Unicode: utf8proc.
#include <utf8proc.h>

#include <cstdlib>
#include <memory>

#include "names/unicode.h"

namespace gq::unicode {

std::string FoldedNfc(std::string_view text) {
  utf8proc_uint8_t* mapped = nullptr;
  const utf8proc_ssize_t length =
      utf8proc_map(reinterpret_cast<const utf8proc_uint8_t*>(text.data()),
                   static_cast<utf8proc_ssize_t>(text.size()), &mapped,
                   static_cast<utf8proc_option_t>(UTF8PROC_STABLE | UTF8PROC_COMPOSE |
                                                  UTF8PROC_CASEFOLD | UTF8PROC_IGNORE));
  // utf8proc allocates the buffer with malloc and leaves its release to the caller; owning it
  // before the length test covers both returns.
  const std::unique_ptr<utf8proc_uint8_t, decltype(&std::free)> owned(mapped, &std::free);
  if (length < 0) return std::string(text);  // not UTF-8: the callers check first
  return std::string(reinterpret_cast<const char*>(mapped), static_cast<std::size_t>(length));
}

CharacterKind KindOf(char32_t cp) {
  const auto c = static_cast<utf8proc_int32_t>(cp);
  // Comes before the category, since some ignorable characters are marks as well: the variation
  // selector U+FE0F has category Mn but must count as Invisible.
  if (utf8proc_get_property(c)->ignorable) return CharacterKind::Invisible;
  switch (utf8proc_category(c)) {
    // Zs alone: the tab (Cc) and the separators U+2028 (Zl) and U+2029 (Zp) fall to Other, so
    // callers test for them apart.
    case UTF8PROC_CATEGORY_ZS:
      return CharacterKind::Space;
    case UTF8PROC_CATEGORY_MN:
    case UTF8PROC_CATEGORY_MC:
    case UTF8PROC_CATEGORY_ME:
      return CharacterKind::Mark;
    default:
      return CharacterKind::Other;
  }
}

}  // namespace gq::unicode
