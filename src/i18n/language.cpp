// SPDX-License-Identifier: GPL-2.0-or-later
#include "i18n/language.h"

#include <algorithm>
#include <clocale>
#include <cstdlib>
#include <filesystem>

#include "i18n/language_state.h"
#include "i18n/translate.h"

#if GORBEL_HAVE_LIBINTL
#include <libintl.h>
#ifdef __GLIBC__
// gettext's count of catalog changes: raised, it forgets the translations it found before (the
// way the gettext manual gives for a program that changes its language).
extern "C" int _nl_msg_cat_cntr;
#endif
#endif

namespace gq {
namespace {

// True only once UseLanguage has set up gettext in full. UseTable keeps it false, since its texts
// come from TableInUse instead.
bool translationsOn = false;

// English is built in and needs no catalog. "en@long" is left out, so that asking for it without
// its catalog counts as a failed match and not as plain English.
bool IsEnglish(std::string_view code) {
  return code == "en" || code.substr(0, 3) == "en_" ||
         (code.substr(0, 3) == "en@" && code != "en@long");
}

std::string AvailableText(const std::vector<std::string>& available) {
  std::string out;
  for (const std::string& a : available) {
    if (a.find('@') != std::string::npos) continue;  // a test's pseudo-language
    out += (out.empty() ? "" : ", ") + a;
  }
  return out.empty() ? "none" : out;
}

// A language asked for by name: its catalog, or English and why.
LanguageChoice Asked(std::string_view code, const std::string& where,
                     const std::vector<std::string>& available) {
  // An empty string found is also a match: English was asked for, so there is no note.
  if (const std::optional<std::string> found = MatchLanguage(code, available)) return {*found, ""};
  return {"", where + ": no translation into '" + std::string(code) +
                  "' (there are: " + AvailableText(available) + "); the texts are in English"};
}

}  // namespace

bool TranslationsOn() {
  return translationsOn;
}

std::string& LanguageInUse() {
  static std::string code;
  return code;
}

bool IsLanguageCode(std::string_view code) {
  constexpr std::size_t kLongest = 32;  // "pt_BR.UTF-8@euro" and more
  // The letters are spelled out because isalpha would depend on the locale. A slash or a blank is
  // refused, and a code of exactly kLongest characters still passes.
  return !code.empty() && code.size() <= kLongest &&
         code.find_first_not_of(
             "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_@.-") ==
             std::string_view::npos;
}

// Three results to tell apart: a name from available, an empty string for English without a
// catalog, and nullopt when nothing fits.
std::optional<std::string> MatchLanguage(std::string_view locale,
                                         const std::vector<std::string>& available) {
  if (locale.empty() || locale == "C" || locale == "POSIX" || locale.substr(0, 2) == "C.") {
    return std::string();
  }
  // language[_territory][.codeset][@modifier]: the codeset says nothing of the language.
  std::string_view modifier;
  // The modifier stands last, so it is cut off before the codeset: cutting at the dot first would
  // lose it. It keeps its '@', ready to be appended again below.
  if (const std::size_t at = locale.find('@'); at != std::string_view::npos) {
    modifier = locale.substr(at);
    locale = locale.substr(0, at);
  }
  if (const std::size_t dot = locale.find('.'); dot != std::string_view::npos) {
    locale = locale.substr(0, dot);
  }
  const std::string_view language = locale.substr(0, locale.find('_'));
  // From the most exact name to the loosest: "pt_BR.UTF-8@euro" tries "pt_BR@euro", "pt_BR",
  // "pt@euro", then "pt". Without a modifier some names repeat, which changes nothing.
  for (const std::string& candidate :
       {std::string(locale) + std::string(modifier), std::string(locale),
        std::string(language) + std::string(modifier), std::string(language)}) {
    if (std::find(available.begin(), available.end(), candidate) != available.end()) {
      return candidate;
    }
  }
  // Asked only after the catalogs, so a catalog for "en_GB" wins over the built-in English;
  // without one, "en_GB" is reduced to "en" and matches here.
  if (IsEnglish(std::string(language) + std::string(modifier))) return std::string();
  return std::nullopt;
}

// The option goes before the setting, and the setting before the environment. Only the first two,
// which somebody chose for this program, explain a missing translation; the environment falls back
// to English without a note.
LanguageChoice ChooseLanguage(const LanguageSources& s, const std::vector<std::string>& available) {
  if (!s.option.empty()) return Asked(s.option, "--lang " + s.option, available);
  if (!s.setting.empty()) {
    return Asked(s.setting, s.settingFile + ": language = " + s.setting, available);
  }
  // The environment: the first of LANGUAGE's list there is a catalog for, then the locale.
  std::string_view list = s.languageList;
  while (!list.empty()) {
    const std::size_t colon = list.find(':');
    const std::string_view code = list.substr(0, colon);
    // An empty entry, as in "::de", would match as English and end the search, so it is passed
    // over. "xx:de" goes on to "de" when "xx" has no catalog, while "en:de" stops at English.
    if (const std::optional<std::string> found = MatchLanguage(code, available);
        found && !code.empty()) {
      return {*found, ""};
    }
    list = colon == std::string_view::npos ? std::string_view() : list.substr(colon + 1);
  }
  // The first variable that is set decides alone: with LC_ALL naming a language without a catalog,
  // LANG is not tried and the texts are in English.
  for (const std::string* locale : {&s.lcAll, &s.lcMessages, &s.lang}) {
    if (!locale->empty()) return {MatchLanguage(*locale, available).value_or(""), ""};
  }
  return {};
}

std::vector<std::string> CatalogsIn(const std::string& localeDir) {
  std::vector<std::string> found;
  std::error_code ec;
  // A directory that is missing or cannot be read sets ec, so the loop does not run and the result
  // is empty.
  for (std::filesystem::directory_iterator it(localeDir, ec), end; !ec && it != end;
       it.increment(ec)) {
    const std::filesystem::path mo =
        it->path() / "LC_MESSAGES" / (std::string(kTextDomain) + ".mo");
    // Kept apart from ec, which would end the loop: an entry that cannot be examined is just
    // skipped.
    std::error_code statError;
    if (std::filesystem::is_regular_file(mo, statError)) {
      found.push_back(it->path().filename().string());
    }
  }
  // Directory order is unspecified; sorting keeps the list in the notes the same from run to run.
  std::sort(found.begin(), found.end());
  return found;
}

std::string DefaultLocaleDir() {
  std::error_code ec;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return "";
  for (const char* relative : {"locale", "../share/locale"}) {
    const std::filesystem::path dir = exe.parent_path() / relative;
    // A directory counts only if it holds a catalog of this program. For a program in /usr/bin,
    // the second try is normalized from /usr/bin/../share/locale to /usr/share/locale.
    if (!CatalogsIn(dir.string()).empty()) return dir.lexically_normal().string();
  }
  return "";
}

TextTable& TableInUse() {
  static TextTable table;
  return table;
}

// The table is a plural rule, then one record per text: the key, its translation and perhaps a
// plural form. It is built in next and put in use only when complete; a refused rule leaves
// English.
Status UseTable(const std::string& code, std::string_view table) {
  constexpr char kRecordEnd = '\x1e';
  constexpr char kFieldEnd = '\x1f';
  LanguageInUse() = "";
  translationsOn = false;
  TextTable next;
  if (!code.empty()) {
    std::vector<std::string_view> records;
    // With <=, even an empty table gives one empty record, so records[0] exists below.
    for (std::size_t from = 0; from <= table.size();) {
      const std::size_t end = std::min(table.find(kRecordEnd, from), table.size());
      records.push_back(table.substr(from, end - from));
      from = end + 1;
    }
    if (records[0] != "n!=1" && records[0] != "n>1") {
      TableInUse() = {};
      return Error{"the page's catalog of " + code + " has the unknown plural rule '" +
                   std::string(records[0]) + "'; the texts are in English"};
    }
    next.on = true;
    next.pluralAboveOne = records[0] == "n>1";
    for (std::size_t i = 1; i < records.size(); ++i) {
      std::vector<std::string> fields;
      for (std::size_t from = 0; from <= records[i].size();) {
        const std::size_t end = std::min(records[i].find(kFieldEnd, from), records[i].size());
        fields.emplace_back(records[i].substr(from, end - from));
        from = end + 1;
      }
      // A record with an empty field or a wrong number of them is left out, as is the empty one
      // after a final separator.
      const bool whole = (fields.size() == 2 || fields.size() == 3) && !fields[0].empty() &&
                         std::none_of(fields.begin() + 1, fields.end(),
                                      [](const std::string& f) { return f.empty(); });
      if (whole) next.texts[fields[0]].assign(fields.begin() + 1, fields.end());
    }
    LanguageInUse() = code;
  }
  TableInUse() = std::move(next);
  return {};
}

Status UseLanguage(const std::string& code, const std::string& localeDir) {
  TableInUse() = {};
  LanguageInUse() = code;
  translationsOn = false;
#if GORBEL_HAVE_LIBINTL
  // The environment's LANGUAGE as it was before it was set here, given back for English (so
  // that a program started afterwards does not inherit the language set here).
  static std::optional<std::optional<std::string>> before;
  if (code.empty()) {
    // The outer optional tells whether a value was saved, the inner one whether LANGUAGE was set
    // at all: unset is given back as unset, not as empty.
    if (before) {
      if (*before)
        setenv("LANGUAGE", (*before)->c_str(), 1);
      else
        unsetenv("LANGUAGE");
      before.reset();
    }
    return {};
  }
  // Saved only at the first change from English: on going from "de" to "fr", LANGUAGE already
  // holds this program's own "de".
  if (!before) {
    const char* was = std::getenv("LANGUAGE");
    before.emplace(was != nullptr ? std::optional<std::string>(was) : std::nullopt);
  }
#else
  if (code.empty()) return {};
#endif
#if GORBEL_HAVE_LIBINTL
  // gettext takes the language from LANGUAGE, which it reads only under a locale other than C
  // for messages; C.UTF-8 keeps the system's own messages (strerror) in English.
  if (setenv("LANGUAGE", code.c_str(), 1) != 0) return Error{"cannot set LANGUAGE to " + code};
  // The spelling of the UTF-8 C locale differs between systems; the environment's own locale is
  // the last resort. Only LC_MESSAGES changes, so number formats stay as they were.
  if (std::setlocale(LC_MESSAGES, "C.UTF-8") == nullptr &&
      std::setlocale(LC_MESSAGES, "C.utf8") == nullptr &&
      std::setlocale(LC_MESSAGES, "") == nullptr) {
    return Error{"no locale for messages (C.UTF-8 is missing); the texts are in English"};
  }
  if (bindtextdomain(kTextDomain, localeDir.c_str()) == nullptr ||
      bind_textdomain_codeset(kTextDomain, "UTF-8") == nullptr) {
    return Error{"cannot use the catalogs in " + localeDir};
  }
#ifdef __GLIBC__
  ++_nl_msg_cat_cntr;
#endif
  // Set last, so a failure in a step above leaves translations off.
  translationsOn = true;
  return {};
#else
  (void)localeDir;
  return Error{"this build has no translations; the texts are in English"};
#endif
}

LanguageSources EnvironmentLanguages() {
  auto get = [](const char* name) {
    const char* v = std::getenv(name);
    return std::string(v != nullptr ? v : "");
  };
  LanguageSources s;
  s.languageList = get("LANGUAGE");
  s.lcAll = get("LC_ALL");
  s.lcMessages = get("LC_MESSAGES");
  s.lang = get("LANG");
  return s;
}

// Returns at most one note: a choice that has a note has an empty code, and UseLanguage cannot
// fail for that.
std::vector<std::string> UseDesktopLanguage(const LanguageSources& sources) {
  const std::string localeDir = DefaultLocaleDir();
  const LanguageChoice choice = ChooseLanguage(sources, CatalogsIn(localeDir));
  std::vector<std::string> notes;
  if (!choice.note.empty()) notes.push_back(choice.note);
  if (const Status used = UseLanguage(choice.code, localeDir); !used) notes.push_back(used.error());
  return notes;
}

const std::string& CurrentLanguage() {
  return LanguageInUse();
}

}  // namespace gq
