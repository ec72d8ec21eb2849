#pragma once
// Which language the window (and the rest of the desktop's texts) speaks: --lang CODE, then a
// settings file's "language = CODE", then the environment as gettext reads it (LANGUAGE, a
// list; then the first of LC_ALL, LC_MESSAGES, LANG). A code is matched to the catalogs there
// are as gettext matches a locale ("fr_CA.UTF-8" takes fr_CA, else fr); English needs none.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "result/result.h"

namespace gq {

// A language's code or a locale's name as a person gives it ("fr", "pt_BR.UTF-8"): letters,
// digits and _ @ . - only, at most 32 characters.
bool IsLanguageCode(std::string_view code);

struct LanguageSources {
  std::string option;   // --lang CODE
  std::string setting;  // language = CODE, and the file that says it
  std::string settingFile;
  std::string languageList;  // LANGUAGE: codes separated by ':'
  std::string lcAll, lcMessages, lang;
};

struct LanguageChoice {
  std::string code;  // a catalog's language ("fr", "pt", "en@long"); "" is English
  std::string note;  // why a language asked for is not used; "" when none
  bool operator==(const LanguageChoice&) const = default;
};

// The catalog of `available` that a locale name or language code takes: "" for English (and
// for C, POSIX and none); nullopt when there is none for it.
std::optional<std::string> MatchLanguage(std::string_view locale,
                                         const std::vector<std::string>& available);

LanguageChoice ChooseLanguage(const LanguageSources& sources,
                              const std::vector<std::string>& available);

// The catalogs in a folder of LANG/LC_MESSAGES/gorbel-qex.mo, sorted.
std::vector<std::string> CatalogsIn(const std::string& localeDir);

// Where the catalogs are: beside the program in a build tree (locale/), else the installed
// share/locale beside its bin/.
std::string DefaultLocaleDir();

// From now on _() and NGettext answer in `code`'s catalog in `localeDir` ("" : English). Once,
// at start-up, before any other thread.
Status UseLanguage(const std::string& code, const std::string& localeDir);

// From now on _() and NGettext answer from `table`, the browser's catalog of `code` as the page
// hands it over: records separated by U+001E, their fields by U+001F; the first record is the
// plural rule ("n!=1" or "n>1"), each other an English text and its translation, or the
// singular English of a text with a count and its two forms. A record that is not whole is left
// out; an unknown rule refuses the table (the texts stay English). An empty code: English.
Status UseTable(const std::string& code, std::string_view table);

// The environment's part of the sources: LANGUAGE, LC_ALL, LC_MESSAGES and LANG.
LanguageSources EnvironmentLanguages();

// Chooses among the catalogs beside the program (DefaultLocaleDir) and uses the language; returns
// what to tell the person (a language asked for without a catalog, a catalog that cannot be
// used), each a line.
std::vector<std::string> UseDesktopLanguage(const LanguageSources& sources);

// The language in use, as UseLanguage was given it ("" for English).
const std::string& CurrentLanguage();

}  // namespace gq
