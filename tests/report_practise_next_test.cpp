// What to practise next: the weakest facts' tables and operations, ready as a command line,
// settings-file lines and a page address.
#include <gtest/gtest.h>

#include "report/practise_next.h"

namespace gq {
namespace {

// Mul keeps its factors in the order given, and the test cases rely on it: Mul(8, 6) and Mul(6, 8)
// are two different facts.
Fact Mul(int a, int b) {
  return {FactOperation::Multiply, a, b};
}
// Takes the quotient first and the divisor second and multiplies them into the dividend, so the
// division comes out whole: Div(4, 6) is 24 / 6.
Fact Div(int a, int b) {
  return {FactOperation::Divide, a * b, b};
}

struct NextCase {
  const char* name;
  std::vector<Fact> weakest;
  const char* tables;  // "" when nothing is suggested
  const char* ops;
};

class PractiseNextTest : public ::testing::TestWithParam<NextCase> {};

TEST_P(PractiseNextTest, TablesAndOperationsOfTheWeakestFacts) {
  const NextCase c = GetParam();
  const std::optional<PractiseNext> p = SuggestPractice(c.weakest, "Ana");
  // An empty tables string stands for "no suggestion". The test must return here, because the
  // checks below dereference p.
  if (std::string(c.tables).empty()) {
    EXPECT_FALSE(p);
    return;
  }
  ASSERT_TRUE(p);
  EXPECT_EQ(p->tables, c.tables);
  EXPECT_EQ(p->ops, c.ops);
  const std::string set = std::string("--tables ") + c.tables + " --ops " + c.ops;
  EXPECT_EQ(p->commandLine, "gorbel --adaptive --player Ana " + set);
  EXPECT_EQ(p->pageAddress, std::string("?adaptive=1&tables=") + c.tables + "&ops=" + c.ops);
  EXPECT_EQ(p->settingsLines,
            (std::vector<std::string>{"adaptive = yes", std::string("tables = ") + c.tables,
                                      std::string("ops = ") + c.ops}));
}

// A product counts for its larger factor and a division for its divisor. In BothAtMostThreeTables
// the facts give 9, 4, 7, 8 and 9 in turn: the first three different tables are kept and sorted to
// 4,7,9, and the 8 comes too late.
INSTANTIATE_TEST_SUITE_P(
    Report, PractiseNextTest,
    ::testing::Values(
        NextCase{
            "SevensAndEights", {Mul(7, 8), Mul(6, 7), Mul(8, 8), Mul(4, 7)}, "7,8", "multiply"},
        NextCase{"Divisions", {Div(4, 6), Div(7, 9), Div(3, 6)}, "6,9", "divide"},
        NextCase{"BothAtMostThreeTables",
                 {Mul(3, 9), Div(2, 4), Mul(1, 7), Mul(8, 6), Mul(9, 2)},
                 "4,7,9",
                 "both"},
        NextCase{"AProductWithZeroIsOfItsOtherFactor", {Mul(6, 0)}, "6", "multiply"},
        NextCase{"NothingWeak", {}, "", ""}, NextCase{"OnlyZeroTimesZero", {Mul(0, 0)}, "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PractiseNext, APlayersNameIsQuotedForTheShellAndTheHtml) {
  const std::optional<PractiseNext> p = SuggestPractice({Mul(7, 8)}, "Ana's <class>");
  ASSERT_TRUE(p);
  // The apostrophe in the name has to close the quoted word, stand escaped, and open the quotes
  // again. The backslash is doubled only for the C++ literal.
  EXPECT_EQ(p->commandLine,
            "gorbel --adaptive --player 'Ana'\\''s <class>' --tables 8 --ops multiply");
  // The expected sentence is 56 characters long, so only the opening of the text is compared.
  EXPECT_EQ(PractiseNextText(*p).substr(0, 56),
            "To practise them next, adaptive practice of the 8 table:");
  // With an empty name the --player option is left out altogether.
  const std::optional<PractiseNext> three = SuggestPractice({Mul(3, 9), Div(2, 4), Mul(1, 7)}, "");
  ASSERT_TRUE(three);
  EXPECT_EQ(three->commandLine, "gorbel --adaptive --tables 4,7,9 --ops both");
  EXPECT_NE(PractiseNextText(*three).find("of the 4, 7 and 9 tables:"), std::string::npos);
  const std::string html = PractiseNextHtml(*p);
  EXPECT_EQ(html.find("<class>"), std::string::npos);
  EXPECT_NE(html.find("&lt;class&gt;"), std::string::npos);
}

}  // namespace
}  // namespace gq
