#pragma once
// Simulated learners practising through the real adaptive scheduler, or through the classic
// game's uniform draw, in eight-minute sessions three times a week.
//
// The learner: each fact has a memory with a stability S (days) and the time it was last met;
// the chance to find it at the first chance is its retrievability R = exp(-days since / S).
// Before it is first met a fact has the learner's prior chance, lower for harder facts. Finding
// it multiplies S by 1 + growth x (massed + 1 - R) (retrieval when it was hard to recall makes
// it last; a fact just seen gains little), more for easy facts than for hard ones; missing it
// cuts S and shows the answer (met now). Every number is in LearnerNumbers.
#include <cstdint>
#include <random>
#include <vector>

#include "adaptive/problem.h"

namespace gq::bench {

struct LearnerNumbers {
  double firstSeconds = 3.5;   // a problem found at the first chance
  double missedSeconds = 8.0;  // a problem not found at once (the head sweeps again)
  double sessionSeconds = 8 * 60;
  std::vector<int> sessionDays = {0, 2, 4};  // Monday, Wednesday, Friday of each week
  double knownAt = 0.9;                      // a fact is known when R is at least this
  double startStability = 1.0;               // days, after a fact is first met
  double growth = 3.0;                       // of S on a find, at R = 0 for an easy fact
  double massed = 0.5;                       // the growth's share left for a fact just seen
  double hardGrowth = 0.45;                  // the hardest fact's share of that growth
  double missKeeps = 0.7;                    // of S on a miss
  double lateShare = 0.5;                    // of misses found late (the others: a wrong shot)
};

// A fact's difficulty 0 (x 0, x 1) .. 1 (7 x 8), as children find them.
double Difficulty(const adaptive::Problem& p);

struct Learner {
  std::vector<adaptive::Problem> facts;
  std::vector<double> difficulty;  // the learner's own, around Difficulty
  std::vector<double> prior;       // the chance to know it before it was ever met
  std::vector<double> stability;   // days; 0 before it was first met
  std::vector<double> lastMet;     // days
};

Learner MakeLearner(const adaptive::Scope& scope, std::mt19937& random);

enum class Draw { Adaptive, Uniform };

struct LearnerResult {
  int sessionsToMastery = -1;   // -1: not within the sessions played
  double retainedAt28Days = 0;  // share of facts known 28 days after mastery
  std::vector<double> success;  // per session: share of problems found at the first chance
  std::vector<int> problems;    // per session: problems dealt
  // Per session: the misses to expect at most, were every fact met so far asked once at its
  // start (the sum of their chances not to be found); a fact met in the session is found again
  // in it almost surely, so this bounds the misses but for new facts.
  std::vector<double> possibleMisses;
  double hardestShare = 0;     // share of problems given to the learner's ten hardest facts
  double hardestShareMet = 0;  // the same, in the sessions after every fact had been met
};

// Plays up to maxSessions sessions (stopping at mastery: every fact known at the start of the
// next session).
LearnerResult Practise(const adaptive::Scope& scope, Draw draw, int maxSessions, uint32_t seed,
                       const LearnerNumbers& n = {});

struct Summary {
  int learners = 0;
  double medianSessions = 0, p90Sessions = 0;  // unmastered learners count as maxSessions + 1
  double mastered = 0;                         // share of learners mastered within the sessions
  double within20 = 0;                         // share mastered within 20 sessions
  double retained = 0;                         // mean share retained at 28 days (mastered only)
  double medianSuccess = 0;                    // over all sessions played
  double successInBand = 0;                    // share of sessions with success in 80..92%
  double hardestShare = 0;                     // mean over learners
  double hardestShareMet = 0;                  // mean over learners
};

Summary Summarise(const std::vector<LearnerResult>& results, int maxSessions);

double Median(std::vector<double> v);

}  // namespace gq::bench
