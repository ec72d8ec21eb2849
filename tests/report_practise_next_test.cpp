// What to practise next: the weakest facts' tables and operations, ready as a command line,
// settings-file lines and a page address.
#include <gtest/gtest.h>

#include "report/practise_next.h"

namespace gq {
namespace {

// Feeds small hand-made lists of weak facts to SuggestPractice and compares the suggestion's
// fields with exact strings, then passes suggestions on to PractiseNextText and PractiseNextHtml
// to check their wording and escaping. The table-driven cases fix which tables and operations are
// chosen, with the player kept to a plain name. The later tests cover Weigh, page addresses and
// quoting.
Fact Mul(int a, int b) {
  return {FactOperation::Multiply, a, b};
}
// Takes the quotient and the divisor, and stores the dividend: Div(4, 6) is 24 / 6.
Fact Div(int a, int b) {
  return {FactOperation::Divide, a * b, b};
}

WeakFact W(Fact f, double weakness = 1) {
  return {f, weakness};
}

// The name becomes the test's suffix, so it must be unique and hold just letters, digits and
// underscores.
struct NextCase {
  const char* name;
  std::vector<WeakFact> weakest;
  const char* tables;  // "" when nothing is suggested
  const char* ops;
};

class PractiseNextTest : public ::testing::TestWithParam<NextCase> {};

TEST_P(PractiseNextTest, TablesAndOperationsOfTheWeakestFacts) {
  const NextCase c = GetParam();
  const std::optional<PractiseNext> p = SuggestPractice(c.weakest, "Ana");
  // An empty list of tables stands for no suggestion at all, so the case ends here, before p is
  // dereferenced.
  if (std::string(c.tables).empty()) {
    EXPECT_FALSE(p);
    return;
  }
  ASSERT_TRUE(p);
  EXPECT_EQ(p->tables, c.tables);
  EXPECT_EQ(p->ops, c.ops);
  const std::string set = std::string("--tables ") + c.tables + " --ops " + c.ops;
  EXPECT_EQ(p->commandLine, "gorbel --adaptive --player Ana " + set);
  EXPECT_EQ(p->pageAddress,
            std::string("?adaptive=1&tables=") + c.tables + "&ops=" + c.ops + "&player=Ana");
  EXPECT_EQ(p->settingsLines,
            (std::vector<std::string>{"adaptive = yes", std::string("tables = ") + c.tables,
                                      std::string("ops = ") + c.ops}));
}

// Each weakness is added to both tables of its fact. In TheWeakerFactWeighsMore, 3 and 4 get 3
// each and 6 gets 1 + 1 = 2, while 7 and 8 stay at 1 and are left out. The first case names two
// tables, as 8 totals 3 + 3 + 1 = 7 but 6 and 9 have 1 each. Tables are expected in ascending
// order, whatever their weight.
INSTANTIATE_TEST_SUITE_P(
    Report, PractiseNextTest,
    ::testing::Values(
        // Weak on the sevens and eights, whichever side of the X they are on: 8 x 6 is a fact
        // of the 8 table as much as of the 6.
        NextCase{"BothFactorsCount",
                 {W(Mul(8, 7), 3), W(Mul(7, 8), 3), W(Mul(8, 6)), W(Mul(9, 7)), W(Mul(7, 7), 2)},
                 "7,8",
                 "multiply"},
        NextCase{"TheWeakerFactWeighsMore",
                 {W(Mul(6, 7)), W(Mul(6, 8)), W(Mul(3, 4), 3)},
                 "3,4,6",
                 "multiply"},
        NextCase{"ADivisionCountsForItsDivisorAndQuotient",
                 {W(Div(4, 6)), W(Div(7, 9)), W(Div(3, 6))},
                 "4,6,9",
                 "divide"},
        NextCase{"BothOperations", {W(Mul(3, 9), 2), W(Div(2, 9), 2)}, "2,3,9", "both"},
        NextCase{"AProductWithZeroIsOfItsOtherFactor", {W(Mul(6, 0))}, "6", "multiply"},
        NextCase{"NothingWeak", {}, "", ""}, NextCase{"OnlyZeroTimesZero", {W(Mul(0, 0))}, "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PractiseNext, ANotKnownFactOrOneFoundAtOnceLessOftenWeighsMore) {
  FactSummary never, half;
  never.total.asked = half.total.asked = 6;
  never.recentAsked = half.recentAsked = 6;
  half.recentFirstChance = 3;
  const std::vector<WeakFact> w = Weigh({{Mul(7, 8), never}, {Mul(6, 7), half}});
  // Stops the test before w[0] and w[1] are read from a shorter vector.
  ASSERT_EQ(w.size(), 2u);
  EXPECT_GT(w[0].weakness, w[1].weakness);
  EXPECT_GE(w[1].weakness, 1);
}

// The page's address is given whole: after the page's own (its query kept, the suggestion's
// settings in it replaced, its fragment dropped), with the player.
TEST(PractiseNext, ThePageAddressIsWholeAndNamesThePlayer) {
  struct Case {
    std::string page, player, address;
  };
  // The elements spell out Case because a bare braced list gives the loop no type to deduce. In
  // the third case tables=2 gives way to tables=8, while players stays although it begins like
  // player. The two UTF-8 bytes of the accented letter become %C3%AB and the space %20. A page
  // already ending in ? gets no second one.
  for (const Case& c : {
           Case{"", "Ana", "?adaptive=1&tables=8&ops=multiply&player=Ana"},
           Case{"https://school.example/gorbel/", "",
                "https://school.example/gorbel/"
                "?adaptive=1&tables=8&ops=multiply"},
           Case{"https://school.example/gorbel/?players=Ana,Ben&tables=2&lock=1#top", "Zo\u00eb K",
                "https://school.example/gorbel/?players=Ana,Ben&lock=1&adaptive=1&tables=8"
                "&ops=multiply&player=Zo%C3%AB%20K"},
           Case{"file:///media/stick/gorbel.html?", "Ben",
                "file:///media/stick/gorbel.html?adaptive=1&tables=8&ops=multiply&player=Ben"},
       }) {
    const std::optional<PractiseNext> p = SuggestPractice({W(Mul(8, 8))}, c.player, c.page);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->pageAddress, c.address) << c.page;
  }
}

// One setting a line, so that the lines can be pasted into a settings file as they are.
TEST(PractiseNext, TheSettingsArePrintedALineEach) {
  const std::optional<PractiseNext> p = SuggestPractice({W(Mul(7, 8))}, "Ana");
  ASSERT_TRUE(p);
  const std::string text = PractiseNextText(*p);
  EXPECT_NE(text.find("\n    adaptive = yes\n    tables = 7,8\n    ops = multiply\n"),
            std::string::npos)
      << text;
  // Unlike the plain text, the HTML lines have no indent, since a pre element would show it.
  EXPECT_NE(PractiseNextHtml(*p).find(">adaptive = yes\ntables = 7,8\nops = multiply\n</pre>"),
            std::string::npos);
}

TEST(PractiseNext, APlayersNameIsQuotedForTheShellAndTheHtml) {
  const std::optional<PractiseNext> p = SuggestPractice({W(Mul(7, 8))}, "Ana's <class>");
  ASSERT_TRUE(p);
  // A single quote cannot stand inside single quotes in the shell, so the quoting closes, adds an
  // escaped quote and opens again.
  EXPECT_EQ(p->commandLine,
            "gorbel --adaptive --player 'Ana'\\''s <class>' --tables 7,8 --ops multiply");
  EXPECT_TRUE(PractiseNextText(*p).starts_with(
      "To practise them next, adaptive practice of the 7 and 8 tables:\n"));
  // Four tables tie at weight 1 and three are kept, with 7, from the last fact, dropped. The empty
  // name leaves out --player.
  const std::optional<PractiseNext> three = SuggestPractice({W(Mul(3, 9)), W(Mul(1, 7))}, "");
  ASSERT_TRUE(three);
  EXPECT_EQ(three->commandLine, "gorbel --adaptive --tables 1,3,9 --ops multiply");
  EXPECT_NE(PractiseNextText(*three).find("of the 1, 3 and 9 tables:"), std::string::npos);
  const std::string html = PractiseNextHtml(*p);
  // Both checks are needed: the first alone would also pass if the name were missing from the
  // page.
  EXPECT_EQ(html.find("<class>"), std::string::npos);
  EXPECT_NE(html.find("&lt;class&gt;"), std::string::npos);
}

}  // namespace
}  // namespace gq
