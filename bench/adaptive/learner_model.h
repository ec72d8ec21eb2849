#pragma once
// Simulated learners practising through the real adaptive scheduler, or through the classic
// game's uniform draw, in eight-minute sessions three times a week.
//
// The learner: each fact has a long-term memory with a stability S (days) and the time it was
// last met; its retrievability is exp(-days since / S). What the child knew before the game (from
// school) is a route to the answer of its own, the prior chance, lower for harder facts, which
// practice neither fades nor takes away: at the first meeting of a fact in a session the chance
// to find it is 1 - (1 - prior)(1 - retrievability). Within a session the meeting tells what the
// child has today: a fact found at its first meeting is found again bar a slip; one missed is
// found only from the answer just shown or found, a trace that fades over minutes. Finding a
// fact at its first meeting in a session multiplies S by 1 + growth x (spacedFloor + 1 - chance)
// (a retrieval after days makes the fact last, the more so when it was hard), more for easy facts
// than for hard ones; a find within the session adds only a small share of that (massed
// repeats add little); a miss at the first meeting cuts S. Every number is in LearnerNumbers.
//
// The game's first chance: the three ships are read one by one (each learner takes its own time
// a ship, 0.3 to 1.0 s) until the asked one, the answer comes to mind, and the shot must go while
// the head faces that ship: a fact recalled counts as found at once only when the child is ready
// by the end of the first chance the record allows (the first facing of its lane that ends at
// least 2.5 s after the ask, the head sweeping lanes 1 2 3 2 at skill 7). A slow reader misses
// first chances of facts it knows; the scheduler learns from that signal, the memory from the
// retrieval.
#include <cstdint>
#include <random>
#include <vector>

#include "adaptive/problem.h"

namespace gq::bench {

struct LearnerNumbers {
  double firstSeconds = 3.5;   // a ship shot at the first chance: the game's pace for a known fact
  double missedSeconds = 8.0;  // a problem not found at once: the head sweeps the lanes again
  double sessionSeconds = 8 * 60;            // the eight-minute session the practice aims at
  double gameSeconds = 4 * 60;               // in two games of four minutes
  std::vector<int> sessionDays = {0, 2, 4};  // Monday, Wednesday, Friday: three times a week
  double knownAt = 0.9;         // a fact is known when found at least nine times in ten
  double startStability = 1.0;  // days: one meeting with the answer is half gone in under a day
  double growth = 3.0;  // S x (1 + 3 x ...) for an easy fact: spaced retrievals multiply S 2-4x
  double spacedFloor = 0.5;   // even an easy retrieval after days adds: gains at R = 0.9 are ~2x
  double hardGrowth = 0.45;   // the hardest fact's share of that growth: 7 x 8 is slow to stick
  double massedShare = 0.1;   // of a find's growth, within minutes of the last meeting: little
  double slip = 0.04;         // a fact found today missed again: a few % of known facts under time
  double shortMinutes = 3.0;  // the answer just seen fades from working memory within minutes
  double missKeeps = 0.7;     // of S on a miss at the first meeting: relearning beats learning
  double relearnGrowth = 0.25;  // each lapse relearnt leaves a longer least S: relearning speeds up
  double lateShare = 0.5;       // of misses found late (the others: a wrong shot)
  // The first chance, as the game and its record give it.
  double facingSeconds = 0.36;  // skill 7: 45 passes of 8 ms facing each lane in turn
  double chanceFrom = 2.5;      // a facing is a chance once it ends this long after the ask
  double readFastest = 0.3, readSlowest = 1.0;  // seconds a ship, by learner
  double recallSeconds = 0.7;  // the answer coming to mind, once the asked ship is read
  double shotSeconds = 1.5;    // waiting for the head and the shot, for a find at once
  bool timed = true;           // false: found at once is recall alone (the bench before)
};

// A fact's difficulty 0 (x 0, x 1) .. 1 (7 x 8), as children find them.
double Difficulty(const adaptive::Problem& p);

struct Learner {
  std::vector<adaptive::Problem> facts;
  std::vector<double> difficulty;  // the learner's own, around Difficulty
  std::vector<double> prior;       // the chance to know it from outside the game
  std::vector<double> stability;   // days; 0 before it was first met
  std::vector<double> lastMet;     // days
  std::vector<int> session;        // the session it was last met in; -1 before
  std::vector<bool> foundToday;    // found at its first meeting of that session
  std::vector<double> relearnt;    // days: the least S its next lapse leaves
  double readSeconds = 0.5;        // a ship
};

// Seconds from the ask to the end of the first chance of the ship in lane (1..3), the head
// being phase seconds into its sweep when the answer is asked.
double FirstChanceEnd(int lane, double phase, const LearnerNumbers& n = {});

Learner MakeLearner(const adaptive::Scope& scope, std::mt19937& random,
                    const LearnerNumbers& n = {});

// The chance to find fact i at its first meeting of a session, on day now: from what the child
// knew before the game, or from the memory practice built.
double Recall(const Learner& l, std::size_t i, double now);

// The chance to find fact i at the first chance on day now, in session (counted from 0).
double Chance(const Learner& l, std::size_t i, double now, int session,
              const LearnerNumbers& n = {});

// The learner meets fact i on day now in session, found at the first chance or not (then the
// answer is shown): its memory changes.
void Meet(Learner& l, std::size_t i, double now, int session, bool found,
          const LearnerNumbers& n = {});

enum class Draw { Adaptive, Uniform };

struct LearnerResult {
  int sessionsToMastery = -1;   // -1: not within the sessions played
  double retainedAt28Days = 0;  // share of facts known 28 days after mastery
  std::vector<double> success;  // per session: share of problems found at the first chance
  std::vector<int> problems;    // per session: problems dealt
  // Per session: the misses to expect, were every fact met so far asked once at its start (the
  // sum of their chances not to be found): the misses practice can find in what the child
  // brings to the session, beside those of new facts, slips and facts missed in it.
  std::vector<double> possibleMisses;
  double hardestShare = 0;     // share of problems given to the learner's ten hardest facts
  double hardestShareMet = 0;  // the same, in the sessions after every fact had been met
  double readSeconds = 0;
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
  double successInBand = 0;                    // share of sessions with success in 75..90%
  double hardestShare = 0;                     // mean over learners
  double hardestShareMet = 0;                  // mean over learners
};

Summary Summarise(const std::vector<LearnerResult>& results, int maxSessions);

double Median(std::vector<double> v);

}  // namespace gq::bench
