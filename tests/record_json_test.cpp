// The browser page's record as JSON: a game kept and read back whole, games kept by older pages
// read as recorded before asks were counted, stored data that does not fit, and the view's
// marks for facts judged from older games only; the record as a file of JSON lines, and what the
// page hands adaptive practice.
#include "report/record_json.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "report/fact_standing.h"
#include "report/record_csv.h"

namespace gq::testing {
namespace {

constexpr FactOperation kX = FactOperation::Multiply;
constexpr FactOperation kD = FactOperation::Divide;

// Settings are given by position: skill 3, range 6, minutes 4, then joystick, tables and ops. The
// three numbers differ from one another, so two fields swapped on the way out or back show up in
// the round trip.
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
  g.chanceRule = ChanceRule::FirstFacing;  // not the default, so a lost field shows
  // The counts agree with one another: 2 of the 4 asks were found, so foundMs holds two times. The
  // two takenFor entries use different operations, so both kinds of key pass through the nested
  // map as well.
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
  // A fact with nothing but one showing: its other counts are zero and its lists empty, and it
  // must come back equal all the same. For a division, first is the dividend, so 56 and 7 stand
  // for 56 / 7.
  g.facts[{kD, 56, 7}].shown = 1;
  return g;
}

TEST(RecordJsonTest, AGameKeptByThePageIsReadBackWhole) {
  const GameRecord game = EveryFieldSet();
  // GameJson gives one object ending in its closing brace. Dropping that last character lets the
  // test append members as the page does and then close the object again.
  const std::string json = GameJson(game);
  // The page adds its own members; a player with quotes and letters beyond ASCII.
  const std::string stored =
      "[" + json.substr(0, json.size() - 1) + ",\"id\":\"k3-x\",\"player\":\"Zoë \\\"Z\\\"\"}]";
  const auto games = GamesFromJson(stored);
  ASSERT_TRUE(games) << games.error();
  ASSERT_EQ(games->size(), 1u);
  EXPECT_EQ((*games)[0].player, "Zoë \"Z\"");
  // A reference into the vector held by games, so games has to outlive all the checks below.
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
  EXPECT_EQ(back.chanceRule, ChanceRule::FirstFacing);
  // Compares the whole map, so foundMs and the nested takenFor counts are covered too, not just
  // the plain numbers.
  EXPECT_EQ(back.facts, game.facts);
  // A game of the rule now reads back as such; one kept without the field, by the earlier rule.
  GameRecord now = game;
  now.chanceRule = ChanceRule::Reachable;
  const std::string nowJson = GameJson(now);
  EXPECT_EQ(GamesFromJson("[" + nowJson + "]")->at(0).game.chanceRule, ChanceRule::Reachable);
  // The text searched for is 15 characters with its leading comma. Cutting exactly these out
  // leaves valid JSON; without the comma, two commas would stand side by side and the parser would
  // refuse the text for the wrong reason.
  const std::size_t field = nowJson.find(",\"chanceRule\":2");
  ASSERT_NE(field, std::string::npos) << nowJson;
  const std::string without = nowJson.substr(0, field) + nowJson.substr(field + 15);
  EXPECT_EQ(GamesFromJson("[" + without + "]")->at(0).game.chanceRule, ChanceRule::FirstFacing);
  // Read back, it writes the same files.
  EXPECT_EQ(FactsCsv(*games), FactsCsv({{1, "Zoë \"Z\"", game}}));
  // The game read back has a uid made from its page id, while the expected one has none, so the
  // files can only be equal if they do not depend on the uid.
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
  // The stored text has no asksCounted member at all. Its absence is what marks the game as an
  // older one, as the next check shows.
  const auto games = GamesFromJson(old);
  ASSERT_TRUE(games);
  ASSERT_EQ(games->size(), 1u);
  const GameRecord& g = (*games)[0].game;
  EXPECT_FALSE(g.asksCounted);
  // Built field by field from defaults, so the comparison also demands that asked, found and the
  // lists stay zero or empty for a game that had no such members.
  FactTally seven;
  seven.shown = 6;
  seven.hit = 4;
  seven.reachedBuilding = 1;
  EXPECT_EQ(g.facts.at({kX, 7, 8}), seven);
  // An older page counted no asks: one that came along is not believed.
  EXPECT_EQ(g.facts.at({kD, 56, 7}).asked, 0);
  // The only game is an old one, so each fact in the summary rests on old games alone and carries
  // oldGamesOnly.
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
  // The cut stops one short of the full length, so each prefix lacks at least the closing bracket,
  // and the first one is the empty text. None of them can be a whole array.
  for (std::size_t cut = 0; cut < json.size(); ++cut) {
    const std::string prefix = json.substr(0, cut);
    EXPECT_FALSE(GamesFromJson(prefix)) << prefix;
  }
  for (std::size_t at = 0; at < json.size(); ++at) {
    // The characters are those that matter to a JSON parser: ends of strings, escapes, brackets,
    // signs, digits and a zero byte. Many replacements still parse, such as 11 hits becoming 91,
    // so acceptance is allowed and only the ranges are checked.
    for (char c : {'"', '\\', '{', ']', '-', '9', 'u', '\0'}) {
      std::string damaged = json;
      damaged[at] = c;
      const auto games = GamesFromJson(damaged);
      if (!games) continue;
      for (const StoredGame& g : *games) {
        EXPECT_GE(g.game.hits, 0) << damaged;
        EXPECT_GE(g.game.playedMs, 0) << damaged;
        for (const auto& [f, t] : g.game.facts) {
          // Keys have the same limits as in the BadFactKeys case below, where 1000 is left out:
          // both numbers lie from 0 to 999.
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
  // A plain pointer, so the text must outlive the case. Literals do, and the generated text for
  // the deep case is kept in kDeep for that reason.
  const char* json;
  int games;  // -1: refused as a whole
  int facts;  // of the first game
};

// GoogleTest finds this overload by argument type and prints the case's name in failures instead
// of the bytes of the struct.
void PrintTo(const BadStoredCase& c, std::ostream* os) {
  *os << c.name;
}

class BadStoredGamesTest : public ::testing::TestWithParam<BadStoredCase> {};

// Tells three outcomes apart: text that is no JSON array is refused whole with an error, a game
// with a bad value of its own is dropped, and a bad fact is dropped while its game stays.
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
  // Without a game there is no first element to look into, so the count of facts is checked only
  // when one is expected.
  if (c.games > 0) {
    EXPECT_EQ(static_cast<int>((*games)[0].game.facts.size()), c.facts);
  }
}

// A hundred arrays inside one another, each properly closed, so nothing but the depth can be the
// reason for refusing it.
const std::string kDeep = std::string(100, '[') + std::string(100, ']');

// In BadFactKeys only "multiply 7 8" is left of six keys; the others have an unknown operation, a
// leading zero, too few or too many numbers, or a number above 999. In BadCounts only "multiply 1
// 9" is left of seven. The names become part of the test names, so they must be unique and made of
// letters, digits or underscores.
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

// ---- The record as a file of JSON lines ----------------------------------------------------

std::vector<StoredGame> TwoPlayersGames() {
  // The two uids have different shapes: 32 hexadecimal digits, and the "page-" form given to a
  // game known by its page id. Both must pass through unchanged.
  StoredGame a{1, "Zoë \"Z\"", EveryFieldSet(), "0123456789abcdef0123456789abcdef"};
  StoredGame b{2, "", EveryFieldSet(), "page-k3-x"};
  b.game.startedAt = "2026-12-22 08:00:00";
  // With its facts cleared and its player empty, the second game checks that neither is needed for
  // a game to be written and read.
  b.game.facts.clear();
  return {a, b};
}

TEST(RecordLinesTest, AnExportIsReadBackWholeWithItsDeviceAndEveryGamesUid) {
  const std::vector<StoredGame> games = TwoPlayersGames();
  const std::string text = RecordLinesText(games, "tablet-3", "2026-12-22 09:15:00");
  // One line for the header and one for each of the two games, each with its newline. A raw line
  // break inside a value would raise the count.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 3) << text;
  EXPECT_EQ(text.substr(0, text.find('\n')),
            R"({"record":"gorbel-qex","version":1,"device":"tablet-3",)"
            R"("exported":"2026-12-22 09:15:00","games":2})");
  EXPECT_TRUE(LooksLikeRecordLines(text));
  // As a text editor on another system may leave it: a byte order mark, CRLF, a blank line.
  std::string edited = "\xef\xbb\xbf" + text;
  // After the insertion, at is the new carriage return and at + 1 the newline just handled, so the
  // search goes on from at + 2. From at + 1 it would find the same newline again without end.
  for (std::size_t at = edited.find('\n'); at != std::string::npos;
       at = edited.find('\n', at + 2)) {
    edited.insert(at, "\r");
  }
  edited += "\r\n";
  // The clean and the edited text must read the same, so both go through one set of checks.
  for (const std::string& t : {text, edited}) {
    const Result<RecordLines> read = RecordLinesFromText(t);
    ASSERT_TRUE(read) << read.error();
    EXPECT_EQ(read->device, "tablet-3");
    EXPECT_EQ(read->exported, "2026-12-22 09:15:00");
    ASSERT_EQ(read->games.size(), 2u);
    for (std::size_t i = 0; i < games.size(); ++i) {
      EXPECT_EQ(read->games[i].uid, games[i].uid);
      EXPECT_EQ(read->games[i].player, games[i].player);
      EXPECT_EQ(read->games[i].game.startedAt, games[i].game.startedAt);
      EXPECT_EQ(read->games[i].game.facts, games[i].game.facts);
    }
    EXPECT_EQ(FactsCsv(read->games), FactsCsv(games));
    EXPECT_EQ(GamesCsv(read->games), GamesCsv(games));
  }
}

TEST(RecordLinesTest, AGameAPageKeptWithoutAUidIsKnownByItsPageId) {
  const std::string json = GameJson(EveryFieldSet());
  // Two games in one array: the first with a page id only, the second with both an id and a uid.
  // The uid wins where there is one, and otherwise the id is used with "page-" before it.
  const auto games = GamesFromJson("[" + json.substr(0, json.size() - 1) + R"(,"id":"k3-x"},)" +
                                   json.substr(0, json.size() - 1) + R"(,"id":"k4","uid":"u1"}])");
  ASSERT_TRUE(games);
  ASSERT_EQ(games->size(), 2u);
  EXPECT_EQ((*games)[0].uid, "page-k3-x");
  EXPECT_EQ((*games)[1].uid, "u1");
}

struct BadLinesCase {
  const char* name;
  // The export of TwoPlayersGames with its line `line` (from 1) replaced by `with` (nullptr:
  // removed).
  int line;
  // A null pointer removes the line, which differs from an empty string: that leaves a blank line
  // in its place.
  const char* with;
  const char* error;  // the start of the error
};

void PrintTo(const BadLinesCase& c, std::ostream* os) {
  *os << c.name;
}

class BadRecordLinesTest : public ::testing::TestWithParam<BadLinesCase> {};

// Damages a good export in one line and expects the whole text to be refused. GamesFromJson leaves
// out what does not fit; here a single bad fact or count fails the read, and the error begins with
// the line's number.
TEST_P(BadRecordLinesTest, IsRefusedWithItsLineNamed) {
  const BadLinesCase& c = GetParam();
  std::vector<std::string> lines;
  const std::string text = RecordLinesText(TwoPlayersGames(), "d", "2026-12-22 09:15:00");
  // Relies on the export ending each line with a newline. If one were missing, end would be npos
  // and end + 1 would wrap to 0, starting the loop over.
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t end = text.find('\n', at);
    lines.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  if (c.with != nullptr) {
    lines[static_cast<std::size_t>(c.line - 1)] = c.with;
  } else {
    lines.erase(lines.begin() + (c.line - 1));
  }
  std::string damaged;
  for (const std::string& l : lines) damaged += l + "\n";
  const Result<RecordLines> read = RecordLinesFromText(damaged);
  ASSERT_FALSE(read) << damaged;
  // Only the beginning is compared, so a case can leave out what follows, such as the parser's own
  // words after "damaged: ".
  EXPECT_EQ(read.error().substr(0, std::string(c.error).size()), c.error) << read.error();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BadRecordLinesTest,
    ::testing::Values(
        BadLinesCase{"Empty", 1, "", "line 1: the file is empty"},
        BadLinesCase{"ATrace", 1, R"({"t":0.000,"ev":"startup"})",
                     "line 1: this is not a Gorbel QEX practice record"},
        BadLinesCase{"ANewerVersion", 1, R"({"record":"gorbel-qex","version":2,"games":2})",
                     "line 1: written by a newer Gorbel QEX (version 2"},
        BadLinesCase{"NoCount", 1, R"({"record":"gorbel-qex","version":1})",
                     "line 1: no count of its games"},
        BadLinesCase{"CutInAGame", 3, R"({"uid":"page-k3-x","player":"","startedUnix":17)",
                     "line 3: damaged: "},
        BadLinesCase{"CutAtALineEnd", 3, nullptr,
                     "line 3: missing: the file ends after 1 of its 2"},
        BadLinesCase{"AGameMore", 1, R"({"record":"gorbel-qex","version":1,"games":1})",
                     "line 3: a game more than the 1 the first line counts"},
        BadLinesCase{"NoUid", 2, R"({"player":"Ann","hits":1})", "line 2: a game without its uid"},
        BadLinesCase{"NoPlayer", 2, R"({"uid":"u","hits":1})", "line 2: a game without its player"},
        BadLinesCase{"NotAGame", 2, "[1,2]", "line 2: not a game"},
        BadLinesCase{"BadCount", 3, R"({"uid":"u","player":"","hits":-1})", "line 3: a bad count"},
        BadLinesCase{"BadRule", 3, R"({"uid":"u","player":"","chanceRule":"2"})",
                     "line 3: a bad chanceRule"},
        BadLinesCase{"BadFact", 2, R"({"uid":"u","player":"","facts":{"add 1 2":{}}})",
                     "line 2: a fact that is no fact"},
        BadLinesCase{"BadFactCounts", 2,
                     R"({"uid":"u","player":"","facts":{"multiply 1 2":{"hit":-1}}})",
                     "line 2: a fact with bad counts"}),
    [](const auto& info) { return std::string(info.param.name); });

// Walks through the answers the page can give: games, an error of its own, or practice switched
// off. Off is no error although no games come with it.
TEST(RecordLinesTest, WhatThePageHandsAdaptivePracticeIsReadOrSaysWhyNot) {
  const std::string json = GameJson(EveryFieldSet());
  PageRecord r = PageRecordFromJson(R"({"player":"Ann","games":[)" + json + "]}");
  EXPECT_EQ(r.player, "Ann");
  EXPECT_EQ(r.error, "");
  ASSERT_EQ(r.games.size(), 1u);
  EXPECT_EQ(r.games[0].game.facts, EveryFieldSet().facts);
  r = PageRecordFromJson(R"({"player":"Ann","error":"no IndexedDB"})");
  EXPECT_EQ(r.error, "no IndexedDB");
  EXPECT_TRUE(r.games.empty());
  r = PageRecordFromJson(R"({"player":"Ann","off":true})");
  EXPECT_TRUE(r.off);
  EXPECT_EQ(r.error, "");
  EXPECT_FALSE(PageRecordFromJson("").error.empty());
  // An object with neither games nor an error nor off is itself an error, so it cannot pass for a
  // player with an empty record.
  EXPECT_FALSE(PageRecordFromJson(R"({"player":"Ann"})").error.empty());
}

}  // namespace
}  // namespace gq::testing
