// The practice record from the game's trace: per-fact counts and games, in process and through
// the program with its report files.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>

#include "game_fixture.h"
#include "record/game_recorder.h"
#include "record/record_session.h"
#include "record/store_sqlite.h"

namespace gq::testing {
namespace {

using Tallies = std::map<Fact, FactTally>;

FactTally Tally(int shown, int hit, int wrong, int reached) {
  FactTally t;
  t.shown = shown;
  t.hit = hit;
  t.firedAtWrongly = wrong;
  t.reachedBuilding = reached;
  return t;
}

// The four counts per ship: shown, hit, fired at wrongly, reached a building.
Tallies ShipCounts(const Tallies& all) {
  Tallies t;
  for (const auto& [f, n] : all) t[f] = Tally(n.shown, n.hit, n.firedAtWrongly, n.reachedBuilding);
  return t;
}

// The ship counts as the trace tells them: a problem puts a fact on its lane's ship; a shot at a
// lane counts for the fact on it, as a hit or as a wrong shot; an attack for the attacking
// lane's fact, unless its ship was fired at wrongly and its answer is not the wanted one.
Tallies CountFromTrace(const std::vector<TraceLine>& events) {
  Tallies t;
  std::map<int, Fact> lane;
  std::map<int, bool> firedAt;
  int wanted = -1;
  for (const TraceLine& e : events) {
    if (e.ev == "problem") {
      const Fact f{e.Str("op") == "x" ? FactOperation::Multiply : FactOperation::Divide,
                   e.Int("first"), e.Int("second")};
      lane[e.Int("lane")] = f;
      firedAt[e.Int("lane")] = false;
      ++t[f].shown;
    } else if (e.ev == "wanted") {
      wanted = e.Int("value");
    } else if (e.ev == "round") {
      wanted = -1;
    } else if (e.ev == "fire") {
      FactTally& n = t[lane.at(e.Int("lane"))];
      ++(e.Bool("hit") ? n.hit : n.firedAtWrongly);
      if (!e.Bool("hit")) firedAt[e.Int("lane")] = true;
    } else if (e.ev == "attack") {
      const Fact& f = lane.at(e.Int("lane"));
      if (FactAnswer(f) == wanted || !firedAt[e.Int("lane")]) ++t[f].reachedBuilding;
    }
  }
  return t;
}

// The events of each game: from its "screen" play event to the next one.
std::vector<std::vector<TraceLine>> SplitGames(const std::vector<TraceLine>& events) {
  std::vector<std::vector<TraceLine>> games;
  for (const TraceLine& e : events) {
    if (e.ev == "screen" && e.Str("name") == "play") games.emplace_back();
    if (!games.empty()) games.back().push_back(e);
  }
  return games;
}

std::string Show(const Tallies& t) {
  std::ostringstream s;
  for (const auto& [f, n] : t) {
    s << FactText(f) << ": " << n.shown << " " << n.hit << " " << n.firedAtWrongly << " "
      << n.reachedBuilding << "\n";
  }
  return s.str();
}

std::vector<StoredGame> LoadAll(const std::filesystem::path& db, const std::string& player) {
  auto store = HistoryStore::Open(db.string(), nullptr);
  EXPECT_TRUE(store) << store.error();
  if (!store) return {};
  auto games = store->LoadGames(player, "");
  EXPECT_TRUE(games) << games.error();
  return games ? std::move(*games) : std::vector<StoredGame>{};
}

// ---- The recorder on a trace written by hand -----------------------------------------------

std::vector<GameRecord> Record(const std::string& lines) {
  GameRecorder recorder([] { return WallTime{1797800000, "2026-12-21 10:00:00"}; });
  std::istringstream in(lines);
  std::string line;
  while (std::getline(in, line)) {
    if (auto r = ParseTraceLine(line)) recorder.Feed(*r);
  }
  recorder.EndOfProgram();
  return recorder.TakeFinished();
}

constexpr const char* kGameStart =
    R"({"t":1,"ev":"screen","name":"play"}
{"t":1,"ev":"round","n":1}
{"t":1,"ev":"problem","lane":1,"op":"x","first":7,"second":8,"answer":56,"kind":1}
{"t":1,"ev":"problem","lane":2,"op":"x","first":7,"second":8,"answer":56,"kind":2}
{"t":1,"ev":"problem","lane":3,"op":"%","first":56,"second":7,"answer":8,"kind":4}
{"t":1,"ev":"wanted","value":56,"lane":2}
)";

TEST(GameRecordTest, DayNumberOfAStartDate) {
  EXPECT_EQ(DayNumber("1970-01-01 00:00:00"), 0);
  EXPECT_EQ(DayNumber("2024-03-01"), *DayNumber("2024-02-28") + 2);  // a leap year
  EXPECT_EQ(DayNumber("2026-12-21 10:00:00"), 20808);
  EXPECT_FALSE(DayNumber("21/12/2026"));
  EXPECT_FALSE(DayNumber("2026-13-01"));
  EXPECT_FALSE(DayNumber("2026- 1-01"));
}

TEST(GameRecorderTest, CountsEachShipOfAFactAndFollowsTheLanesAsShipsAreReplaced) {
  const std::vector<GameRecord> games = Record(std::string(kGameStart) + R"(
{"t":2,"ev":"fire","lane":2,"answer":56,"wanted":56,"hit":true}
{"t":3,"ev":"problem","lane":2,"op":"x","first":3,"second":3,"answer":9,"kind":3}
{"t":3,"ev":"wanted","value":8,"lane":3}
{"t":4,"ev":"fire","lane":1,"answer":56,"wanted":8,"hit":false}
{"t":5,"ev":"advance","lane":1,"step":6}
{"t":5,"ev":"attack","lane":1,"building":1}
{"t":6,"ev":"fire","lane":2,"answer":9,"wanted":8,"hit":false}
{"t":7,"ev":"end","reason":"key"}
{"t":7,"ev":"screen","name":"score"}
{"t":7,"ev":"score","hits":1,"misses":2}
)");
  ASSERT_EQ(games.size(), 1u);
  // The 7 x 8 on lane 1 was fired at wrongly before it arrived: its arrival is not counted.
  const Tallies expected = {{{FactOperation::Multiply, 7, 8}, Tally(2, 1, 1, 0)},
                            {{FactOperation::Multiply, 3, 3}, Tally(1, 0, 1, 0)},
                            {{FactOperation::Divide, 56, 7}, Tally(1, 0, 0, 0)}};
  EXPECT_EQ(ShipCounts(games[0].facts), expected) << Show(games[0].facts);
  EXPECT_EQ(games[0].ending, "key");
  EXPECT_EQ(games[0].hits, 1);
  EXPECT_EQ(games[0].misses, 2);
  EXPECT_EQ(games[0].playedMs, 6);
  EXPECT_EQ(games[0].startedAt, "2026-12-21 10:00:00");
}

// ---- Asks: what was asked, found, found at the first chance, and taken for what ----------

constexpr Fact k7x8{FactOperation::Multiply, 7, 8};
constexpr Fact k6x8{FactOperation::Multiply, 6, 8};
constexpr Fact k3x4{FactOperation::Multiply, 3, 4};
constexpr Fact k2x6{FactOperation::Multiply, 2, 6};

// asked, found, first chance, times to the finds, taken for, found on another ship.
struct Asks {
  int asked = 0, found = 0, firstChance = 0;
  std::vector<int> foundMs;
  std::map<Fact, int> takenFor;
  int foundElsewhere = 0;
  bool operator==(const Asks&) const = default;
};

Asks AsksOf(const Tallies& t, const Fact& f) {
  const auto found = t.find(f);
  if (found == t.end()) return {};
  const FactTally& n = found->second;
  return {n.asked, n.found, n.firstChance, n.foundMs, n.takenFor, n.foundElsewhere};
}

std::ostream& operator<<(std::ostream& o, const Asks& a) {
  o << "asked " << a.asked << " found " << a.found << " first " << a.firstChance << " ms";
  for (int ms : a.foundMs) o << " " << ms;
  for (const auto& [f, n] : a.takenFor) o << " taken for " << FactText(f) << " " << n;
  return o << " found elsewhere " << a.foundElsewhere;
}

struct AskCase {
  const char* name;
  const char* events;  // after the field below: 7 x 8 on lane 1, 6 x 8 on 2, 3 x 4 on 3
  Fact fact;
  Asks expected;
  int reachedBuilding = 0;
};

// Frames 1..4 face lanes 1, 2, 3, 2.
constexpr const char* kField = R"({"t":0,"ev":"screen","name":"play"}
{"t":0,"ev":"round","n":1}
{"t":0,"ev":"problem","lane":1,"op":"x","first":7,"second":8,"answer":56,"kind":1}
{"t":0,"ev":"problem","lane":2,"op":"x","first":6,"second":8,"answer":48,"kind":2}
{"t":0,"ev":"problem","lane":3,"op":"x","first":3,"second":4,"answer":12,"kind":3}
)";

void PrintTo(const AskCase& c, std::ostream* o) {
  *o << c.name;
}

class AskCountTest : public ::testing::TestWithParam<AskCase> {};

TEST_P(AskCountTest, CountsTheAskedFact) {
  const AskCase& c = GetParam();
  const std::vector<GameRecord> games =
      Record(std::string(kField) + c.events + "\n" + R"({"t":99000,"ev":"quit"})");
  ASSERT_EQ(games.size(), 1u);
  EXPECT_EQ(AsksOf(games[0].facts, c.fact), c.expected);
  const auto tally = games[0].facts.find(c.fact);
  EXPECT_EQ(tally != games[0].facts.end() ? tally->second.reachedBuilding : 0, c.reachedBuilding);
}

const AskCase kAskCases[] = {
    {"FoundAtOnce",
     R"({"t":100,"ev":"wanted","value":56,"lane":1}
{"t":200,"ev":"head","frame":1}
{"t":900,"ev":"fire","lane":1,"answer":56,"wanted":56,"hit":true})",
     k7x8,
     {1, 1, 1, {800}, {}, 0}},
    // A hit sooner than a chance could end is timed from the ask, not from the facing.
    {"FacedWhenChosen",
     R"({"t":100,"ev":"head","frame":1}
{"t":400,"ev":"wanted","value":56,"lane":1}
{"t":1000,"ev":"fire","lane":1,"answer":56,"wanted":56,"hit":true})",
     k7x8,
     {1, 1, 1, {600}, {}, 0}},
    // Lane 2 is faced at frame 2 and again at frame 4. A facing that ends sooner than kChanceMs
    // after the ask is no chance: the next one is the first chance, timed from its start.
    {"AFacingEndingTooSoonIsNoChance",
     R"({"t":100,"ev":"wanted","value":48,"lane":2}
{"t":200,"ev":"head","frame":2}
{"t":2599,"ev":"head","frame":3}
{"t":3800,"ev":"head","frame":4}
{"t":4200,"ev":"fire","lane":2,"answer":48,"wanted":48,"hit":true})",
     k6x8,
     {1, 1, 1, {400}, {}, 0}},
    // The same, the first facing ending just at kChanceMs after the ask: that was the chance.
    {"FoundAfterTheFirstChance",
     R"({"t":100,"ev":"wanted","value":48,"lane":2}
{"t":200,"ev":"head","frame":2}
{"t":2600,"ev":"head","frame":3}
{"t":3800,"ev":"head","frame":4}
{"t":4200,"ev":"fire","lane":2,"answer":48,"wanted":48,"hit":true})",
     k6x8,
     {1, 1, 0, {4000}, {}, 0}},
    // A hit late in a long first facing is found at once, timed from the facing's start.
    {"FoundLateInTheFirstChance",
     R"({"t":100,"ev":"wanted","value":56,"lane":1}
{"t":200,"ev":"head","frame":1}
{"t":2800,"ev":"fire","lane":1,"answer":56,"wanted":56,"hit":true})",
     k7x8,
     {1, 1, 1, {2600}, {}, 0}},
    // The head faced the ship as its answer was chosen and turned away 100 ms later: a sliver
    // no child could take. The next facing is the chance.
    {"ASliverAtTheAskIsNoChance",
     R"({"t":100,"ev":"head","frame":1}
{"t":400,"ev":"wanted","value":56,"lane":1}
{"t":500,"ev":"head","frame":2}
{"t":1700,"ev":"head","frame":3}
{"t":2900,"ev":"head","frame":4}
{"t":4100,"ev":"head","frame":1}
{"t":4300,"ev":"fire","lane":1,"answer":56,"wanted":56,"hit":true})",
     k7x8,
     {1, 1, 1, {200}, {}, 0}},
    // A facing under way at the ask that lasts kChanceMs past it was the chance, begun at the ask.
    {"AFacingUnderWayThatLastsWasTheChance",
     R"({"t":100,"ev":"head","frame":1}
{"t":400,"ev":"wanted","value":56,"lane":1}
{"t":2900,"ev":"head","frame":2}
{"t":4100,"ev":"head","frame":3}
{"t":5300,"ev":"head","frame":4}
{"t":6500,"ev":"head","frame":1}
{"t":6700,"ev":"fire","lane":1,"answer":56,"wanted":56,"hit":true})",
     k7x8,
     {1, 1, 0, {6300}, {}, 0}},
    // A wrong shot first: found, not at once; the wrong shot is held against what was asked.
    {"TakenForAnotherFirst",
     R"({"t":100,"ev":"wanted","value":56,"lane":1}
{"t":200,"ev":"head","frame":2}
{"t":500,"ev":"fire","lane":2,"answer":48,"wanted":56,"hit":false}
{"t":3000,"ev":"head","frame":1}
{"t":3500,"ev":"fire","lane":1,"answer":56,"wanted":56,"hit":true})",
     k7x8,
     {1, 1, 0, {500}, {{k6x8, 1}}, 0}},
    {"TheFactFiredAtIsNotAsked",
     R"({"t":100,"ev":"wanted","value":56,"lane":1}
{"t":200,"ev":"head","frame":2}
{"t":500,"ev":"fire","lane":2,"answer":48,"wanted":56,"hit":false}
{"t":600,"ev":"fire","lane":2,"answer":48,"wanted":56,"hit":false})",
     k6x8,
     {0, 0, 0, {}, {}, 0}},
    // Never found: asked, taken for 6 x 8 twice and 3 x 4 once, and its ship reached a building.
    {"NotFoundAndItsShipArrived",
     R"({"t":100,"ev":"wanted","value":56,"lane":1}
{"t":200,"ev":"head","frame":2}
{"t":500,"ev":"fire","lane":2,"answer":48,"wanted":56,"hit":false}
{"t":1400,"ev":"head","frame":3}
{"t":1500,"ev":"fire","lane":3,"answer":12,"wanted":56,"hit":false}
{"t":2600,"ev":"head","frame":4}
{"t":2700,"ev":"fire","lane":2,"answer":48,"wanted":56,"hit":false}
{"t":3000,"ev":"advance","lane":1,"step":6}
{"t":3000,"ev":"attack","lane":1,"building":1})",
     k7x8,
     {1, 0, 0, {}, {{k6x8, 2}, {k3x4, 1}}, 0},
     1},
    // A ship pushed on by a wrong shot at it says nothing about its own fact when it arrives.
    {"PushedOnByAWrongShot",
     R"({"t":100,"ev":"wanted","value":56,"lane":1}
{"t":200,"ev":"head","frame":2}
{"t":500,"ev":"fire","lane":2,"answer":48,"wanted":56,"hit":false}
{"t":600,"ev":"advance","lane":2,"step":6}
{"t":600,"ev":"attack","lane":2,"building":1})",
     k6x8,
     {0, 0, 0, {}, {}, 0},
     0},
    // Never fired at, never asked: its arrival counts.
    {"ArrivedUntouched",
     R"({"t":100,"ev":"wanted","value":56,"lane":1}
{"t":600,"ev":"advance","lane":3,"step":6}
{"t":600,"ev":"attack","lane":3,"building":1})",
     k3x4,
     {0, 0, 0, {}, {}, 0},
     1},
    // Two ships with the answer: both asked; the one hit is found.
    {"TwoShipsShareTheAnswer",
     R"({"t":50,"ev":"problem","lane":3,"op":"x","first":2,"second":6,"answer":12,"kind":3}
{"t":60,"ev":"problem","lane":1,"op":"x","first":3,"second":4,"answer":12,"kind":1}
{"t":100,"ev":"wanted","value":12,"lane":3}
{"t":200,"ev":"head","frame":1}
{"t":300,"ev":"fire","lane":1,"answer":12,"wanted":12,"hit":true})",
     k2x6,
     {1, 0, 0, {}, {}, 1}},
    // After a hit the next answer starts afresh: a shot at the next facing can be its first chance.
    {"TheNextAnswerStartsAfresh",
     R"({"t":100,"ev":"wanted","value":48,"lane":2}
{"t":200,"ev":"head","frame":2}
{"t":300,"ev":"fire","lane":2,"answer":48,"wanted":48,"hit":true}
{"t":400,"ev":"problem","lane":2,"op":"x","first":2,"second":6,"answer":12,"kind":2}
{"t":400,"ev":"wanted","value":12,"lane":3}
{"t":1400,"ev":"head","frame":3}
{"t":1600,"ev":"fire","lane":3,"answer":12,"wanted":12,"hit":true})",
     k3x4,
     {1, 1, 1, {1200}, {}, 0}},
    // A new round ends the ask: the head is in its firing pose, facing no ship.
    {"ANewRoundEndsTheAsk",
     R"({"t":100,"ev":"wanted","value":56,"lane":1}
{"t":200,"ev":"head","frame":1}
{"t":300,"ev":"advance","lane":2,"step":6}
{"t":300,"ev":"attack","lane":2,"building":1}
{"t":400,"ev":"round","n":2}
{"t":400,"ev":"problem","lane":1,"op":"x","first":7,"second":8,"answer":56,"kind":1}
{"t":400,"ev":"wanted","value":56,"lane":1}
{"t":500,"ev":"head","frame":1}
{"t":900,"ev":"fire","lane":1,"answer":56,"wanted":56,"hit":true})",
     k7x8,
     {2, 1, 1, {500}, {}, 0}},
    // Bad input is skipped: a wanted answer on an unknown lane or not its ship's, a head frame out
    // of range, shots without a lane, an outcome or with another ship's answer.
    {"BadEventsAreSkipped",
     R"({"t":100,"ev":"wanted","value":56,"lane":7}
{"t":110,"ev":"wanted","value":48,"lane":1}
{"t":120,"ev":"wanted","lane":1}
{"t":150,"ev":"fire","lane":1,"answer":56,"wanted":56,"hit":true}
{"t":200,"ev":"wanted","value":56,"lane":1}
{"t":300,"ev":"head","frame":9}
{"t":310,"ev":"head","frame":"1"}
{"t":400,"ev":"fire","answer":48,"wanted":56,"hit":false}
{"t":410,"ev":"fire","lane":0,"answer":48,"wanted":56,"hit":false}
{"t":420,"ev":"fire","lane":2,"answer":48,"wanted":56}
{"t":430,"ev":"fire","lane":2,"answer":47,"wanted":56,"hit":false}
{"t":1000,"ev":"head","frame":1}
{"t":1200,"ev":"fire","lane":1,"answer":56,"wanted":56,"hit":true})",
     k7x8,
     {1, 1, 1, {1000}, {}, 0}},
};

INSTANTIATE_TEST_SUITE_P(Traces, AskCountTest, ::testing::ValuesIn(kAskCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The combat golden run. Its first answer (3) is on two ships, found at once on lane 2 (sooner
// than a chance could end: timed from the ask); then 5 x 4 is taken for 6 / 2 and found at the
// next sweep, timed from its first chance (the facing of lane 2 that ended 2.7 s after the ask).
TEST(GameRecorderTest, AsksInARealGame) {
  const std::string trace =
      ReadFile(std::filesystem::path(GORBEL_SOURCE_DIR) / "tests/golden/combat/trace.jsonl");
  const std::string upToTheSecondHit = trace.substr(0, trace.find("{\"t\":8386.656"));
  std::vector<GameRecord> games =
      Record(upToTheSecondHit +
             R"({"t":8386.656,"ev":"fire","lane":2,"answer":20,"wanted":20,"hit":true})");
  ASSERT_EQ(games.size(), 1u);
  EXPECT_EQ(AsksOf(games[0].facts, {FactOperation::Divide, 12, 4}), (Asks{1, 1, 1, {1572}, {}, 0}));
  EXPECT_EQ(AsksOf(games[0].facts, {FactOperation::Divide, 6, 2}), (Asks{1, 0, 0, {}, {}, 1}));
  EXPECT_EQ(AsksOf(games[0].facts, {FactOperation::Multiply, 5, 4}),
            (Asks{1, 1, 0, {2764}, {{{FactOperation::Divide, 6, 2}, 1}}, 0}));
  EXPECT_EQ(games[0].facts.at({FactOperation::Divide, 6, 2}).firedAtWrongly, 1);

  // The whole run: every hit was asked, found and timed.
  games = Record(trace);
  ASSERT_FALSE(games.empty());
  const Tallies& t = games[0].facts;
  int asked = 0, found = 0;
  for (const auto& [f, n] : t) {
    asked += n.asked;
    found += n.found;
    EXPECT_LE(n.found, n.asked) << FactText(f);
    EXPECT_LE(n.firstChance, n.found) << FactText(f);
    EXPECT_EQ(static_cast<int>(n.foundMs.size()), n.found) << FactText(f);
  }
  EXPECT_EQ(found, games[0].hits);
  EXPECT_GE(asked, found);
}

TEST(GameRecorderTest, HowAGameEnded) {
  const struct {
    const char* after;
    const char* ending;
  } cases[] = {
      {R"({"t":9,"ev":"end","reason":"time"}
{"t":9,"ev":"score","hits":0,"misses":1})",
       "time"},
      {R"({"t":9,"ev":"end","reason":"rounds"}
{"t":9,"ev":"score","hits":0,"misses":1})",
       "rounds"},
      // Ctrl-C: no score screen, the shots so far count.
      {R"({"t":9,"ev":"quit"}
{"t":9,"ev":"exit","status":0})",
       "quit"},
      // The window closed (or the script ended) in the middle of the game.
      {R"({"t":9,"ev":"exit","status":0})", "closed"},
      // No exit event at all: the program's end still finishes the game.
      {"", "closed"},
      {R"({"t":9,"ev":"error","message":"Out of memory"}
{"t":9,"ev":"exit","status":1})",
       "error"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ending);
    const std::vector<GameRecord> games =
        Record(std::string(kGameStart) +
               R"({"t":8,"ev":"fire","lane":3,"answer":8,"wanted":56,"hit":false})"
               "\n" +
               c.after);
    ASSERT_EQ(games.size(), 1u);
    EXPECT_EQ(games[0].ending, c.ending);
    EXPECT_EQ(games[0].misses, 1);
    EXPECT_EQ(games[0].facts.at({FactOperation::Divide, 56, 7}).firedAtWrongly, 1);
  }
  // A game left before anything was fired or any ship arrived is not kept.
  EXPECT_TRUE(Record(std::string(kGameStart) + R"({"t":9,"ev":"quit"})").empty());
}

TEST(GameRecorderTest, SettingsComeFromTheStartupAndTheMenuAndDefaultToTheClassicOnes) {
  const struct {
    const char* before;
    GameSettingsRecord expected;
  } cases[] = {
      {R"({"t":0,"ev":"startup","seed":5})", {7, 9, 2, false, "", "both"}},
      {R"({"t":0,"ev":"startup","seed":5,"skill":3,"range":6,"minutes":1,"joystick":"y","tables":"2,5","ops":"multiply"})",
       {3, 6, 1, true, "2,5", "multiply"}},
      {R"({"t":0,"ev":"startup","seed":5,"skill":3,"joystick":false}
{"t":0,"ev":"setting","name":"skillLevel","value":9}
{"t":0,"ev":"setting","name":"joystickControl","value":true}
{"t":0,"ev":"setting","name":"runTimeMinutes","value":5})",
       {9, 9, 5, true, "", "both"}},
      {R"({"t":0,"ev":"startup","seed":5,"tables":"7,8","mode":"adaptive"})",
       {7, 9, 2, false, "7,8", "both", true}},
      {R"({"t":0,"ev":"startup","seed":5,"mode":"classic"})", {7, 9, 2, false, "", "both"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.before);
    const std::vector<GameRecord> games =
        Record(std::string(c.before) + "\n" + kGameStart +
               R"({"t":8,"ev":"fire","lane":3,"answer":8,"wanted":56,"hit":false})");
    ASSERT_EQ(games.size(), 1u);
    const GameSettingsRecord& s = games[0].settings;
    EXPECT_EQ(s.skill, c.expected.skill);
    EXPECT_EQ(s.range, c.expected.range);
    EXPECT_EQ(s.minutes, c.expected.minutes);
    EXPECT_EQ(s.joystick, c.expected.joystick);
    EXPECT_EQ(s.tables, c.expected.tables);
    EXPECT_EQ(s.ops, c.expected.ops);
    EXPECT_EQ(s.adaptive, c.expected.adaptive);
  }
}

// ---- Whole games ---------------------------------------------------------------------------

TEST(RecordGamesTest, PlannedGamesAreSavedWithTheCountsTheirTraceTells) {
  SyntheticData data;
  TempDir work;
  const std::filesystem::path db = work.path() / "history.sqlite";
  std::ostringstream messages;
  GameRun run(data.path(), 77);
  PracticeRecording recording(db.string(), "Ann", messages);
  ASSERT_TRUE(recording.recording()) << messages.str();
  recording.Listen(run.pc().trace);
  run.KeyAt(800, "a");
  // Hits and misses mixed; misses only, until the buildings fall; then a game ended with T;
  // then one quit with Ctrl-C after two shots (typed at the game's third head step).
  Planner planner(run, {"hmhhmmhmhhhmmh", std::string(80, 'm'), "hmhhmT", "hm"});
  int heads = 0;
  run.On("head", [&](GameRun& r, const TraceLine&) {
    if (planner.game() == 3 && ++heads == 40) r.Key("ctrl-c");
  });
  run.SetTimeLimit(900000);
  run.Run();
  recording.Finish();
  EXPECT_EQ(messages.str(), "");

  const auto traced = SplitGames(run.events());
  const auto saved = LoadAll(db, "Ann");
  ASSERT_EQ(saved.size(), 4u) << Describe(run.events());
  ASSERT_EQ(traced.size(), 4u);
  const char* endings[] = {"", "rounds", "key", "quit"};
  for (std::size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE("game " + std::to_string(i + 1));
    EXPECT_EQ(ShipCounts(saved[i].game.facts), CountFromTrace(traced[i]))
        << "saved:\n"
        << Show(saved[i].game.facts) << "traced:\n"
        << Show(CountFromTrace(traced[i]));
    int hits = 0, misses = 0;
    for (const TraceLine& e : EventsNamed(traced[i], "fire")) ++(e.Bool("hit") ? hits : misses);
    EXPECT_EQ(saved[i].game.hits, hits);
    EXPECT_EQ(saved[i].game.misses, misses);
    // Every hit found an asked fact, and was timed.
    int found = 0, timed = 0;
    for (const auto& [f, n] : saved[i].game.facts) {
      found += n.found;
      timed += static_cast<int>(n.foundMs.size());
    }
    EXPECT_EQ(found, hits);
    EXPECT_EQ(timed, hits);
    if (i > 0) {
      EXPECT_EQ(saved[i].game.ending, endings[i]);
    }
    EXPECT_EQ(saved[i].player, "Ann");
  }
  EXPECT_GT(saved[0].game.hits, 0);
  EXPECT_GT(saved[0].game.misses, 0);
  EXPECT_EQ(saved[1].game.rounds, 3);
}

// A message stream the record's thread writes while the test reads it.
class SharedText : public std::streambuf {
 public:
  std::string Text() {
    const std::lock_guard<std::mutex> lock(mutex_);
    return text_;
  }
  // Polls until text appears (generous: a loaded machine is slow).
  bool WaitFor(const std::string& part) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (Text().find(part) == std::string::npos) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
  }

 protected:
  int_type overflow(int_type c) override {
    const std::lock_guard<std::mutex> lock(mutex_);
    if (!traits_type::eq_int_type(c, traits_type::eof())) text_ += traits_type::to_char_type(c);
    return traits_type::not_eof(c);
  }
  std::streamsize xsputn(const char* s, std::streamsize n) override {
    const std::lock_guard<std::mutex> lock(mutex_);
    text_.append(s, static_cast<std::size_t>(n));
    return n;
  }

 private:
  std::mutex mutex_;
  std::string text_;
};

// Another program holds the record while the game is played: neither the start nor the end of
// a game waits for it, and the games are saved once the record is free.
TEST(RecordGamesTest, ARecordHeldByAnotherProgramDelaysNoScreenAndTheGamesAreSavedLater) {
  SyntheticData data;
  TempDir work;
  const std::filesystem::path db = work.path() / "history.sqlite";
  ASSERT_EQ(LoadAll(db, "Ann").size(), 0u);  // an empty record of this game
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(db.c_str(), &other), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE;", nullptr, nullptr,
                         nullptr),
            SQLITE_OK);
  SharedText said;
  std::ostream messages(&said);
  const auto started = std::chrono::steady_clock::now();
  GameRun run(data.path(), 77);
  PracticeRecording recording(db.string(), "Ann", messages);
  recording.Listen(run.pc().trace);
  run.KeyAt(800, "a");
  Planner planner(run, {"hmhhm", "hm"});
  run.SetTimeLimit(400000);
  run.Run();
  // Each of the record's waits is seconds long (the old way took a minute before the first
  // screen): a slow machine plays these two games in far less.
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(20));
  ASSERT_TRUE(said.WaitFor("tried again in a moment")) << said.Text();
  sqlite3_close(other);
  EXPECT_TRUE(recording.Finish()) << said.Text();
  EXPECT_NE(said.Text().find("saved in the practice record " + db.string() + " after all"),
            std::string::npos)
      << said.Text();
  EXPECT_EQ(LoadAll(db, "Ann").size(), 2u) << said.Text();
}

// The player's record deleted (gorbel report --forget) while a game of theirs is played: that
// game is not saved, and said; the games after it are.
TEST(RecordGamesTest, AGameWhoseRecordWasDeletedMeanwhileIsNotSaved) {
  SyntheticData data;
  TempDir work;
  const std::filesystem::path db = work.path() / "history.sqlite";
  SharedText said;
  std::ostream messages(&said);
  GameRun run(data.path(), 77);
  PracticeRecording recording(db.string(), "Ann", messages);
  recording.Listen(run.pc().trace);
  run.KeyAt(800, "a");
  Planner planner(run, {"hmhhm", "hmhm", "hm"});
  bool forgotten = false, waited = false;
  run.On("head", [&](GameRun&, const TraceLine&) {
    if (planner.game() == 1 && !forgotten) {
      forgotten = true;
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
      while (LoadAll(db, "Ann").size() < 1 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
      auto store = HistoryStore::Open(db.string(), nullptr, HistoryOpening::ForChanging());
      ASSERT_TRUE(store) << store.error();
      const auto deleted = store->ForgetPlayer("Ann");
      ASSERT_TRUE(deleted) << deleted.error();
      EXPECT_EQ(deleted->games, 1);
    }
    if (planner.game() == 2 && !waited) {
      waited = true;
      EXPECT_TRUE(said.WaitFor("was deleted while this run played")) << said.Text();
    }
  });
  run.SetTimeLimit(900000);
  run.Run();
  EXPECT_TRUE(recording.Finish()) << said.Text();
  EXPECT_NE(said.Text().find("the practice record of Ann in " + db.string() +
                             " was deleted while this run played; 1 game played before that is "
                             "not saved"),
            std::string::npos)
      << said.Text();
  const auto saved = LoadAll(db, "Ann");
  ASSERT_EQ(saved.size(), 1u) << said.Text();
  EXPECT_EQ(saved[0].game.hits + saved[0].game.misses, 2) << "not the third game";
}

// A record that cannot be used is told to the window too, on the game's thread, at its next
// trace line.
TEST(RecordGamesTest, ARecordThatCannotBeUsedIsANoticeForTheWindow) {
  SyntheticData data;
  TempDir work;
  const std::filesystem::path notes = work.path() / "notes.txt";
  std::ofstream(notes) << "my notes\n";
  std::ostringstream messages;
  GameRun run(data.path(), 77);
  PracticeRecording recording(notes.string(), "Ann", messages, HistoryOpening::NamedByThePlayer());
  std::vector<std::string> notices;
  const std::thread::id game = std::this_thread::get_id();
  recording.OnNotice([&](const std::string& text) {
    EXPECT_EQ(std::this_thread::get_id(), game);
    notices.push_back(text);
  });
  recording.Listen(run.pc().trace);
  run.SetTimeLimit(3000);
  run.Run();
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (recording.recording() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  for (const auto& listener : run.pc().trace.listeners) listener(R"({"t":1,"ev":"head"})");
  EXPECT_EQ(notices,
            std::vector<std::string>{"The practice record cannot be used: the games are not "
                                     "recorded."});
  recording.Finish();
  EXPECT_NE(messages.str().find("is not a practice record"), std::string::npos) << messages.str();
  EXPECT_EQ(ReadFile(notes), "my notes\n");
}

// The fields of a CSV line, quotes taken off.
std::vector<std::string> SplitCsv(const std::string& line) {
  std::vector<std::string> fields(1);
  bool quoted = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (quoted && c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
      fields.back() += '"';
      ++i;
    } else if (c == '"') {
      quoted = !quoted;
    } else if (c == ',' && !quoted) {
      fields.emplace_back();
    } else {
      fields.back() += c;
    }
  }
  return fields;
}

// Script text: a key to start, then a fire key every `every` ms until `until`, then `last`.
std::string FiringScript(int every, int until, const std::string& last) {
  std::string s = "1000 key space\n";
  for (int t = 1500; t < until; t += every) s += std::to_string(t) + " key space\n";
  return s + last;
}

std::string Shell(const std::string& command) {
  const std::string full = command + " 2>&1";
  std::string out;
  FILE* p = popen(full.c_str(), "r");
  if (p == nullptr) return out;
  char buffer[4096];
  std::size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0) out.append(buffer, n);
  pclose(p);
  return out;
}

TEST(RecordGamesTest, FactsCsvOfRecordedHeadlessRunsMatchesTheirTraces) {
  SyntheticData data;
  TempDir work;
  const std::string db = (work.path() / "kept.sqlite").string();
  const struct {
    uint32_t ticks;
    std::string script;
  } runs[] = {
      // Shots at random: games lost and restarted by the shots, the last ended with T.
      {4660, FiringScript(770, 125000, "125500 key t\n128000 end\n")},
      // Slow shots, quit with Ctrl-C in the middle of a game.
      {1234, FiringScript(1130, 60000, "60100 key ctrl-c\n61000 end\n")},
      // A game ended with T, and one started with a key and closed at once.
      {5, FiringScript(900, 20000, "20000 key t\n23000 key a\n23500 end\n")},
      // The script ends during a game.
      {999, FiringScript(500, 30000, "30000 end\n")},
  };
  Tallies expected;
  std::vector<std::string> endings;
  for (const auto& r : runs) {
    { std::ofstream(work.path() / "play.script") << r.script; }
    const std::string out = Shell("cd '" + work.path().string() +
                                  "' && '" GORBEL_BINARY
                                  "' --headless --script play.script --trace trace.jsonl --ticks " +
                                  std::to_string(r.ticks) + " --data '" + data.path().string() +
                                  "' --history '" + db + "' --player 'Bo, Jr.'");
    EXPECT_EQ(out, "");
    const std::vector<TraceLine> events = ParseTrace(ReadFile(work.path() / "trace.jsonl"));
    for (const auto& game : SplitGames(events)) {
      // A game started by chance and left before a shot or an arrival is not kept.
      if (EventsNamed(game, "fire").empty() && EventsNamed(game, "attack").empty()) continue;
      for (const auto& [f, n] : CountFromTrace(game)) expected[f] += n;
      const auto end = EventsNamed(game, "end");
      const bool quit = !EventsNamed(game, "quit").empty();
      endings.push_back(!end.empty() ? end[0].Str("reason") : quit ? "quit" : "closed");
    }
  }
  ASSERT_GT(expected.size(), 20u);

  const std::string report =
      Shell("cd '" + work.path().string() + "' && '" GORBEL_BINARY "' report --history '" + db +
            "' --player 'Bo, Jr.' --out out");
  EXPECT_NE(report.find("\nWrote:\n"), std::string::npos) << report;
  std::istringstream csv(ReadFile(work.path() / "out" / "facts.csv"));
  std::string line;
  std::getline(csv, line);
  EXPECT_EQ(line,
            "\xEF\xBB\xBF"
            "fact,operation,first,second,shown,hit,fired_at_wrongly,reached_building,player,asked,"
            "found,first_chance,median_ms,standing,confused_with");
  Tallies fromCsv;
  while (std::getline(csv, line)) {
    std::istringstream row(line);
    std::string fact, op, first, second, shown, hit, wrong, reached;
    for (std::string* field : {&fact, &op, &first, &second, &shown, &hit, &wrong, &reached}) {
      std::getline(row, *field, ',');
    }
    const Fact f{op == "multiply" ? FactOperation::Multiply : FactOperation::Divide,
                 std::stoi(first), std::stoi(second)};
    EXPECT_EQ(fact, FactText(f));
    fromCsv[f] = Tally(std::stoi(shown), std::stoi(hit), std::stoi(wrong), std::stoi(reached));
  }
  EXPECT_EQ(fromCsv, expected) << "csv:\n" << Show(fromCsv) << "traces:\n" << Show(expected);

  std::istringstream games(ReadFile(work.path() / "out" / "games.csv"));
  std::getline(games, line);
  std::vector<std::string> csvEndings;
  while (std::getline(games, line)) {
    const std::vector<std::string> f = SplitCsv(line);
    ASSERT_EQ(f.size(), 15u) << line;
    EXPECT_EQ(f[1], "Bo, Jr.");
    // Dealt as the classic game deals, on this computer (whatever its name).
    EXPECT_EQ(line.substr(19), ",\"Bo, Jr.\",7,9,2,n,,both," + f[8] + "," + f[9] + "," + f[10] +
                                   "," + f[11] + "," + f[12] + ",n," + f[14]);
    EXPECT_FALSE(f[14].empty()) << line;
    csvEndings.push_back(f[8]);
  }
  EXPECT_EQ(csvEndings, endings);

  // A game adaptive practice dealt is kept as such.
  const std::string adaptiveDb = (work.path() / "adaptive.sqlite").string();
  { std::ofstream(work.path() / "play.script") << FiringScript(770, 30000, "30000 end\n"); }
  // (A new player: it says it plays as for one.)
  Shell("cd '" + work.path().string() +
        "' && '" GORBEL_BINARY
        "' --headless --script play.script --adaptive --tables 7,8 --data '" +
        data.path().string() + "' --history '" + adaptiveDb + "' --player Ann");
  Shell("cd '" + work.path().string() + "' && '" GORBEL_BINARY "' report --history '" + adaptiveDb +
        "' --player Ann --out adaptive-out");
  std::istringstream adaptiveGames(ReadFile(work.path() / "adaptive-out" / "games.csv"));
  std::getline(adaptiveGames, line);
  ASSERT_TRUE(std::getline(adaptiveGames, line));
  const std::vector<std::string> f = SplitCsv(line);
  ASSERT_EQ(f.size(), 15u) << line;
  EXPECT_EQ(f[6], "7,8");
  EXPECT_EQ(f[13], "y") << line;
}

TEST(RecordGamesTest, HeadlessRunsRecordOnlyWithHistoryAndNeverWithNoHistory) {
  SyntheticData data;
  TempDir work;
  const std::string env = "cd '" + work.path().string() + "' && HOME='" + work.path().string() +
                          "' XDG_DATA_HOME='" + work.path().string() +
                          "/data' '" GORBEL_BINARY "' --headless --script s --data '" +
                          data.path().string() + "'";
  std::ofstream(work.path() / "s") << "1000 key space\n1500 key space\n2000 key ctrl-c\n";
  EXPECT_EQ(Shell(env), "");
  EXPECT_EQ(Shell(env + " --player Ann"), "");
  EXPECT_FALSE(std::filesystem::exists(work.path() / "data"));
  EXPECT_NE(Shell(env + " --no-history --history h.sqlite").find("exclude each other"),
            std::string::npos);
  EXPECT_EQ(Shell(env + " --history h.sqlite"), "");
  EXPECT_EQ(LoadAll(work.path() / "h.sqlite", DefaultPlayerName()).size(), 1u);
  // A file named with --history that is not a record is left as it is; the game is played.
  std::ofstream(work.path() / "notes.txt") << "my notes\n";
  const std::string said = Shell(env + " --history notes.txt");
  EXPECT_NE(said.find("notes.txt is not a practice record"), std::string::npos) << said;
  EXPECT_NE(said.find("not recorded"), std::string::npos) << said;
  EXPECT_EQ(ReadFile(work.path() / "notes.txt"), "my notes\n");
}

}  // namespace
}  // namespace gq::testing
