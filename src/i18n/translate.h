#pragma once
// The texts a person reads around the game, in the chosen language (language.h chooses it):
// _("text") is the translation of an English text, NGettext the one of a text with a count,
// N_ marks a text for the catalogs where it is kept untranslated (in a table) and translated
// where it is shown. Until a language is chosen, and for English, every text is its own. The
// game's own picture, trace names, settings names and script lines are never translated.
#include <initializer_list>
#include <string>
#include <string_view>

namespace gq {

// The catalogs' name: po/gorbel-qex.pot, LANG/LC_MESSAGES/gorbel-qex.mo.
inline constexpr const char* kTextDomain = "gorbel-qex";

const char* _(const char* english);
const char* NGettext(const char* one, const char* many, unsigned long count);
constexpr const char* N_(const char* english) {
  return english;
}

// The text with each %s and %d (in order) replaced by the next of `values`, "%%" by "%". A
// placeholder with no value left stays as it is, so a faulty catalog shows, never crashes.
std::string Fill(std::string_view text, std::initializer_list<std::string_view> values);

}  // namespace gq
