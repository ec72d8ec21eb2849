// The adaptive scheduler: Leitner boxes from a record, placement of the facts never asked,
// mastery, the teaching order, the wave's mix, a few facts entering learning a session, missed
// facts brought back, no fact right after itself nor too often in a game.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <set>

#include "adaptive/adaptive_numbers.h"
#include "adaptive/from_record.h"
#include "adaptive/mastery.h"
#include "adaptive/scheduler.h"

namespace gq::adaptive {

void PrintTo(const Problem& p, std::ostream* os) {
  *os << ScriptText(p);
}

namespace {

Problem Mul(int a, int b) {
  return {false, a, b};
}
Problem Div(int a, int b) {
  return {true, a * b, b};
}

// ---- Boxes ---------------------------------------------------------------------------------

struct BoxCase {
  const char* name;
  int box;
  Outcome session;
  bool mastered;
  int next;
};

class NextBoxTest : public ::testing::TestWithParam<BoxCase> {};

TEST_P(NextBoxTest, MovesAsTheSessionWent) {
  const BoxCase c = GetParam();
  EXPECT_EQ(NextBox(c.box, c.session, c.mastered), c.next);
}

INSTANTIATE_TEST_SUITE_P(
    Leitner, NextBoxTest,
    ::testing::Values(BoxCase{"ProbeFoundAtOnceIsPlaced", 0, {1, 1, 1, 0}, false, kPlacedBox},
                      BoxCase{"ProbeFoundLateLearns", 0, {1, 1, 0, 0}, false, 1},
                      BoxCase{"ProbeMissedLearns", 0, {1, 0, 0, 0}, false, 1},
                      BoxCase{"UpOne", 2, {2, 2, 2, 0}, false, 3},
                      BoxCase{"TopOnlyOnceMastered", kTopBox - 1, {1, 1, 1, 0}, false, kTopBox - 1},
                      BoxCase{"MasteredToTheTop", 2, {1, 1, 1, 0}, true, kTopBox},
                      BoxCase{"TopStays", kTopBox, {1, 1, 1, 0}, true, kTopBox},
                      BoxCase{"LateUnchanged", 3, {2, 2, 1, 0}, false, 3},
                      BoxCase{"NotFoundBackToOne", 4, {2, 1, 1, 0}, false, 1},
                      BoxCase{"ConfusedBackToOne", kTopBox, {1, 1, 0, 1}, false, 1},
                      BoxCase{"NotAskedUnchanged", 3, {0, 0, 0, 0}, false, 3}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Mastery -------------------------------------------------------------------------------

struct MasteryCase {
  const char* name;
  std::vector<std::pair<SessionResult, int64_t>> sessions;
  bool mastered;
};

class MasteryTest : public ::testing::TestWithParam<MasteryCase> {};

TEST_P(MasteryTest, ThreeSessionsAtOnceSpanningAWeekSinceTheLastMiss) {
  AtOnceRun run;
  for (const auto& [result, day] : GetParam().sessions) run = AfterSession(run, result, day);
  EXPECT_EQ(IsMastered(run), GetParam().mastered);
}

using R = SessionResult;
INSTANTIATE_TEST_SUITE_P(
    Rule, MasteryTest,
    ::testing::Values(
        MasteryCase{"ThreeOverAWeek", {{R::AtOnce, 10}, {R::AtOnce, 12}, {R::AtOnce, 17}}, true},
        MasteryCase{"ThreeWithinAWeek", {{R::AtOnce, 10}, {R::AtOnce, 12}, {R::AtOnce, 16}}, false},
        MasteryCase{"TwoOverAMonth", {{R::AtOnce, 10}, {R::AtOnce, 40}}, false},
        MasteryCase{
            "LateFindsNeitherCountNorBreak",
            {{R::AtOnce, 10}, {R::Late, 12}, {R::AtOnce, 14}, {R::Late, 16}, {R::AtOnce, 17}},
            true},
        MasteryCase{"AMissStartsAfresh",
                    {{R::AtOnce, 1},
                     {R::AtOnce, 5},
                     {R::AtOnce, 9},
                     {R::Missed, 12},
                     {R::AtOnce, 14},
                     {R::AtOnce, 16}},
                    false}),
    [](const auto& info) { return std::string(info.param.name); });

// A record of one fact found at once on each of the days given.
std::vector<PlayedGame> FoundOnDays(const Problem& p, std::initializer_list<int64_t> days) {
  std::vector<PlayedGame> games;
  for (int64_t day : days) {
    PlayedGame g;
    g.day = day;
    g.facts[p] = {1, 1, 1, 0};
    games.push_back(g);
  }
  return games;
}

TEST(Boxes, ASessionIsADayAndDueAfterItsBoxsSpacing) {
  const Problem p = Mul(7, 8);
  // Two games on day 10 are one session: the probe is placed, not moved up twice.
  std::vector<PlayedGame> games = FoundOnDays(p, {10, 10});
  Boxes b = BoxesFromHistory(games, 11);
  EXPECT_EQ(b.facts[p].box, kPlacedBox);
  EXPECT_EQ(b.session, 1);
  EXPECT_FALSE(IsDue(b.facts[p], b.session, 11));

  // Days 10, 12, 13 (in any order): placed, then up one, asked in session 2; box 4 waits eight
  // sessions.
  games = FoundOnDays(p, {13, 10, 12});
  b = BoxesFromHistory(games, 20);
  EXPECT_EQ(b.facts[p].box, 4);
  EXPECT_EQ(b.facts[p].lastSession, 2);
  EXPECT_FALSE(IsDue(b.facts[p], 9, 20));
  EXPECT_TRUE(IsDue(b.facts[p], 10, 20));

  // Found at once on three days spanning a week: mastered, back after a month, however many
  // sessions.
  games = FoundOnDays(p, {1, 3, 8});
  b = BoxesFromHistory(games, 9);
  ASSERT_EQ(b.facts[p].box, kTopBox);
  EXPECT_FALSE(IsDue(b.facts[p], 100, 8 + kTopBoxDays - 1));
  EXPECT_TRUE(IsDue(b.facts[p], 4, 8 + kTopBoxDays));

  // Today's games already in the record count as today's session.
  b = BoxesFromHistory(FoundOnDays(p, {30}), 30);
  EXPECT_EQ(b.session, 0);
}

// A fact's first ask is its probe: missed it starts learning with a lapse and counts among
// today's facts entering learning when it was today; found late it starts learning without
// either (for a child who reads slowly a late find is mostly the reading).
TEST(Boxes, AProbeFoundLateOrMissedEntersLearning) {
  std::vector<PlayedGame> games(2);
  games[0].day = 29;
  games[1].day = 30;
  games[0].facts[Mul(7, 8)] = {1, 0, 0, 0};  // yesterday, missed
  games[1].facts[Mul(6, 8)] = {1, 1, 0, 0};  // today, late
  games[1].facts[Mul(6, 7)] = {1, 0, 0, 1};  // today, another taken for it
  games[1].facts[Mul(9, 8)] = {1, 1, 1, 0};  // today, at once
  Boxes b = BoxesFromHistory(games, 30);
  EXPECT_EQ(b.enteredToday, 1);
  EXPECT_EQ(b.facts[Mul(7, 8)].box, 1);
  EXPECT_EQ(b.facts[Mul(7, 8)].lapses, 1);
  EXPECT_EQ(b.facts[Mul(6, 8)].box, 1);
  EXPECT_EQ(b.facts[Mul(6, 8)].lapses, 0);
  EXPECT_EQ(b.facts[Mul(6, 7)].lapses, 1);
  EXPECT_EQ(b.facts[Mul(9, 8)].box, kPlacedBox);
}

// Only the judged asks move a box: an ask whose answer was found on a twin ship tells nothing of
// the fact.
TEST(Boxes, AnAskFoundOnATwinShipMovesNoBox) {
  GameRecord g;
  g.startedAt = "2026-03-02 10:00:00";
  const Fact twinOnly{FactOperation::Multiply, 8, 7};
  const Fact both{FactOperation::Multiply, 7, 8};
  g.facts[twinOnly] = FactTally{};
  g.facts[twinOnly].asked = 1;
  g.facts[twinOnly].foundElsewhere = 1;
  g.facts[both].asked = 2;
  g.facts[both].foundElsewhere = 1;
  g.facts[both].found = 1;
  g.facts[both].firstChance = 1;
  const std::vector<PlayedGame> played = PlayedGames({g});
  ASSERT_EQ(played.size(), 1u);
  EXPECT_EQ(played[0].facts.count(Mul(8, 7)), 0u);
  const Boxes b = BoxesFromHistory(played, played[0].day + 1);
  EXPECT_EQ(b.facts.count(Mul(8, 7)), 0u);
  EXPECT_EQ(b.facts.at(Mul(7, 8)).box, kPlacedBox);
}

// ---- Problems and the teaching order -------------------------------------------------------

TEST(Problems, ScopeGivesWhatTheGameCanDealInTheTeachingOrder) {
  const std::vector<Problem> all = ScopeProblems({9, 0, Ops::Both});
  EXPECT_EQ(all.size(), 100u + 90u);
  std::vector<int> tables;
  for (const Problem& p : all) {
    const bool laterSquare = !p.divide && p.first == p.second && p.second >= 6;
    if (!laterSquare && (tables.empty() || tables.back() != p.second)) tables.push_back(p.second);
  }
  EXPECT_EQ(tables, (std::vector<int>{0, 1, 2, 5, 9, 3, 4, 6, 7, 8}));
  // The squares of 6, 7 and 8 come right after the 4s, each product before its division.
  auto at = [&](const Problem& p) { return std::find(all.begin(), all.end(), p) - all.begin(); };
  EXPECT_LT(at(Div(9, 4)), at(Mul(6, 6)));
  EXPECT_LT(at(Mul(8, 8)), at(Mul(0, 6)));
  EXPECT_LT(at(Mul(7, 3)), at(Div(7, 3)));

  const std::vector<Problem> some = ScopeProblems({3, (1 << 7) | (1 << 8), Ops::Divide});
  EXPECT_EQ(some.size(), 8u);
  for (const Problem& p : some) {
    EXPECT_TRUE(p.divide);
    EXPECT_TRUE(p.second == 7 || p.second == 8);
    EXPECT_LE(Answer(p), 3);
  }
}

TEST(Problems, ScriptTextReadsBackAndRefusesWhatTheGameNeverDeals) {
  for (const Problem& p : ScopeProblems({9, 0, Ops::Both})) {
    EXPECT_EQ(ParseScriptText(ScriptText(p)), p) << ScriptText(p);
  }
  for (const char* bad :
       {"", "7x", "x8", "7*8", "10x1", "7x10", "5%0", "57%7", "90%9", "7x8x", "-1x2", "007x1"}) {
    EXPECT_FALSE(ParseScriptText(bad)) << bad;
  }
  EXPECT_EQ(AnswerText(Mul(7, 8)), "7 X 8 = 56");
  EXPECT_EQ(AnswerText(Div(8, 7)), "56 % 7 = 8");
}

// ---- Dealing -------------------------------------------------------------------------------

// Deals n problems round the three lanes as the game does after hits.
std::vector<Problem> DealMany(Scheduler& s, int n) {
  std::vector<Problem> dealt;
  for (int i = 0; i < n; ++i) dealt.push_back(NextProblem(s, i % 3 + 1));
  return dealt;
}

void ExpectNoRepeatWithin(const std::vector<Problem>& dealt, int within) {
  for (std::size_t i = 0; i < dealt.size(); ++i) {
    for (std::size_t j = i + 1; j < dealt.size() && j <= i + static_cast<std::size_t>(within);
         ++j) {
      EXPECT_NE(dealt[i], dealt[j]) << "problems " << i << " and " << j;
    }
  }
}

// The facts in the order they were first dealt.
std::vector<Problem> FirstMeetings(const std::vector<Problem>& dealt) {
  std::vector<Problem> order;
  for (const Problem& p : dealt) {
    if (std::find(order.begin(), order.end(), p) == order.end()) order.push_back(p);
  }
  return order;
}

TEST(Dealing, ANewPlayersProbesGoInTheTeachingOrderADivisionAfterItsProduct) {
  const Scope scope{9, 0, Ops::Both};
  Scheduler s = StartSession(scope, {}, 100);
  const std::vector<Problem> dealt = DealMany(s, 300);
  const std::vector<Problem> order = FirstMeetings(dealt);
  // Found every time (nothing missed), every fact is a probe and none waits for the cap.
  EXPECT_EQ(order.size(), ScopeProblems(scope).size());
  // In the teaching order, give or take the few places a probe waits while a ship on the field
  // has its answer (the facts of answer 0 wait for each other, so they are left out here).
  auto nonZero = [](std::vector<Problem> v) {
    v.erase(std::remove_if(v.begin(), v.end(), [](const Problem& p) { return Answer(p) == 0; }),
            v.end());
    return v;
  };
  const std::vector<Problem> teaching = nonZero(ScopeProblems(scope)), met = nonZero(order);
  for (std::size_t i = 0; i < met.size(); ++i) {
    const auto place = std::find(teaching.begin(), teaching.end(), met[i]) - teaching.begin();
    EXPECT_LE(std::abs(place - static_cast<std::ptrdiff_t>(i)), 6) << ScriptText(met[i]);
  }
  for (std::size_t i = 0; i < order.size(); ++i) {
    if (order[i].divide) {
      const auto product = std::find(order.begin(), order.end(), MultiplicationOf(order[i]));
      EXPECT_LT(product - order.begin(), static_cast<std::ptrdiff_t>(i)) << ScriptText(order[i]);
    }
  }
  EXPECT_TRUE(IsOpeningProblem(dealt.front()));
  ExpectNoRepeatWithin(dealt, kNoRepeatWithin);
  // No two ships on the field with the same answer while the pools allow it.
  EXPECT_NE(Answer(dealt[0]), Answer(dealt[1]));
  EXPECT_NE(Answer(dealt[1]), Answer(dealt[2]));
}

// Each probe dealt is missed: the session stops probing once kEnterLearningPerSession facts
// entered learning, counting those of today's games already in the record.
// The target: about 75 to 80 % found at once for a child who finds its known facts at once, a
// little below what a slower child reaches on them (here the first asks of the first tables,
// the record's own share drawn towards the assumed one).
TEST(Dealing, TheTargetIsOneTheChildCanReach) {
  const Scope scope{9, 0, Ops::Multiply};
  for (double share : {-1.0, 1.0, 0.5, 0.0}) {
    std::vector<PlayedGame> record;
    int opening = 0, found = 0;
    if (share >= 0) {
      record.resize(1);
      record[0].day = 1;
      for (const Problem& p : ScopeProblems(scope)) {
        if (!IsOpeningProblem(p)) continue;
        const bool atOnce = found < share * (opening + 1);
        record[0].facts[p] = atOnce ? Outcome{1, 1, 1, 0} : Outcome{1, 1, 0, 0};
        ++opening;
        found += atOnce ? 1 : 0;
      }
    }
    const double reaches =
        (found + kAssumedWeight * kAssumedTopSuccess) / (opening + kAssumedWeight);
    const Scheduler s = StartSession(scope, record, 2);
    EXPECT_DOUBLE_EQ(s.target, std::min(kTargetMost, reaches - kTargetBelowTopBoxes)) << share;
    if (share < 0 || share == 1.0) {
      EXPECT_DOUBLE_EQ(s.target, kTargetMost) << share;
    } else if (share == 0.5) {
      EXPECT_LT(s.target, 0.6);
    }
  }
}

TEST(Dealing, OnlyAFewFactsEnterLearningASession) {
  const Scope scope{9, (1 << 6) | (1 << 7) | (1 << 8), Ops::Multiply};
  for (int enteredThisMorning : {0, 3}) {
    std::vector<PlayedGame> record(1);
    record[0].day = 100;
    for (int a = 0; a < enteredThisMorning; ++a) record[0].facts[Mul(a, 6)] = {1, 0, 0, 1};
    Scheduler s = StartSession(scope, record, 100);
    std::set<Problem> probes;
    for (int i = 0; i < 120; ++i) {
      const Problem p = NextProblem(s, i % 3 + 1);
      if (record[0].facts.count(p) == 0 && probes.insert(p).second) Missed(s, p);
    }
    EXPECT_EQ(static_cast<int>(probes.size()), kEnterLearningPerSession - enteredThisMorning);
  }
}

// A morning of classic games in which the 6s, 7s and 8s were missed: the afternoon's adaptive
// session deals them first, none of them new.
TEST(Dealing, TheMorningsMissesComeBackInTheAfternoon) {
  const Scope scope{9, 0, Ops::Multiply};
  std::vector<PlayedGame> morning(3);
  std::set<Problem> missed;
  for (PlayedGame& g : morning) {
    g.day = 200;
    for (const Problem& p : ScopeProblems(scope)) {
      const bool late = p.second >= 6 && p.second <= 8 && p.first >= 2;
      g.facts[p] = late ? Outcome{1, 0, 0, 1} : Outcome{1, 1, 1, 0};
      if (late) missed.insert(p);
    }
  }
  Scheduler s = StartSession(scope, morning, 200);
  EXPECT_TRUE(s.fresh.empty());
  const std::vector<Problem> dealt = DealMany(s, 80);
  std::set<Problem> back;
  for (const Problem& p : dealt) {
    if (missed.count(p) > 0) back.insert(p);
  }
  EXPECT_EQ(back, missed);
}

// Every fact was missed in each of a long record's sessions: the estimate stays below the
// target, and still the session asks the due facts, never only those it dealt already, and none
// more than kMostInAGame times a game unless missed in it.
TEST(Dealing, BelowTheTargetTheDueFactsAreStillAsked) {
  const Scope scope{9, (1 << 6) | (1 << 7) | (1 << 8), Ops::Multiply};
  std::vector<PlayedGame> record;
  for (int day = 1; day <= 20; ++day) {
    PlayedGame g;
    g.day = day;
    for (const Problem& p : ScopeProblems(scope)) g.facts[p] = {1, 0, 0, 1};
    record.push_back(g);
  }
  Scheduler s = StartSession(scope, record, 21);
  std::set<Problem> asked;
  for (int game = 0; game < 2; ++game) {
    StartGame(s);
    const std::vector<Problem> dealt = DealMany(s, 30);
    std::map<Problem, int> times;
    for (const Problem& p : dealt) ++times[p];
    for (const auto& [p, n] : times) EXPECT_LE(n, kMostInAGame) << ScriptText(p);
    asked.insert(dealt.begin(), dealt.end());
  }
  EXPECT_GE(asked.size(), ScopeProblems(scope).size() / 2);
}

TEST(Dealing, AFactMissedInAGameMayComeMoreOftenInIt) {
  const Scope scope{9, 1 << 7, Ops::Multiply};
  std::vector<PlayedGame> record = {FoundOnDays(Mul(0, 7), {1})[0]};
  for (const Problem& p : ScopeProblems(scope)) record[0].facts[p] = {1, 1, 1, 0};
  Scheduler s = StartSession(scope, record, 5);
  const Problem weak = Mul(7, 7);
  int times = 0;
  for (int i = 0; i < 40; ++i) {
    const Problem p = NextProblem(s, i % 3 + 1);
    if (p == weak) {
      ++times;
      Missed(s, p);
    }
  }
  EXPECT_GT(times, kMostInAGame);
}

TEST(Dealing, OnlyTheScopesFactsAndSmallScopesStillDeal) {
  for (const Scope& scope : {Scope{9, 1 << 7, Ops::Multiply}, Scope{3, 1 << 2, Ops::Divide},
                             Scope{6, (1 << 6) | (1 << 9), Ops::Both}}) {
    Scheduler s = StartSession(scope, {}, 100);
    const std::vector<Problem> inScope = ScopeProblems(scope);
    for (const Problem& p : DealMany(s, 60)) {
      EXPECT_NE(std::find(inScope.begin(), inScope.end(), p), inScope.end()) << ScriptText(p);
    }
  }
}

TEST(Dealing, AMissedFactComesBackTwoToFiveProblemsLater) {
  Scheduler s = StartSession({9, 0, Ops::Multiply}, {}, 100);
  DealMany(s, 20);
  const Problem missed = *s.field[2];
  Missed(s, missed);
  s.field[2].reset();  // its ship was hit since
  const std::vector<Problem> next = DealMany(s, 6);
  const auto at = std::find(next.begin(), next.end(), missed) - next.begin();
  EXPECT_GE(at + 1, 2) << "came back too soon";
  EXPECT_LE(at + 1, 5) << "did not come back in time";
}

// A record of six days of the 2..9 tables: everything found at once, but the 7s missed on the
// last day (on every day with everyDay).
std::vector<PlayedGame> SevensMissed(bool everyDay) {
  std::vector<PlayedGame> games;
  for (int day = 1; day <= 6; ++day) {
    PlayedGame g;
    g.day = day;
    for (const Problem& p : ScopeProblems({9, 0x3FC, Ops::Multiply})) {
      const bool missed = p.second == 7 && (everyDay || day == 6);
      g.facts[p] = missed ? Outcome{2, 1, 0, 1} : Outcome{1, 1, 1, 0};
    }
    games.push_back(g);
  }
  return games;
}

int Sevens(const std::vector<Problem>& dealt, std::size_t from, std::size_t to) {
  int n = 0;
  for (std::size_t i = from; i < to && i < dealt.size(); ++i) n += dealt[i].second == 7 ? 1 : 0;
  return n;
}

std::set<Problem> FirstAsks(const std::vector<Problem>& dealt, std::size_t to) {
  return std::set<Problem>(dealt.begin(), dealt.begin() + static_cast<std::ptrdiff_t>(to));
}

TEST(Dealing, DueFactsComeFirstAndTheMissedOnesMost) {
  const Scope scope{9, 0x3FC, Ops::Multiply};
  Scheduler s = StartSession(scope, SevensMissed(false), 7);
  const std::vector<Problem> dealt = DealMany(s, 140);
  // The ten 7s missed yesterday are due: they come first, sure ships among them to keep
  // success near the target.
  std::set<Problem> sevens;
  for (std::size_t i = 0; i < 20; ++i) {
    if (dealt[i].second == 7) sevens.insert(dealt[i]);
  }
  EXPECT_EQ(sevens.size(), 10u);
  // The record says this player finds nearly everything: every known fact is asked too, and the
  // missed ones come again, as often as a game allows.
  EXPECT_EQ(FirstAsks(dealt, 90).size(), ScopeProblems(scope).size());
  EXPECT_EQ(Sevens(dealt, 0, 140), 10 * kMostInAGame);
  ExpectNoRepeatWithin(dealt, kNoRepeatWithin);
}

TEST(Dealing, FactsOftenMissedAreSpreadAmongSureOnesToKeepSuccessUp) {
  // The 7s were missed on every day: the record says a 7 is often missed. Each 7 met for the
  // first time is followed by ships that should be found (the 7s met already, again), so that
  // near the target share of the ships should be found (a little under it: the due 7s still
  // come every few ships), and the 7s take most ships.
  Scheduler s = StartSession({9, 0x3FC, Ops::Multiply}, SevensMissed(true), 7);
  const std::vector<Problem> dealt = DealMany(s, 30);
  EXPECT_NEAR(s.expectedFound / s.dealt, s.target, 0.12);
  EXPECT_GE(Sevens(dealt, 0, 30), 20);
  std::set<Problem> met;
  int lastNew = -10;
  for (int i = 0; i < 30; ++i) {
    if (dealt[static_cast<std::size_t>(i)].second != 7) continue;
    if (met.insert(dealt[static_cast<std::size_t>(i)]).second) {
      EXPECT_GE(i - lastNew, 3) << "a 7 met at " << i << " right after another";
      lastNew = i;
    }
  }
  ExpectNoRepeatWithin(dealt, kNoRepeatWithin);
}

}  // namespace
}  // namespace gq::adaptive
