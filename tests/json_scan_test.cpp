// The trace's reader and the page's stored games read JSON strings and numbers alike: one
// scanner under both.
#include <gtest/gtest.h>

#include <string>

#include "report/record_json.h"
#include "trace_reader/trace_record.h"

namespace gq {
namespace {

struct StringCase {
  const char* json;      // a JSON string, quotes included
  bool read;             // whether it is read
  const char* expected;  // what it reads as
};

class JsonStringTest : public testing::TestWithParam<StringCase> {};

TEST_P(JsonStringTest, TheTraceAndTheStoredGamesReadTheSameString) {
  const StringCase& c = GetParam();
  const auto line = ParseTraceLine(std::string(R"({"t":0,"ev":"x","s":)") + c.json + "}");
  const auto games = GamesFromJson(std::string(R"([{"player":)") + c.json + "}]");
  ASSERT_EQ(line.has_value(), c.read);
  ASSERT_EQ(games.ok(), c.read);
  if (!c.read) {
    EXPECT_FALSE(games.error().empty());
    return;
  }
  EXPECT_EQ(line->Str("s"), c.expected);
  ASSERT_EQ(games->size(), 1u);
  EXPECT_EQ(games->front().player, c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Strings, JsonStringTest,
    testing::Values(StringCase{R"("plain")", true, "plain"},
                    StringCase{R"("a\"b\\c\/d")", true, "a\"b\\c/d"},
                    StringCase{R"("\n\t\u0001")", true, "\n\t\x01"},
                    StringCase{"\"Zo\xc3\xab\"", true, "Zo\xc3\xab"},  // UTF-8 kept as is
                    StringCase{R"("Zo\u00eb")", true, "Zo\xc3\xab"},   // an escape as UTF-8
                    StringCase{R"("\ud83d\ude00")", true, "\xf0\x9f\x98\x80"},  // a pair
                    StringCase{R"("\ud83d")", true, "\xef\xbf\xbd"},            // a lone half
                    StringCase{R"("\q")", false, ""}, StringCase{R"("\u12")", false, ""},
                    StringCase{R"("open)", false, ""}, StringCase{"\"a\x01\"", false, ""}));

TEST(JsonNumberTest, ANumberThatIsNotFiniteIsNoNumber) {
  EXPECT_FALSE(ParseTraceLine(R"({"t":1e999,"ev":"x"})"));
  EXPECT_FALSE(GamesFromJson(R"([{"startedUnix":1e999}])"));
  const auto line = ParseTraceLine(R"({"t":-2.5e1,"ev":"x","n":12})");
  ASSERT_TRUE(line);
  EXPECT_EQ(line->t, -25);
  EXPECT_EQ(line->Int("n"), 12);
}

}  // namespace
}  // namespace gq
