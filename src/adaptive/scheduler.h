#pragma once
// The adaptive scheduler: which problem each new ship carries. At the start of a session it
// sorts the scope's facts by their Leitner boxes into those due or being learnt, those known and
// those new. Then each ship gets, while the session's success (estimated from the record) is at
// its target or above, a fact that may be missed: a new one, else the weakest fact not yet asked
// this session; and below the target one that should be found: the weakest facts again, or known
// ones. A missed fact comes back a few problems later, and no fact comes again right after
// itself. The numbers are in adaptive_numbers.h.
#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include "adaptive/leitner.h"
#include "adaptive/problem.h"

namespace gq::adaptive {

struct Scheduler {
  Scope scope;
  std::vector<Problem> problems;  // the scope, in the teaching order
  Boxes boxes;
  int64_t today = 0;

  // The session so far.
  std::vector<Problem> learning;  // due or being learnt (missed and new facts join it)
  std::vector<Problem> known;
  std::vector<Problem> fresh;  // never asked, in the teaching order
  int newDealt = 0;            // new facts brought in this session, with those of the record
  int newHere = 0;             // new facts brought in by this scheduler
  int dealt = 0;               // problems dealt this session
  double expectedFound = 0;    // of them, how many should have been found at the first chance
  std::map<Problem, int> lastDealt;
  std::map<Problem, int> timesDealt;  // this session
  struct Comeback {
    Problem problem;
    int at = 0;  // dealt again once this many problems were dealt
  };
  std::vector<Comeback> comebacks;
  std::array<std::optional<Problem>, 4> field;  // the problem on each lane 1..3
};

// A session on day today (days since 1970) for the scope, from the player's record (empty for
// a new player).
Scheduler StartSession(const Scope& scope, const std::vector<PlayedGame>& record, int64_t today);

// The problem for the new ship of lane (1..3).
Problem NextProblem(Scheduler& s, int lane);

// The problem was asked and not found at the first try (a wrong shot while it was asked), or
// its ship reached a building: it is learnt again and comes back soon.
void Missed(Scheduler& s, const Problem& p);

}  // namespace gq::adaptive
