// The browser page's record as JSON: a game kept and read back whole, games kept by older pages
// read as recorded before asks were counted, stored data that does not fit, and the view's
// marks for facts judged from older games only.
#include "report/record_json.h"

#include <gtest/gtest.h>

#include "report/fact_standing.h"
#include "report/record_csv.h"

namespace gq::testing {
namespace {

constexpr FactOperation kX = FactOperation::Multiply;
constexpr FactOperation kD = FactOperation::Divide;

GameRecord EveryFieldSet() {
  GameRecord g;
  g.startedUnix = 1797840000;
  g.startedAt = "2026-12-21 09:30:05";
  g.settings = {3, 6, 4, true, "7,8", "multiply"};
  g.ending = "rounds";
  g.hits = 11;
  g.misses = 4;
  g.rounds = 3;
  g.playedMs = 83456;
  g.asksCounted = true;
  FactTally& seven = g.facts[{kX, 7, 8}];
  seven = {.shown = 5,
           .hit = 2,
           .firedAtWrongly = 1,
           .reachedBuilding = 1,
           .asked = 4,
           .found = 2,
           .firstChance = 1,
           .foundElsewhere = 1,
           .foundMs = {812, 2410},
           .takenFor = {{{kX, 6, 8}, 2}, {{kD, 56, 8}, 1}}};
  g.facts[{kD, 56, 7}].shown = 1;
  return g;
}

TEST(RecordJsonTest, AGameKeptByThePageIsReadBackWhole) {
  const GameRecord game = EveryFieldSet();
  const std::string json = GameJson(game);
  // The page adds its own members; a player with quotes and letters beyond ASCII.
  const std::string stored =
      "[" + json.substr(0, json.size() - 1) + ",\"id\":\"k3-x\",\"player\":\"Zoë \\\"Z\\\"\"}]";
  const auto games = GamesFromJson(stored);
  ASSERT_TRUE(games) << games.error();
  ASSERT_EQ(games->size(), 1u);
  EXPECT_EQ((*games)[0].player, "Zoë \"Z\"");
  const GameRecord& back = (*games)[0].game;
  EXPECT_EQ(back.startedUnix, game.startedUnix);
  EXPECT_EQ(back.startedAt, game.startedAt);
  EXPECT_EQ(back.settings.skill, 3);
  EXPECT_EQ(back.settings.range, 6);
  EXPECT_EQ(back.settings.minutes, 4);
  EXPECT_TRUE(back.settings.joystick);
  EXPECT_EQ(back.settings.tables, "7,8");
  EXPECT_EQ(back.settings.ops, "multiply");
  EXPECT_EQ(back.ending, game.ending);
  EXPECT_EQ(back.hits, game.hits);
  EXPECT_EQ(back.misses, game.misses);
  EXPECT_EQ(back.rounds, game.rounds);
  EXPECT_EQ(back.playedMs, game.playedMs);
  EXPECT_TRUE(back.asksCounted);
  EXPECT_EQ(back.facts, game.facts);
  // Read back, it writes the same files.
  EXPECT_EQ(FactsCsv(*games), FactsCsv({{1, "Zoë \"Z\"", game}}));
  EXPECT_EQ(GamesCsv(*games), GamesCsv({{1, "Zoë \"Z\"", game}}));
}

TEST(RecordJsonTest, AGameKeptByAnOlderPageIsReadAsRecordedBeforeAsksWereCounted) {
  // As the page kept games before it counted asks.
  const std::string old = R"([{"id":"m1-a","player":"Kim","startedUnix":1797840000,
    "startedAt":"2026-12-20 10:00:00","settings":{"skill":7,"range":9,"minutes":2,
    "joystick":false,"tables":"","ops":"both"},"ending":"time","hits":6,"misses":2,"rounds":1,
    "playedMs":120000,"facts":{"multiply 7 8":{"shown":6,"hit":4,"firedAtWrongly":0,
    "reachedBuilding":1},"divide 56 7":{"shown":2,"hit":0,"firedAtWrongly":2,
    "reachedBuilding":0,"asked":9}}}])";
  const auto games = GamesFromJson(old);
  ASSERT_TRUE(games);
  ASSERT_EQ(games->size(), 1u);
  const GameRecord& g = (*games)[0].game;
  EXPECT_FALSE(g.asksCounted);
  FactTally seven;
  seven.shown = 6;
  seven.hit = 4;
  seven.reachedBuilding = 1;
  EXPECT_EQ(g.facts.at({kX, 7, 8}), seven);
  // An older page counted no asks: one that came along is not believed.
  EXPECT_EQ(g.facts.at({kD, 56, 7}).asked, 0);
  const auto facts = SummariseFacts(*games);
  EXPECT_TRUE(facts.at({kX, 7, 8}).oldGamesOnly);
  EXPECT_EQ(StandingOf(facts.at({kX, 7, 8})), Standing::Learning);
  // The view marks the cell judged from older games and says what the mark means.
  const std::string view = RecordViewJson(*games);
  EXPECT_NE(
      view.find(R"("first":7,"second":8,"answer":56,"standing":"learning","mark":"L*","number":5)"),
      std::string::npos)
      << view;
  EXPECT_NE(view.find("\"oldGamesOnly\":true"), std::string::npos);
  EXPECT_NE(view.find("A cell marked * is judged from games recorded before"), std::string::npos);
}

// A stored record damaged anywhere (cut short, a byte changed) is refused or read with
// counts that fit; never read past its end.
TEST(RecordJsonTest, ADamagedStoredGameIsRefusedOrReadWithCountsThatFit) {
  const std::string json = "[" + GameJson(EveryFieldSet()) + "]";
  for (std::size_t cut = 0; cut < json.size(); ++cut) {
    const std::string prefix = json.substr(0, cut);
    EXPECT_FALSE(GamesFromJson(prefix)) << prefix;
  }
  for (std::size_t at = 0; at < json.size(); ++at) {
    for (char c : {'"', '\\', '{', ']', '-', '9', 'u', '\0'}) {
      std::string damaged = json;
      damaged[at] = c;
      const auto games = GamesFromJson(damaged);
      if (!games) continue;
      for (const StoredGame& g : *games) {
        EXPECT_GE(g.game.hits, 0) << damaged;
        EXPECT_GE(g.game.playedMs, 0) << damaged;
        for (const auto& [f, t] : g.game.facts) {
          EXPECT_TRUE(f.first >= 0 && f.first <= 999 && f.second >= 0 && f.second <= 999);
          EXPECT_TRUE(t.shown >= 0 && t.asked >= 0 && t.found >= 0 && t.foundElsewhere >= 0)
              << damaged;
        }
      }
    }
  }
}

struct BadStoredCase {
  const char* name;
  const char* json;
  int games;  // -1: refused as a whole
  int facts;  // of the first game
};

void PrintTo(const BadStoredCase& c, std::ostream* os) {
  *os << c.name;
}

class BadStoredGamesTest : public ::testing::TestWithParam<BadStoredCase> {};

TEST_P(BadStoredGamesTest, WhatDoesNotFitIsLeftOut) {
  const BadStoredCase& c = GetParam();
  const auto games = GamesFromJson(c.json);
  const std::string& error = games.error();
  if (c.games < 0) {
    EXPECT_FALSE(games);
    EXPECT_FALSE(error.empty());
    return;
  }
  ASSERT_TRUE(games) << error;
  ASSERT_EQ(static_cast<int>(games->size()), c.games);
  if (c.games > 0) {
    EXPECT_EQ(static_cast<int>((*games)[0].game.facts.size()), c.facts);
  }
}

const std::string kDeep = std::string(100, '[') + std::string(100, ']');

INSTANTIATE_TEST_SUITE_P(
    Cases, BadStoredGamesTest,
    ::testing::Values(BadStoredCase{"NotJson", "[{\"hits\":1", -1, 0},
                      BadStoredCase{"NotAnArray", "{\"hits\":1}", -1, 0},
                      BadStoredCase{"TextAfterTheArray", "[] x", -1, 0},
                      BadStoredCase{"TooDeep", kDeep.c_str(), -1, 0},
                      BadStoredCase{"Empty", "[]", 0, 0},
                      BadStoredCase{"NotAnObject", "[1, \"game\", null]", 0, 0},
                      BadStoredCase{"NegativeHits", "[{\"hits\":-1}]", 0, 0},
                      BadStoredCase{"FractionalPlayTime", "[{\"playedMs\":1.5}]", 0, 0},
                      BadStoredCase{"BadFactKeys",
                                    R"([{"facts":{"add 1 2":{},"multiply 07 8":{},"multiply 7":{},
                          "divide 56 7 1":{},"multiply 1000 2":{},"multiply 7 8":{"shown":1}}}])",
                                    1, 1},
                      BadStoredCase{
                          "BadCounts",
                          R"([{"facts":{"multiply 1 2":{"hit":-1},"multiply 1 3":{"asked":"2"},
                          "multiply 1 4":{"foundMs":[10,-5]},"multiply 1 5":{"takenFor":{"x":1}},
                          "multiply 1 6":{"takenFor":{"multiply 1 7":0.5}},"multiply 1 8":3,
                          "multiply 1 9":{"shown":2}}}])",
                          1, 1}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace gq::testing
