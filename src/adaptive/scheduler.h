#pragma once
// The adaptive scheduler: which problem each new ship carries. At the start of a session it
// sorts the scope's facts by their Leitner boxes into those due or being learnt, those known and
// the probes (never asked anywhere in the record, in the teaching order). Then each ship gets,
// while the session's success (estimated from the record) is at its target or above, a fact that
// may be missed: a probe while few facts entered learning today, else the weakest fact not yet
// asked this session; below the target one that should be found: a known fact or one found
// already, the weakest most often, with a due fact still every few ships. A missed fact comes
// back a few problems later, no fact comes again right after itself, and none more than a few
// times a game unless it was missed in it. The numbers are in adaptive_numbers.h.
#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <vector>

#include "adaptive/leitner.h"
#include "adaptive/problem.h"

namespace gq::adaptive {

struct Scheduler {
  Scope scope;
  std::vector<Problem> problems;  // the scope, in the teaching order
  Boxes boxes;
  int64_t today = 0;
  double target = 0;  // the share of problems to find at once this child can reach

  // The session so far.
  std::vector<Problem> learning;  // due or being learnt (missed probes join it)
  std::vector<Problem> known;
  std::vector<Problem> fresh;  // the probes not dealt yet, in the teaching order
  std::set<Problem> probed;    // the probes dealt this session
  int probesMissed = 0;        // of them, those missed
  int dealt = 0;               // problems dealt this session
  int sinceDue = 0;            // problems since the last due or learning fact asked first
  double expectedFound = 0;    // of them, how many should have been found at the first chance
  std::map<Problem, int> lastDealt;
  std::map<Problem, int> timesDealt;  // this session
  std::map<Problem, int> inGame;      // this game
  std::set<Problem> missedInGame;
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

// The same session over another scope (the range changed in the options menu): what it dealt
// and learnt so far stays.
Scheduler Rescope(const Scheduler& was, const Scope& scope, const std::vector<PlayedGame>& record);

// A new game of the session begins: the counts of a game start again.
void StartGame(Scheduler& s);

// Facts that entered learning today: the probes missed today, in the games of the record and in
// this run. A probe found late starts learning too but is not counted: for a child who reads
// slowly a late find is mostly its reading, not a fact to teach.
int EnteredLearning(const Scheduler& s);

// The problem for the new ship of lane (1..3).
Problem NextProblem(Scheduler& s, int lane);

// The problem was asked and not found at the first try (a wrong shot while it was asked), or
// its ship reached a building: it is learnt again and comes back soon.
void Missed(Scheduler& s, const Problem& p);

}  // namespace gq::adaptive
