// SPDX-License-Identifier: GPL-2.0-or-later
#include "i18n/translate.h"

#include "i18n/language_state.h"

#if GORBEL_HAVE_LIBINTL
#include <libintl.h>
#endif

namespace gq {

const char* _(const char* english) {
#if GORBEL_HAVE_LIBINTL
  // gettext gives the catalog's header for "".
  if (TranslationsOn() && *english != '\0') return dgettext(kTextDomain, english);
#endif
  return english;
}

const char* NGettext(const char* one, const char* many, unsigned long count) {
#if GORBEL_HAVE_LIBINTL
  if (TranslationsOn() && *one != '\0') return dngettext(kTextDomain, one, many, count);
#endif
  return count == 1 ? one : many;
}

std::string Fill(std::string_view text, std::initializer_list<std::string_view> values) {
  std::string out;
  const std::string_view* next = values.begin();
  for (std::size_t i = 0; i < text.size(); ++i) {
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
      out += text[i];
    }
  }
  return out;
}

}  // namespace gq
