#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "cli.h"
#include "i18n/language.h"
#include "i18n/translate.h"

namespace gq {
namespace {

const std::vector<std::string> kAvailable = {"de", "en@long", "es", "fr", "pt", "pt_BR"};

TEST(MatchLanguage, TakesTheCatalogAsGettextMatchesALocale) {
  struct Case {
    const char* locale;
    std::optional<std::string> catalog;
  };
  const Case cases[] = {
      {"fr", "fr"},
      {"fr_FR.UTF-8", "fr"},
      {"fr_CA", "fr"},
      {"de_AT.ISO-8859-1@euro", "de"},
      {"pt_BR.UTF-8", "pt_BR"},  // the territory's own catalog first
      {"pt_PT.UTF-8", "pt"},
      {"en@long", "en@long"},
      {"en_GB.UTF-8", ""},  // English needs no catalog
      {"en", ""},
      {"C", ""},
      {"POSIX", ""},
      {"C.UTF-8", ""},
      {"", ""},
      {"nl_NL.UTF-8", std::nullopt},
      {"frx", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(MatchLanguage(c.locale, kAvailable), c.catalog) << c.locale;
  EXPECT_EQ(MatchLanguage("en@long", {"fr"}), std::nullopt);
}

TEST(ChooseLanguage, OptionOverSettingOverTheEnvironment) {
  struct Case {
    LanguageSources sources;
    LanguageChoice choice;
  };
  const Case cases[] = {
      {{"es", "fr", "/etc/xdg/gorbel-qex/settings.conf", "de", "", "", "pt_PT.UTF-8"}, {"es", ""}},
      {{"", "fr", "/etc/xdg/gorbel-qex/settings.conf", "de", "", "", "pt_PT.UTF-8"}, {"fr", ""}},
      {{"", "", "", "de", "", "", "pt_PT.UTF-8"}, {"de", ""}},
      // LANGUAGE is a list: the first there is a catalog for.
      {{"", "", "", "nl:es:fr", "", "", ""}, {"es", ""}},
      {{"", "", "", "nl", "", "", "fr_FR.UTF-8"}, {"fr", ""}},
      {{"", "", "", "en:fr", "", "", ""}, {"", ""}},
      // The first of LC_ALL, LC_MESSAGES, LANG that is set.
      {{"", "", "", "", "de_DE.UTF-8", "fr_FR.UTF-8", "es_ES.UTF-8"}, {"de", ""}},
      {{"", "", "", "", "", "fr_FR.UTF-8", "es_ES.UTF-8"}, {"fr", ""}},
      {{"", "", "", "", "C", "", "es_ES.UTF-8"}, {"", ""}},
      // A language of the desktop without a catalog is English, as in any program.
      {{"", "", "", "", "", "", "nl_NL.UTF-8"}, {"", ""}},
      {{}, {"", ""}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ChooseLanguage(c.sources, kAvailable), c.choice)
        << c.sources.option << "|" << c.sources.setting << "|" << c.sources.languageList << "|"
        << c.sources.lcAll << "|" << c.sources.lcMessages << "|" << c.sources.lang;
  }
}

TEST(ChooseLanguage, ALanguageAskedForWithoutACatalogIsEnglishWithANote) {
  const LanguageChoice option = ChooseLanguage({"nl", "", "", "", "", "", "fr_FR"}, {"de", "fr"});
  EXPECT_EQ(option.code, "");
  EXPECT_EQ(option.note,
            "--lang nl: no translation into 'nl' (there are: de, fr); the texts are in English");
  const LanguageChoice setting =
      ChooseLanguage({"", "xx", "/etc/xdg/gorbel-qex/settings.conf", "", "", "", ""}, {});
  EXPECT_EQ(setting.code, "");
  EXPECT_EQ(setting.note,
            "/etc/xdg/gorbel-qex/settings.conf: language = xx: no translation into 'xx' (there "
            "are: none); the texts are in English");
  EXPECT_EQ(ChooseLanguage({"en", "", "", "", "", "", ""}, {}), (LanguageChoice{"", ""}));
}

TEST(IsLanguageCode, TakesCodesAndLocaleNamesOnly) {
  for (const char* code : {"fr", "pt_BR", "de_AT.UTF-8@euro", "en@long"}) {
    EXPECT_TRUE(IsLanguageCode(code)) << code;
  }
  for (const char* code :
       {"", "fr fr", "../fr", "fr/LC_MESSAGES", "é", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"}) {
    EXPECT_FALSE(IsLanguageCode(code)) << code;
  }
}

TEST(Fill, PutsTheValuesInPlaceOfThePlaceholdersInOrder) {
  struct Case {
    const char* text;
    std::vector<std::string_view> values;
    const char* filled;
  };
  const Case cases[] = {
      {"Picture saved: %s", {"a.png"}, "Picture saved: a.png"},
      {"%s and %d", {"one", "2"}, "one and 2"},
      {"100%% %s", {"sure"}, "100% sure"},
      {"no value for %s", {}, "no value for %s"},  // a faulty catalog shows, never crashes
      {"ends in %", {"x"}, "ends in %"},
      {"%x stays", {"v"}, "%x stays"},
      {"none", {"left over"}, "none"},
  };
  for (const Case& c : cases) {
    std::string filled;
    switch (c.values.size()) {
      case 0:
        filled = Fill(c.text, {});
        break;
      case 1:
        filled = Fill(c.text, {c.values[0]});
        break;
      default:
        filled = Fill(c.text, {c.values[0], c.values[1]});
    }
    EXPECT_EQ(filled, c.filled) << c.text;
  }
}

// The catalogs the build compiled (and en@long), through gettext itself.
class Translations : public testing::Test {
 protected:
  void TearDown() override { ASSERT_TRUE(UseLanguage("", "")); }
};

TEST_F(Translations, TextsComeFromTheChosenCatalogWithItsOwnPluralRule) {
  ASSERT_TRUE(UseLanguage("fr", GORBEL_TEST_LOCALE_DIR));
  EXPECT_STREQ(_("PAUSED"), "PAUSE");
  EXPECT_STREQ(_("a text no catalog has"), "a text no catalog has");
  // French counts none as one; Spanish and German do not.
  EXPECT_STREQ(NGettext("table %s", "tables %s", 0), "table de %s");
  EXPECT_STREQ(NGettext("table %s", "tables %s", 2), "tables de %s");
  ASSERT_TRUE(UseLanguage("es", GORBEL_TEST_LOCALE_DIR));
  EXPECT_STREQ(NGettext("table %s", "tables %s", 0), "tablas del %s");
  EXPECT_STREQ(NGettext("table %s", "tables %s", 1), "tabla del %s");
  EXPECT_EQ(CurrentLanguage(), "es");
  ASSERT_TRUE(UseLanguage("", ""));
  EXPECT_STREQ(_("PAUSED"), "PAUSED");
  EXPECT_STREQ(NGettext("table %s", "tables %s", 0), "tables %s");
}

TEST_F(Translations, AMissingCatalogLeavesTheTextsInEnglish) {
  const std::string empty = testing::TempDir() + "/no-catalogs-" + std::to_string(getpid());
  std::filesystem::create_directories(empty + "/fr/LC_MESSAGES");
  EXPECT_TRUE(CatalogsIn(empty).empty());
  ASSERT_TRUE(UseLanguage("fr", empty));
  EXPECT_STREQ(_("PAUSED"), "PAUSED");
  std::filesystem::remove_all(empty);
}

// The browser's catalog, as the page hands it over: a plural rule, then texts and their forms.
// A table as the page writes it, with ^ for the end of a record and | for that of a field.
std::string Table(std::string text) {
  std::replace(text.begin(), text.end(), '^', '\x1e');
  std::replace(text.begin(), text.end(), '|', '\x1f');
  return text;
}

TEST_F(Translations, ATableFromThePageTranslatesAsTheCatalogs) {
  const std::string table =
      "n>1^PAUSED|PAUSE^table %s|table de %s|tables de %s"
      "^OK|^Back|Retour|de trop|encore^|sans texte^";
  ASSERT_TRUE(UseTable("fr", Table(table)));
  EXPECT_EQ(CurrentLanguage(), "fr");
  EXPECT_STREQ(_("PAUSED"), "PAUSE");
  EXPECT_STREQ(_("a text the table has not"), "a text the table has not");
  EXPECT_STREQ(NGettext("table %s", "tables %s", 1), "table de %s");
  EXPECT_STREQ(NGettext("table %s", "tables %s", 0), "table de %s");  // French: none is one
  EXPECT_STREQ(NGettext("table %s", "tables %s", 2), "tables de %s");
  EXPECT_STREQ(NGettext("one", "many", 0), "many");  // not in the table: the English rule
  // Records not whole (an empty translation, too many forms, no English) are left out.
  EXPECT_STREQ(_("OK"), "OK");
  EXPECT_STREQ(_("Back"), "Back");
  EXPECT_STREQ(_(""), "");
  ASSERT_TRUE(UseTable("es", Table("n!=1^table %s|tabla del %s|tablas del %s")));
  EXPECT_STREQ(NGettext("table %s", "tables %s", 0), "tablas del %s");
  EXPECT_STREQ(_("PAUSED"), "PAUSED");  // the French table is gone
  // A rule not known refuses the table; an empty code is English.
  EXPECT_FALSE(UseTable("xx", Table("n%10==1^PAUSED|X")));
  EXPECT_STREQ(_("PAUSED"), "PAUSED");
  EXPECT_EQ(CurrentLanguage(), "");
  ASSERT_TRUE(UseTable("fr", Table("n>1^PAUSED|PAUSE")));
  ASSERT_TRUE(UseTable("", ""));
  EXPECT_STREQ(_("PAUSED"), "PAUSED");
  // The desktop's catalogs after a table: the table is forgotten.
  ASSERT_TRUE(UseTable("fr", Table("n>1^Options|TABLE")));
  ASSERT_TRUE(UseLanguage("fr", GORBEL_TEST_LOCALE_DIR));
  EXPECT_STREQ(_("Options"), "Options");
  EXPECT_STREQ(_("PAUSED"), "PAUSE");
}

// gettext is told the language through LANGUAGE; English gives the environment's back, so that a
// program started afterwards speaks the desktop's language, not the one used here.
TEST_F(Translations, EnglishGivesBackTheEnvironmentsLanguage) {
  for (const char* was : {static_cast<const char*>(nullptr), "pt:fr", ""}) {
    if (was != nullptr)
      setenv("LANGUAGE", was, 1);
    else
      unsetenv("LANGUAGE");
    ASSERT_TRUE(UseLanguage("de", GORBEL_TEST_LOCALE_DIR));
    ASSERT_TRUE(UseLanguage("fr", GORBEL_TEST_LOCALE_DIR));
    EXPECT_STREQ(std::getenv("LANGUAGE"), "fr");
    ASSERT_TRUE(UseLanguage("", ""));
    const char* now = std::getenv("LANGUAGE");
    if (was == nullptr)
      EXPECT_EQ(now, nullptr);
    else
      EXPECT_STREQ(now, was);
  }
  unsetenv("LANGUAGE");
}

TEST(CatalogsIn, FindsTheLanguagesWithTheGamesCatalog) {
  EXPECT_EQ(CatalogsIn(GORBEL_TEST_LOCALE_DIR),
            (std::vector<std::string>{"de", "en@long", "es", "fr", "pt"}));
  const std::string dir = testing::TempDir() + "/catalogs-" + std::to_string(getpid());
  std::filesystem::create_directories(dir + "/it/LC_MESSAGES");
  std::ofstream(dir + "/it/LC_MESSAGES/another-program.mo") << "x";
  std::filesystem::create_directories(dir + "/sv/LC_MESSAGES/gorbel-qex.mo");  // not a file
  EXPECT_TRUE(CatalogsIn(dir).empty());
  EXPECT_TRUE(CatalogsIn(dir + "/none").empty());
  std::filesystem::remove_all(dir);
}

// Characters of a UTF-8 line, as a terminal shows them.
std::size_t Columns(std::string_view line) {
  std::size_t n = 0;
  for (char c : line) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
  return n;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  for (std::size_t from = 0; from < text.size();) {
    const std::size_t end = text.find('\n', from);
    lines.push_back(text.substr(from, end - from));
    from = end == std::string::npos ? text.size() : end + 1;
  }
  return lines;
}

class HelpIn : public testing::TestWithParam<const char*> {
 protected:
  void TearDown() override { ASSERT_TRUE(UseLanguage("", "")); }
};

TEST_P(HelpIn, EveryOptionInItsPlaceNoLineWiderThanTheEnglish) {
  const std::vector<std::string> english = Lines(UsageText());
  std::size_t widest = 0;
  for (const std::string& l : english) widest = std::max(widest, Columns(l));
  ASSERT_TRUE(UseLanguage(GetParam(), GORBEL_TEST_LOCALE_DIR));
  const std::vector<std::string> lines = Lines(UsageText());
  EXPECT_NE(lines, english);
  // Each option's line, in the order of the English, its text from the same column.
  std::vector<std::string> options, englishOptions;
  for (const auto* from : {&english, &lines}) {
    auto& to = from == &english ? englishOptions : options;
    for (const std::string& l : *from) {
      if (l.rfind("  --", 0) == 0) to.push_back(l.substr(0, 24));
    }
  }
  EXPECT_EQ(options, englishOptions);
  for (const std::string& l : lines) EXPECT_LE(Columns(l), widest) << l;
}

INSTANTIATE_TEST_SUITE_P(Languages, HelpIn, testing::Values("de", "es", "fr", "pt"));

// The command line's refusals in each language: translated, the options named as given (they
// are the same in every language), the value put in its place.
struct Refusal {
  std::vector<std::string> args;
  std::vector<std::string> named;  // what the refusal must say as it was given
};

const Refusal kRefusals[] = {
    {{"--bogus"}, {"--bogus"}},
    {{"--scale", "99"}, {"99", "--scale"}},
    {{"--headless"}, {"--headless", "--script"}},
    {{"--headless", "--script", "s.txt", "--fullscreen"}, {"--fullscreen", "--headless"}},
    {{"--mute=yes"}, {"--mute"}},
    {{"report", "--forget"}, {"--forget", "--player"}},
};

class RefusalsIn : public testing::TestWithParam<const char*> {
 protected:
  void TearDown() override { ASSERT_TRUE(UseLanguage("", "")); }
};

TEST_P(RefusalsIn, TranslatedWithTheOptionsAsGiven) {
  for (const Refusal& r : kRefusals) {
    std::string english, error;
    ASSERT_FALSE(ParseCommandLine(r.args, english));
    ASSERT_TRUE(UseLanguage(GetParam(), GORBEL_TEST_LOCALE_DIR));
    ASSERT_FALSE(ParseCommandLine(r.args, error));
    ASSERT_TRUE(UseLanguage("", ""));
    EXPECT_NE(error, english) << r.args[0];
    for (const std::string& n : r.named) EXPECT_NE(error.find(n), std::string::npos) << error;
    EXPECT_EQ(error.find('%'), std::string::npos) << error;
  }
}

INSTANTIATE_TEST_SUITE_P(Languages, RefusalsIn, testing::Values("de", "es", "fr", "pt"));

// The program itself: a refused command line is said in the desktop's language, or in that of a
// --lang given; a headless one, as the headless run, in English.
std::string StandardErrorOf(const std::string& environment, const std::string& args) {
  const std::string command = "env -u LANGUAGE -u LC_ALL -u LC_MESSAGES -u LANG " + environment +
                              " " + GORBEL_BINARY + " " + args + " 2>&1 >/dev/null";
  std::string out;
  if (FILE* p = popen(command.c_str(), "r")) {
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, p) != nullptr) out += buffer;
    pclose(p);
  }
  return out;
}

TEST(Refusals, InTheDesktopsLanguageOrTheLangGiven) {
  const struct {
    const char* environment;
    const char* args;
    const char* said;
  } cases[] = {
      {"", "--bogus", "gorbel: unknown option '--bogus' (try --help)\n"},
      {"LANG=fr_FR.UTF-8", "--bogus", "gorbel: option inconnue « --bogus » (essaie --help)\n"},
      {"LANGUAGE=fr", "--lang de --bogus",
       "gorbel: unbekannte Option „--bogus“ (versuch --help)\n"},
      {"LANGUAGE=fr", "--lang=xx --bogus",
       "gorbel: --lang xx: no translation into 'xx' (there are: de, es, fr, pt); the texts are in "
       "English\ngorbel: unknown option '--bogus' (try --help)\n"},
      {"LANGUAGE=fr", "--headless --bogus", "gorbel: unknown option '--bogus' (try --help)\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(StandardErrorOf(c.environment, c.args), c.said) << c.args;
}

}  // namespace
}  // namespace gq
