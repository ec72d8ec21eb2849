// The practice record from the game's trace: per-fact counts and games, in process and through
// the program with its report files.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "game_fixture.h"
#include "record/game_recorder.h"
#include "record/record_session.h"
#include "record/store_sqlite.h"

namespace gq::testing {
namespace {

using Tallies = std::map<Fact, FactTally>;

// The counts as the trace tells them: a problem puts a fact on its lane's ship; a shot at a
// lane counts for the fact on it, as a hit or as a wrong shot; an attack for the attacking
// lane's fact.
Tallies CountFromTrace(const std::vector<TraceLine>& events) {
  Tallies t;
  std::map<int, Fact> lane;
  for (const TraceLine& e : events) {
    if (e.ev == "problem") {
      const Fact f{e.Str("op") == "x" ? FactOperation::Multiply : FactOperation::Divide,
                   e.Int("first"), e.Int("second")};
      lane[e.Int("lane")] = f;
      ++t[f].shown;
    } else if (e.ev == "fire") {
      FactTally& n = t[lane.at(e.Int("lane"))];
      ++(e.Bool("hit") ? n.hit : n.firedAtWrongly);
    } else if (e.ev == "attack") {
      ++t[lane.at(e.Int("lane"))].reachedBuilding;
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
  std::string error;
  auto store = HistoryStore::Open(db.string(), nullptr, &error);
  EXPECT_TRUE(store) << error;
  if (!store) return {};
  auto games = store->LoadGames(player, "", &error);
  EXPECT_TRUE(games) << error;
  return games.value_or(std::vector<StoredGame>{});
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
  const Tallies expected = {{{FactOperation::Multiply, 7, 8}, {2, 1, 1, 1}},
                            {{FactOperation::Multiply, 3, 3}, {1, 0, 1, 0}},
                            {{FactOperation::Divide, 56, 7}, {1, 0, 0, 0}}};
  EXPECT_EQ(games[0].facts, expected) << Show(games[0].facts);
  EXPECT_EQ(games[0].ending, "key");
  EXPECT_EQ(games[0].hits, 1);
  EXPECT_EQ(games[0].misses, 2);
  EXPECT_EQ(games[0].playedMs, 6);
  EXPECT_EQ(games[0].startedAt, "2026-12-21 10:00:00");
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
    EXPECT_EQ(saved[i].game.facts, CountFromTrace(traced[i]))
        << "saved:\n"
        << Show(saved[i].game.facts) << "traced:\n"
        << Show(CountFromTrace(traced[i]));
    int hits = 0, misses = 0;
    for (const TraceLine& e : EventsNamed(traced[i], "fire")) ++(e.Bool("hit") ? hits : misses);
    EXPECT_EQ(saved[i].game.hits, hits);
    EXPECT_EQ(saved[i].game.misses, misses);
    if (i > 0) {
      EXPECT_EQ(saved[i].game.ending, endings[i]);
    }
    EXPECT_EQ(saved[i].player, "Ann");
  }
  EXPECT_GT(saved[0].game.hits, 0);
  EXPECT_GT(saved[0].game.misses, 0);
  EXPECT_EQ(saved[1].game.rounds, 3);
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
  EXPECT_NE(report.find("The five weakest facts:\n  1. "), std::string::npos) << report;
  std::istringstream csv(ReadFile(work.path() / "out" / "facts.csv"));
  std::string line;
  std::getline(csv, line);
  EXPECT_EQ(line, "fact,operation,first,second,shown,hit,fired_at_wrongly,reached_building");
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
    fromCsv[f] = {std::stoi(shown), std::stoi(hit), std::stoi(wrong), std::stoi(reached)};
  }
  EXPECT_EQ(fromCsv, expected) << "csv:\n" << Show(fromCsv) << "traces:\n" << Show(expected);

  std::istringstream games(ReadFile(work.path() / "out" / "games.csv"));
  std::getline(games, line);
  std::vector<std::string> csvEndings;
  while (std::getline(games, line)) {
    const std::vector<std::string> f = SplitCsv(line);
    ASSERT_EQ(f.size(), 13u) << line;
    EXPECT_EQ(f[1], "Bo, Jr.");
    EXPECT_EQ(line.substr(19), ",\"Bo, Jr.\",7,9,2,n,,both," + f[8] + "," + f[9] + "," + f[10] +
                                   "," + f[11] + "," + f[12]);
    csvEndings.push_back(f[8]);
  }
  EXPECT_EQ(csvEndings, endings);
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
}

}  // namespace
}  // namespace gq::testing
