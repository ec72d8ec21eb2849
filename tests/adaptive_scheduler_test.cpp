// The adaptive scheduler: Leitner boxes from a record, the teaching order, the wave's mix, new
// facts a few a session, missed facts brought back, no fact right after itself.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

#include "adaptive/adaptive_numbers.h"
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
  int next;
};

class NextBoxTest : public ::testing::TestWithParam<BoxCase> {};

TEST_P(NextBoxTest, MovesAsTheSessionWent) {
  const BoxCase c = GetParam();
  EXPECT_EQ(NextBox(c.box, c.session), c.next);
}

INSTANTIATE_TEST_SUITE_P(Leitner, NextBoxTest,
                         ::testing::Values(BoxCase{"NewFoundAtOnce", 0, {1, 1, 1, 0}, 1},
                                           BoxCase{"NewFoundLate", 0, {1, 1, 0, 0}, 1},
                                           BoxCase{"UpOne", 2, {2, 2, 2, 0}, 3},
                                           BoxCase{"TopStays", 5, {1, 1, 1, 0}, 5},
                                           BoxCase{"LateUnchanged", 3, {2, 2, 1, 0}, 3},
                                           BoxCase{"NotFoundBackToOne", 4, {2, 1, 1, 0}, 1},
                                           BoxCase{"ConfusedBackToOne", 4, {1, 1, 0, 1}, 1},
                                           BoxCase{"NotAskedUnchanged", 3, {0, 0, 0, 0}, 3}),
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
  // Two games on day 10 are one session: box 1, not 2.
  std::vector<PlayedGame> games = FoundOnDays(p, {10, 10});
  Boxes b = BoxesFromHistory(games, 11);
  EXPECT_EQ(b.facts[p].box, 1);
  EXPECT_EQ(b.session, 1);
  EXPECT_TRUE(IsDue(b.facts[p], b.session, 11));  // box 1: every session

  // Days 10, 12, 13 (in any order): box 3, asked in session 2; box 3 waits four sessions.
  games = FoundOnDays(p, {13, 10, 12});
  b = BoxesFromHistory(games, 20);
  EXPECT_EQ(b.facts[p].box, 3);
  EXPECT_EQ(b.facts[p].lastSession, 2);
  EXPECT_FALSE(IsDue(b.facts[p], 5, 20));
  EXPECT_TRUE(IsDue(b.facts[p], 6, 20));

  // The top box comes back after a month, however many sessions.
  games = FoundOnDays(p, {1, 2, 3, 4, 5});
  b = BoxesFromHistory(games, 6);
  ASSERT_EQ(b.facts[p].box, kTopBox);
  EXPECT_FALSE(IsDue(b.facts[p], 100, 5 + kTopBoxDays - 1));
  EXPECT_TRUE(IsDue(b.facts[p], 6, 5 + kTopBoxDays));

  // Today's games already in the record count as today's session and its new facts.
  b = BoxesFromHistory(FoundOnDays(p, {30}), 30);
  EXPECT_EQ(b.session, 0);
  EXPECT_EQ(b.newToday, 1);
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

TEST(Dealing, ANewPlayerStartsWithTheFirstTablesAndAtMostFourNewFacts) {
  Scheduler s = StartSession({9, 0, Ops::Both}, {}, 100);
  const std::vector<Problem> dealt = DealMany(s, 200);
  std::set<Problem> later;
  for (const Problem& p : dealt) {
    if (!IsOpeningProblem(p)) later.insert(p);
  }
  // The new ones are the first of the teaching order after the opening: the 9s (3 x 9, not
  // 2 x 9, which the 2s teach).
  EXPECT_EQ(later, (std::set<Problem>{Mul(3, 9), Mul(4, 9), Mul(6, 9), Mul(7, 9)}));
  EXPECT_TRUE(IsOpeningProblem(dealt.front()));
  ExpectNoRepeatWithin(dealt, kNoRepeatWithin);
  // No two ships on the field with the same answer while the pools allow it.
  EXPECT_NE(Answer(dealt[0]), Answer(dealt[1]));
  EXPECT_NE(Answer(dealt[1]), Answer(dealt[2]));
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
  const Scope scope{9, 0x3FE, Ops::Multiply};  // the 1s are new to this record
  Scheduler s = StartSession(scope, SevensMissed(false), 7);
  const std::vector<Problem> dealt = DealMany(s, 140);
  // The ten 7s missed yesterday are due: they come before any known fact.
  EXPECT_EQ(Sevens(dealt, 0, 10), 10);
  // The record says this player finds nearly everything: the known facts are checked next, each
  // once, and then the missed ones come again and again.
  EXPECT_EQ(FirstAsks(dealt, 90).size(), 90u);
  EXPECT_GE(Sevens(dealt, 90, 140), 30);
  // The 1s open the teaching order for a beginner: a player with a record meets them among the
  // known ones; no fact outside the opening is new.
  for (const Problem& p : dealt) EXPECT_TRUE(p.second != 1 || IsOpeningProblem(p));
  ExpectNoRepeatWithin(dealt, kNoRepeatWithin);
}

TEST(Dealing, FactsOftenMissedAreSpreadAmongSureOnesToKeepSuccessUp) {
  // The 7s were missed on every day: the record says a 7 is often missed. Each 7 met for the
  // first time is followed by ships that should be found (the 7s met already, again), so that
  // about kSuccessTarget of the ships should be found, and the 7s take most ships.
  Scheduler s = StartSession({9, 0x3FC, Ops::Multiply}, SevensMissed(true), 7);
  const std::vector<Problem> dealt = DealMany(s, 30);
  EXPECT_NEAR(s.expectedFound / s.dealt, kSuccessTarget, 0.03);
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

TEST(Dealing, NewFactsFollowTheTeachingOrderAndADivisionItsProduct) {
  // Everything of the first tables known: the new facts are the 9s, products first.
  std::vector<PlayedGame> games(1);
  games[0].day = 1;
  const Scope scope{9, 0, Ops::Both};
  for (const Problem& p : ScopeProblems(scope)) {
    if (IsOpeningProblem(p)) games[0].facts[p] = {1, 1, 1, 0};
  }
  auto newIn = [](const std::vector<Problem>& dealt, const std::vector<Problem>& before) {
    std::vector<Problem> fresh;
    for (const Problem& p : dealt) {
      if (!IsOpeningProblem(p) && std::find(before.begin(), before.end(), p) == before.end() &&
          std::find(fresh.begin(), fresh.end(), p) == fresh.end()) {
        fresh.push_back(p);
      }
    }
    return fresh;
  };
  Scheduler s = StartSession(scope, games, 2);
  const std::vector<Problem> fresh = newIn(DealMany(s, 200), {});
  EXPECT_EQ(fresh, (std::vector<Problem>{Mul(3, 9), Mul(4, 9), Mul(6, 9), Mul(7, 9)}));
  EXPECT_EQ(s.newDealt, kNewPerSession);

  // A new session the next day takes the next four, a division once its product was met.
  games.push_back({3, {}});
  for (const Problem& p : fresh) games.back().facts[p] = {1, 1, 1, 0};
  Scheduler next = StartSession(scope, games, 4);
  EXPECT_EQ(newIn(DealMany(next, 200), fresh),
            (std::vector<Problem>{Mul(8, 9), Mul(9, 9), Div(3, 9), Div(4, 9)}));

  // With the products of the 9s met, their divisions are next.
  std::vector<Problem> products;
  for (int a = 0; a <= 9; ++a) {
    products.push_back(Mul(a, 9));
    games.back().facts[Mul(a, 9)] = {1, 1, 1, 0};
  }
  Scheduler divide = StartSession({9, 1 << 9, Ops::Both}, games, 4);
  EXPECT_EQ(newIn(DealMany(divide, 200), products),
            (std::vector<Problem>{Div(3, 9), Div(4, 9), Div(6, 9), Div(7, 9)}));
}

}  // namespace
}  // namespace gq::adaptive
