// SPDX-License-Identifier: GPL-2.0-or-later
#include "bench/real_games/fluent_child.h"

#include <filesystem>
#include <memory>
#include <random>

#include "report/fact_standing.h"

namespace gq::real_games {

// Provides a simulated child that knows every fact, and measures what the practice record makes of
// its games. MeasureFluentChild plays one session a day through PlaySession, all into the same
// history file and with the same Child, so the reading times run on from day to day. Only when
// every day is played does it read the record back and add up the per-fact summaries; the first
// failure ends the measurement.
Child FluentChild(uint32_t seed, double minReadingMs, double maxReadingMs) {
  // The generator is shared, so copies of the Child or of its callback draw from one sequence
  // instead of each repeating it.
  auto random = std::make_shared<std::mt19937>(seed);
  Child child;
  child.onAsk = [random, minReadingMs, maxReadingMs](const Ask& a) {
    std::uniform_real_distribution<double> reading(minReadingMs, maxReadingMs);
    for (int l = 1; l <= 3; ++l) {
      if (a.lanes[l] && FactAnswer(*a.lanes[l]) == a.wanted) return Choice{l, reading(*random)};
    }
    return Choice{};
  };
  return child;
}

Result<FluentResult> MeasureFluentChild(const FluentPlan& plan) {
  SessionPlan session;
  session.program = plan.program;
  session.data = plan.data;
  session.history = plan.folder + "/history.sqlite";
  session.player = "Fluent";
  session.games = plan.gamesADay;
  session.minutes = plan.minutes;
  session.skill = plan.skill;
  session.ops = "multiply";
  Child child = FluentChild(plan.seed);
  for (int day = 0; day < plan.days; ++day) {
    session.startedAt = "2027-01-0" + std::to_string(4 + day) + " 16:00:00";
    // A day's games take consecutive seeds from this base: plan seed 3 on day 1 gives 3100, so
    // three games run with 3100 to 3102, apart from day 0's 3000 to 3002.
    session.seed = plan.seed * 1000 + static_cast<uint32_t>(day) * 100;
    if (plan.keepTraces) {
      session.traceDir = plan.folder + "/day-" + std::to_string(day);
      std::filesystem::create_directories(session.traceDir);
    }
    Result<SessionResult> played = PlaySession(session, child);
    if (!played) return Error{played.error()};
  }
  Result<std::vector<StoredGame>> games = ReadRecord(session.history, session.player);
  if (!games) return Error{games.error()};
  FluentResult r;
  r.games = static_cast<int>(games->size());
  for (const StoredGame& g : *games) {
    r.earlierRuleGames += g.game.chanceRule == ChanceRule::FirstFacing;
  }
  const std::map<Fact, FactSummary> facts = SummariseFacts(*games);
  for (const auto& [fact, s] : facts) {
    r.asks += JudgedAsks(s.total);
    r.atOnce += s.total.firstChance;
    if (JudgedAsks(s.total) >= kJudgedAfter && s.recentGames >= kKnownAcrossGames) {
      ++r.judgedFacts;
      r.knownFacts += StandingOf(s) == Standing::Known;
    }
  }
  r.weakest = static_cast<int>(WeakestFacts(facts).size());
  return r;
}

}  // namespace gq::real_games
