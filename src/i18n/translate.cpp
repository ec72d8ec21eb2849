// SPDX-License-Identifier: GPL-2.0-or-later
#include "i18n/translate.h"

#include "i18n/language_state.h"

#if GORBEL_HAVE_LIBINTL
#include <libintl.h>
#endif

namespace gq {

// A browser table, once on, answers alone and gettext is not asked; a text missing from it, or
// stored with the two forms of a count, comes back as the English pointer passed in.
const char* _(const char* english) {
  if (const TextTable& t = TableInUse(); t.on) {
    const auto found = t.texts.find(english);
    return found != t.texts.end() && found->second.size() == 1 ? found->second[0].c_str() : english;
  }
#if GORBEL_HAVE_LIBINTL
  // gettext gives the catalog's header for "".
  if (TranslationsOn() && *english != '\0') return dgettext(kTextDomain, english);
#endif
  return english;
}

const char* NGettext(const char* one, const char* many, unsigned long count) {
  if (const TextTable& t = TableInUse(); t.on) {
    const auto found = t.texts.find(one);
    if (found != t.texts.end() && found->second.size() == 2) {
      // With count 0 the n > 1 rule takes the singular form and n != 1 the plural; both take the
      // singular for 1.
      const bool plural = t.pluralAboveOne ? count > 1 : count != 1;
      return found->second[plural ? 1 : 0].c_str();
    }
    return count == 1 ? one : many;  // as gettext: a text not translated keeps English's rule
  }
#if GORBEL_HAVE_LIBINTL
  if (TranslationsOn() && *one != '\0') return dngettext(kTextDomain, one, many, count);
#endif
  return count == 1 ? one : many;
}

std::string Fill(std::string_view text, std::initializer_list<std::string_view> values) {
  std::string out;
  const std::string_view* next = values.begin();
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A % that ends the text has no letter after it to read, so it is copied as it stands.
    if (text[i] != '%' || i + 1 == text.size()) {
      out += text[i];
      continue;
    }
    const char kind = text[i + 1];
    if (kind == '%') {
      out += '%';
      ++i;
    } else if ((kind == 's' || kind == 'd') && next != values.end()) {
      out += *next++;
      ++i;
    } else {
      // Just the % is written; the next pass copies what follows it. "%s (%d%%)" with the one
      // value "a" gives "a (%d%)".
      out += text[i];
    }
  }
  return out;
}

}  // namespace gq
