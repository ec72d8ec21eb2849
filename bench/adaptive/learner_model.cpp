/*
 * Plays a simulated learner through practice sessions and boils many such runs down to summary
 * figures. Practise builds the learner, then for each problem takes the odds from Chance, draws
 * the outcome and hands it to Meet, which updates the memory that later calls of Chance read. The
 * learner's state lies in parallel vectors, where one index means one fact throughout. Separate
 * random streams serve the learner, the outcomes and the uniform draw, so a change in the order of
 * draws within a stream changes the results for a given seed.
 */
#include "bench/adaptive/learner_model.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "adaptive/scheduler.h"

namespace gq::bench {

using adaptive::Problem;

// The first matching rule wins, so 5 x 5 scores 0.25 and not the 0.5 of a square. A division is
// judged by its answer and second number: 8 and 7 give 0.1 + 0.9 = 1.0, while 7 x 8 gives 0.9 and
// 4 x 7 gives 0.7.
double Difficulty(const Problem& p) {
  const int b = p.second;
  const int a = p.divide ? adaptive::Answer(p) : p.first;
  auto easy = [](int n) { return n == 0 || n == 1; };
  auto simple = [](int n) { return n == 2 || n == 5; };
  if (easy(a) || easy(b)) return 0.0;
  if (simple(a) || simple(b)) return 0.25;
  if (a == b || a == 9 || b == 9 || a == 3 || b == 3) return 0.5;
  const int hard = (a >= 6 ? 1 : 0) + (b >= 6 ? 1 : 0);  // 6, 7, 8 (and 4 x 7 and the like)
  return (p.divide ? 0.1 : 0.0) + (hard == 2 ? 0.9 : 0.7);
}

Learner MakeLearner(const adaptive::Scope& scope, std::mt19937& random, const LearnerNumbers& n) {
  Learner l;
  l.facts = adaptive::ScopeProblems(scope);
  std::normal_distribution<double> spread(0.0, 0.12);
  for (const Problem& p : l.facts) {
    // The clamp keeps d within 0..1, the range over which Meet scales growth; d = 0.9 gives a
    // prior of 0.98 - 0.855 = 0.125.
    const double d = std::clamp(Difficulty(p) + spread(random), 0.0, 1.0);
    l.difficulty.push_back(d);
    // Most children come knowing x 0 and x 1, about half the squares, few of 7 x 8.
    l.prior.push_back(std::clamp(0.98 - 0.95 * d, 0.02, 0.98));
    // Zero marks a fact not yet met; Recall tests for it before dividing by the stability.
    l.stability.push_back(0);
    l.lastMet.push_back(0);
    l.session.push_back(-1);
    l.foundToday.push_back(false);
    l.relearnt.push_back(n.startStability);
  }
  // Drawn after the facts, so another reading range leaves their difficulties unchanged for the
  // same seed.
  l.readSeconds = std::uniform_real_distribution<double>(n.readFastest, n.readSlowest)(random);
  return l;
}

// Walks the facings in time order until one of the lane ends late enough. With the default
// numbers, lane 1 at phase 0 has facings ending at 0.36, 1.80 and 3.24 s, so the result is 3.24.
// Nothing else ends the loop: lane must be 1..3 and facingSeconds above 0.
double FirstChanceEnd(int lane, double phase, const LearnerNumbers& n) {
  constexpr int kSweep[4] = {1, 2, 3, 2};
  const double cycle = 4 * n.facingSeconds;
  for (int round = 0;; ++round) {
    for (int k = 0; k < 4; ++k) {
      const double end = round * cycle + (k + 1) * n.facingSeconds - phase;
      if (kSweep[k] == lane && end >= n.chanceFrom) return end;
    }
  }
}

// Fails only when both routes fail: prior 0.5 and memory 0.5 give 1 - 0.5 x 0.5 = 0.75. An unmet
// fact has memory 0 and gives its prior alone.
double Recall(const Learner& l, std::size_t i, double now) {
  const double memory = l.stability[i] > 0 ? std::exp(-(now - l.lastMet[i]) / l.stability[i]) : 0;
  return 1.0 - (1.0 - l.prior[i]) * (1.0 - memory);
}

double Chance(const Learner& l, std::size_t i, double now, int session, const LearnerNumbers& n) {
  if (l.session[i] != session) return Recall(l, i, now);
  if (l.foundToday[i]) return 1.0 - n.slip;
  // Meet renews lastMet at every meeting, so the trace restarts each time; three minutes later the
  // default chance is 0.96 x exp(-1), about 0.35.
  const double minutes = (now - l.lastMet[i]) * 24 * 60;
  return (1.0 - n.slip) * std::exp(-minutes / n.shortMinutes);
}

void Meet(Learner& l, std::size_t i, double now, int session, bool found, const LearnerNumbers& n) {
  const bool first = l.session[i] != session;
  // Must be taken before the fields below change, since Chance reads the session, the time and the
  // stability of the previous meeting.
  const double likely = Chance(l, i, now, session, n);
  const double growth = n.growth * (1.0 - (1.0 - n.hardGrowth) * l.difficulty[i]);
  if (found) {
    const double gain = first ? n.spacedFloor + 1.0 - likely : n.massedShare * (1.0 - likely);
    // The max lifts an unmet fact off 0, where multiplying would leave it. An easy fact
    // (difficulty 0) first found at a chance of 0.9 gains 0.6 and grows by 1 + 3 x 0.6 = 2.8.
    l.stability[i] = std::max(l.stability[i], n.startStability) * (1.0 + growth * gain);
  } else if (first) {
    // A lapse cuts the memory; the answer shown then leaves one of at least the least stability
    // relearning has reached. Misses again within the session tell nothing new.
    l.stability[i] = std::max(l.relearnt[i], l.stability[i] * n.missKeeps);
    // Raised after use, so it counts from the next lapse: 1 day, then 1.25, then 1.56.
    l.relearnt[i] *= 1.0 + n.relearnGrowth;
  }
  if (first) l.foundToday[i] = found;
  l.session[i] = session;
  l.lastMet[i] = now;
}

namespace {

bool AllKnown(const Learner& l, double at, double knownAt) {
  for (std::size_t i = 0; i < l.facts.size(); ++i) {
    if (Recall(l, i, at) < knownAt) return false;
  }
  return true;
}

// Session 4 with days 0, 2, 4 falls in week 1 on its second day: 7 + 2 = 9. sessionDays must not
// be empty.
double SessionDay(const LearnerNumbers& n, int session) {
  const int perWeek = static_cast<int>(n.sessionDays.size());
  return 7.0 * (session / perWeek) + n.sessionDays[static_cast<std::size_t>(session % perWeek)];
}

}  // namespace

LearnerResult Practise(const adaptive::Scope& scope, Draw draw, int maxSessions, uint32_t seed,
                       const LearnerNumbers& n) {
  std::mt19937 random(seed);
  Learner l = MakeLearner(scope, random, n);
  // The learner's own draws come from a stream of their own, so that the adaptive and the
  // uniform run of one learner meet the same learner.
  std::mt19937 chance(seed * 2654435761u + 1);
  std::mt19937 uniform(seed + 7);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  std::vector<std::size_t> byDifficulty(l.facts.size());
  std::iota(byDifficulty.begin(), byDifficulty.end(), 0);
  std::stable_sort(byDifficulty.begin(), byDifficulty.end(),
                   [&](std::size_t x, std::size_t y) { return l.prior[x] < l.prior[y]; });
  std::vector<bool> hardest(l.facts.size(), false);
  for (std::size_t k = 0; k < std::min<std::size_t>(10, byDifficulty.size()); ++k) {
    hardest[byDifficulty[k]] = true;
  }
  // p must equal one of l.facts, because the position found indexes all the learner's vectors.
  auto index = [&](const Problem& p) {
    return static_cast<std::size_t>(std::find(l.facts.begin(), l.facts.end(), p) - l.facts.begin());
  };

  LearnerResult r;
  std::vector<adaptive::PlayedGame> record;
  int problems = 0, toHardest = 0, problemsMet = 0, toHardestMet = 0;
  std::vector<bool> met(l.facts.size(), false);
  bool allMet = false;
  for (int session = 0; session < maxSessions; ++session) {
    const double day = SessionDay(n, session);
    std::optional<adaptive::Scheduler> s;
    // The scheduler is built anew from the games of earlier sessions; within a session it learns
    // of misses through Missed.
    if (draw == Draw::Adaptive)
      s = adaptive::StartSession(scope, record, static_cast<int64_t>(day));
    adaptive::PlayedGame game;
    game.day = static_cast<int64_t>(day);
    double possible = 0;
    for (std::size_t i = 0; i < l.facts.size(); ++i) {
      if (l.stability[i] > 0) possible += 1.0 - Recall(l, i, day + 0.4);
    }
    r.possibleMisses.push_back(possible);
    double seconds = 0;
    int found = 0, dealt = 0;
    double gameEnds = n.gameSeconds;
    while (seconds < n.sessionSeconds) {
      const double now = day + 0.4 + seconds / 86400.0;
      if (seconds >= gameEnds) {
        gameEnds += n.gameSeconds;
        if (s) adaptive::StartGame(*s);
      }
      Problem p;
      if (s) {
        p = adaptive::NextProblem(*s, dealt % 3 + 1);
      } else {
        p = l.facts[std::uniform_int_distribution<std::size_t>(0, l.facts.size() - 1)(uniform)];
      }
      const std::size_t i = index(p);
      const bool recalled = unit(chance) < Chance(l, i, now, session, n);
      // The ships read in turn until the asked one, then the answer; ready by the end of the
      // first chance or not.
      const int lane = dealt % 3 + 1;
      // One to three ships are read. At 0.5 s a ship three take 2.2 s with recall, before any
      // chance can end; at 1.0 s they take 3.7 s and can come too late.
      const double ready =
          (1 + std::uniform_int_distribution<int>(0, 2)(chance)) * l.readSeconds + n.recallSeconds;
      const double phase = unit(chance) * 4 * n.facingSeconds;
      const bool atOnce = recalled && (!n.timed || ready <= FirstChanceEnd(lane, phase, n));
      adaptive::Outcome& o = game.facts[p];
      ++o.asked;
      ++o.found;  // found at last: late, or after the answer was shown
      if (atOnce) {
        ++o.firstChance;
        ++found;
        seconds += n.timed ? ready + n.shotSeconds : n.firstSeconds;
      } else if (recalled) {
        seconds +=
            ready + n.shotSeconds + 4 * n.facingSeconds;  // the next facing, or the one after
      } else {
        // Only a fact not recalled can count as confused; one recalled too late merely lacks its
        // first chance in the record.
        if (unit(chance) >= n.lateShare) {
          ++o.confused;
          if (s) adaptive::Missed(*s, p);
        }
        seconds += n.missedSeconds;
      }
      // Takes recalled, not atOnce, so slow reading does not weaken the memory.
      Meet(l, i, now, session, recalled, n);
      met[i] = true;
      ++dealt;
      ++problems;
      toHardest += hardest[i] ? 1 : 0;
      if (allMet) {
        ++problemsMet;
        toHardestMet += hardest[i] ? 1 : 0;
      }
    }
    // Updated after the session, so the session that meets the last new fact stays out of the met
    // figures.
    allMet = std::all_of(met.begin(), met.end(), [](bool m) { return m; });
    record.push_back(std::move(game));
    r.success.push_back(dealt > 0 ? static_cast<double>(found) / dealt : 0);
    r.problems.push_back(dealt);
    const double next = SessionDay(n, session + 1);

    // Judged across the coming gap: after a Friday on day 4 the facts must still hold on day 7.
    if (AllKnown(l, next, n.knownAt)) {
      r.sessionsToMastery = session + 1;
      int kept = 0;
      const double later = day + 0.5 + 28;
      for (std::size_t i = 0; i < l.facts.size(); ++i) kept += Recall(l, i, later) >= n.knownAt;
      r.retainedAt28Days = static_cast<double>(kept) / static_cast<double>(l.facts.size());
      break;
    }
  }
  r.readSeconds = l.readSeconds;
  r.hardestShare = problems > 0 ? static_cast<double>(toHardest) / problems : 0;
  r.hardestShareMet = problemsMet > 0 ? static_cast<double>(toHardestMet) / problemsMet : 0;
  return r;
}

namespace {

// Interpolates between neighbours: for 10, 20, 30, 40 and q = 0.9 the position is 2.7 and the
// result 37. Takes a copy because it sorts.
double Quantile(std::vector<double> v, double q) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const double at = q * static_cast<double>(v.size() - 1);
  const std::size_t lo = static_cast<std::size_t>(at);
  const std::size_t hi = std::min(lo + 1, v.size() - 1);
  return v[lo] + (v[hi] - v[lo]) * (at - static_cast<double>(lo));
}

}  // namespace

double Median(std::vector<double> v) {
  return Quantile(std::move(v), 0.5);
}

Summary Summarise(const std::vector<LearnerResult>& results, int maxSessions) {
  Summary s;
  s.learners = static_cast<int>(results.size());
  std::vector<double> sessions, success;
  int mastered = 0, within20 = 0, inBand = 0;
  double retained = 0, hardest = 0;
  for (const LearnerResult& r : results) {
    sessions.push_back(r.sessionsToMastery < 0 ? maxSessions + 1 : r.sessionsToMastery);
    if (r.sessionsToMastery >= 0) {
      ++mastered;
      retained += r.retainedAt28Days;
      within20 += r.sessionsToMastery <= 20 ? 1 : 0;
    }
    for (double x : r.success) {
      // Sessions of all learners are pooled, so a learner who plays longer weighs more here.
      success.push_back(x);
      inBand += x >= 0.75 && x <= 0.90 ? 1 : 0;
    }
    hardest += r.hardestShare;
    s.hardestShareMet += r.hardestShareMet;
  }
  if (!results.empty()) s.hardestShareMet /= static_cast<double>(results.size());
  s.medianSessions = Quantile(sessions, 0.5);
  s.p90Sessions = Quantile(sessions, 0.9);
  s.mastered = results.empty() ? 0 : static_cast<double>(mastered) / results.size();
  s.within20 = results.empty() ? 0 : static_cast<double>(within20) / results.size();
  s.retained = mastered > 0 ? retained / mastered : 0;
  s.medianSuccess = Quantile(success, 0.5);
  s.successInBand = success.empty() ? 0 : static_cast<double>(inBand) / success.size();
  s.hardestShare = results.empty() ? 0 : hardest / results.size();
  return s;
}

}  // namespace gq::bench
