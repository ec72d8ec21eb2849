// SPDX-License-Identifier: GPL-2.0-or-later
// Players' names: the key that says two names are one player's, and the check of a name. The
// table of names (tests/names/player_names.jsonl) is read by the page's test too, so both
// editions give every name the same key and the same refusal.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "names/name_check.h"
#include "names/player_key.h"
#include "trace_reader/json_scan.h"

namespace gq::testing {
namespace {

struct NameCase {
  std::string name, key, why;
};

std::vector<NameCase> NameTable() {
  std::ifstream in(GORBEL_SOURCE_DIR "/tests/names/player_names.jsonl");
  std::vector<NameCase> cases;
  std::string line;
  while (std::getline(in, line)) {
    std::string fields[3];
    std::size_t at = 1;
    const char* error = nullptr;
    for (std::string& field : fields) {
      SkipJsonBlanks(line, at);
      EXPECT_TRUE(ScanJsonString(line, at, field, error)) << line;
      SkipJsonBlanks(line, at);
      ++at;  // the comma, or the closing bracket
    }
    cases.push_back({fields[0], fields[1], fields[2]});
  }
  return cases;
}

TEST(PlayerNameTest, EveryNameOfTheTableHasItsKeyAndItsRefusal) {
  const std::vector<NameCase> cases = NameTable();
  ASSERT_FALSE(cases.empty());
  for (const NameCase& c : cases) {
    EXPECT_EQ(PlayerKey(c.name), c.key) << ShownName(c.name);
    EXPECT_EQ(WhyNotAPlayerName(c.name), c.why) << ShownName(c.name);
  }
}

TEST(PlayerNameTest, SpellingsOfOneChildAreOnePlayerAndOthersAreNot) {
  const struct {
    const char* a;
    const char* b;
    bool same;
  } cases[] = {
      {"Ana", " ANA ", true},
      {"Zo\u00EB", "ZOE\u0308", true},
      {"\u1E08", "c\u0301\u0327", true},  // marks in either order
      {"Stra\u00DFe", "STRASSE", true},
      {"Ana", "Ana\u200B", true},  // a zero-width space beside the name shows nothing
      {"Zoe", "Zo\u00EB", false},
      {"\u0130lker", "ilker", false},  // full folding, not the Turkic one
      {"\u0131lker", "ilker", false},
      {"Ann", "Anne", false},
      {"a\xFF", "a\xFE", false},  // bytes that are no UTF-8 stay apart
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SamePlayer(c.a, c.b), c.same) << ShownName(c.a) << " / " << ShownName(c.b);
  }
}

TEST(PlayerNameTest, TextThatIsNoUtf8IsRefused) {
  for (const char* name : {"a\xFF", "\xC0\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80", "Zo\xC3"}) {
    EXPECT_EQ(WhyNotAPlayerName(name), "the name is not valid UTF-8 text") << ShownName(name);
  }
}

TEST(PlayerNameTest, ANameShownOnATerminalHoldsNoControlOrDirectionCharacter) {
  const struct {
    std::string name, shown;
  } cases[] = {
      {"Zo\u00EB", "Zo\u00EB"},          {"\x1b]2;x\x07\x1b[2J", "\\x1B]2;x\\x07\\x1B[2J"},
      {"x\u202Eevil", "x\\u{202E}evil"}, {"a\xFFz", "a\\xFFz"},
      {"a\u0085b", "a\\u{0085}b"},       {std::string(5000, 'x'), std::string(60, 'x') + "..."},
  };
  for (const auto& c : cases) EXPECT_EQ(ShownName(c.name), c.shown);
}

}  // namespace
}  // namespace gq::testing
