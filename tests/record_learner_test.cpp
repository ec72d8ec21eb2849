// Simulated learners: children whose weak facts are known in advance play real games (the whole
// program in process, the child answering what the game shows as it runs) into one practice
// record, and the report must name the facts they do not know.
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <sstream>

#include "game_fixture.h"
#include "record/record_session.h"
#include "record/store_sqlite.h"
#include "report/fact_standing.h"
#include "report/record_csv.h"

namespace gq::testing {
namespace {

struct Child {
  const char* name;
  PracticeSet practice;
  std::function<bool(const Fact&)> knows;
  uint32_t ticks;  // the seed of the child's first game
};

// How the child plays. A fact it knows it fires at as soon as the head faces its ship. A fact it
// does not know it finds only late (once the head has turned from its ship kChanceMs or more
// after the answer was shown: its first chance is over), and meanwhile it now and then takes
// another fact it does not know for it and fires at that one.
constexpr double kConfusesAtFacing = 0.4;
constexpr int kGamesEach = 5;

class Learner {
 public:
  Learner(GameRun& run, const Child& child, int games)
      : child_(child), games_(games), random_(child.ticks) {
    run.OnEvery([this](GameRun& r, const TraceLine& e) { Handle(r, e); });
  }
  int gamesPlayed() const { return game_ + 1; }

 private:
  static Fact FactOf(const PlayWatch::Lane& l) {
    return {l.op == "x" ? FactOperation::Multiply : FactOperation::Divide, l.first, l.second};
  }

  void Handle(GameRun& run, const TraceLine& e) {
    const bool wasFacingTheAnswer = watch_.FacedIsWanted();
    watch_.Observe(e);
    if (e.ev == "game") {
      ++game_;
      playing_ = true;
    } else if (e.ev == "end" || e.ev == "quit") {
      playing_ = false;
    } else if (e.ev == "score") {
      if (game_ + 1 < games_) run.KeyAt(e.t + 1001, "space");
    } else if (e.ev == "wanted") {
      askedAt_ = e.t;
      chanceOver_ = false;
      // The head may face the answer's ship already.
      if (watch_.head > 0) Look(run);
    } else if (e.ev == "head") {
      chanceOver_ = chanceOver_ || (wasFacingTheAnswer && e.t - askedAt_ >= kChanceMs);
      Look(run);
    }
  }

  // The head faces a ship: fire or not.
  void Look(GameRun& run) {
    if (!playing_ || watch_.head == 0) return;
    const PlayWatch::Lane& faced = watch_.lanes[watch_.FacedLane()];
    const Fact f = FactOf(faced);
    if (faced.answer == watch_.wanted) {
      if (child_.knows(f) || chanceOver_) run.Key("i");
      return;
    }
    bool knowsTheAnswer = false;
    for (int lane = 1; lane <= 3; ++lane) {
      const PlayWatch::Lane& l = watch_.lanes[lane];
      knowsTheAnswer = knowsTheAnswer || (l.answer == watch_.wanted && child_.knows(FactOf(l)));
    }
    if (!knowsTheAnswer && !child_.knows(f) &&
        std::bernoulli_distribution(kConfusesAtFacing)(random_)) {
      run.Key("i");
    }
  }

  const Child& child_;
  int games_;
  std::mt19937 random_;
  PlayWatch watch_;
  int game_ = -1;
  bool playing_ = false;
  double askedAt_ = 0;
  bool chanceOver_ = false;
};

uint16_t Tables(std::initializer_list<int> tables) {
  uint16_t bits = 0;
  for (int t : tables) bits = static_cast<uint16_t>(bits | (1u << t));
  return bits;
}

// Plays the child's games into the record at db.
void Play(const std::filesystem::path& data, const std::filesystem::path& db, const Child& child) {
  std::ostringstream messages;
  GameRun run(data, child.ticks);
  StartingValues start;
  start.settings.runTimeMinutes = 2;
  start.practice = child.practice;
  run.SetStartingValues(start);
  PracticeRecording recording(db.string(), child.name, messages);
  ASSERT_TRUE(recording.recording()) << messages.str();
  recording.Listen(run.pc().trace);
  Learner learner(run, child, kGamesEach);
  run.KeyAt(800, "a");
  run.SetTimeLimit(kGamesEach * 200000.0);
  run.Run();
  recording.Finish();
  EXPECT_EQ(messages.str(), "");
  EXPECT_EQ(learner.gamesPlayed(), kGamesEach);
}

bool HasFactor(const Fact& f, int a, int b) {
  const int first = f.operation == FactOperation::Multiply ? f.first : FactAnswer(f);
  return first == a || first == b || f.second == a || f.second == b;
}

const Child kChildren[] = {
    {"Weak on the 7s and 8s",
     {Tables({6, 7, 8}), PracticeOps::Multiply},
     [](const Fact& f) { return !HasFactor(f, 7, 8); },
     1201},
    {"Weak on dividing by 6 and 9",
     {Tables({3, 6, 9}), PracticeOps::Divide},
     [](const Fact& f) { return f.second != 6 && f.second != 9; },
     2302},
    {"Weak on products that are multiples of 3",
     {Tables({2, 4, 5}), PracticeOps::Multiply},
     [](const Fact& f) { return FactAnswer(f) == 0 || FactAnswer(f) % 3 != 0; },
     3403},
};

TEST(SimulatedLearnerTest, TheReportNamesTheFactsEachChildDoesNotKnow) {
  SyntheticData data;
  TempDir work;
  const std::filesystem::path db = work.path() / "class.sqlite";
  for (const Child& child : kChildren) Play(data.path(), db, child);

  auto store = HistoryStore::Open(db.string(), nullptr);
  ASSERT_TRUE(store) << store.error();
  for (const Child& child : kChildren) {
    SCOPED_TRACE(child.name);
    const auto games = store->LoadGames(child.name, "");
    ASSERT_TRUE(games) << games.error();
    ASSERT_EQ(games->size(), static_cast<std::size_t>(kGamesEach));
    const std::map<Fact, FactSummary> facts = SummariseFacts(*games);

    // The report's standings, as facts.csv writes them.
    std::map<std::string, std::string> standing;
    std::istringstream csv(FactsCsv(*games));
    std::string line;
    std::getline(csv, line);
    while (std::getline(csv, line)) {
      std::vector<std::string> fields;
      std::istringstream row(line);
      for (std::string field; std::getline(row, field, ',');) fields.push_back(field);
      ASSERT_GE(fields.size(), 14u) << line;
      standing[fields[0]] = fields[13];
    }

    int judgedKnown = 0, judgedUnknown = 0;
    for (const auto& [f, s] : facts) {
      const std::string& said = standing.at(FactText(f));
      if (child.knows(f)) {
        // Asked enough, across games, to be judged: then known.
        if (s.recentGames >= kKnownAcrossGames && JudgedAsks(s.total) >= kJudgedAfter) {
          ++judgedKnown;
          EXPECT_EQ(said, "known") << FactText(f) << ": " << SummaryInWords(s);
        }
      } else {
        EXPECT_NE(said, "known") << FactText(f) << ": " << SummaryInWords(s);
        judgedUnknown += said == "not known" || said == "learning";
      }
    }
    EXPECT_GE(judgedKnown, 5);
    EXPECT_GE(judgedUnknown, 5);

    const auto weakest = WeakestFacts(facts);
    ASSERT_EQ(weakest.size(), 5u);
    int unknown = 0;
    std::string listed;
    for (const auto& [f, s] : weakest) {
      unknown += !child.knows(f);
      listed += "\n  " + FactInWords(f, s);
    }
    EXPECT_GE(unknown, 4) << listed << "\n" << FactsCsv(*games);
  }
}

}  // namespace
}  // namespace gq::testing
