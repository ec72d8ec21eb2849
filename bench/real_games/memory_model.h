// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The memory of the real-game learners, unlike the model bench's: ACT-R's activation of a fact
// with the decay of each presentation set by the activation when it came (Pavlik and Anderson's
// spacing model). A fact's activation at time t is
//   m(t) = beta + ln( sum_j (t - t_j)^(-d_j) ),  d_j = decayScale * e^(m(t_j)) + decayFloor,
// so a presentation made while the fact is still strong (massed) decays fast, one made after a
// gap (spaced) lasts. It is recalled with the chance 1 / (1 + e^((threshold - m) / noise)), and
// the answer comes after latencyFactor * e^(-m) seconds. Time between sessions counts only
// betweenSessions of its length (what the child does meanwhile interferes less than practice).
// What a child knew before the game is a few presentations in the weeks before the first
// session, more of them for the easier facts. Every number is in ActrNumbers.
#include <cstdint>
#include <random>
#include <vector>

#include "record/game_record.h"

namespace gq::real_games {

struct ActrNumbers {
  double decayScale = 0.217;       // c: the fitted value of the spacing model
  double decayFloor = 0.177;       // a: the least decay of a presentation
  double threshold = -0.704;       // tau: the activation recalled half the time
  double noise = 0.255;            // s: the spread of activation from one retrieval to the next
  double latencyFactor = 0.9;      // F, seconds: a strong fact comes in well under a second
  double betweenSessions = 0.025;  // h: a day away weighs like 36 minutes of practice
  double knownAt = 0.9;            // a fact is known when recalled at least nine times in ten
  // What a child brings and how fast practice sticks: set so that, with the classic draw, a
  // child starts knowing about 60 of the 100 facts, about 80 after four sessions and 86 after
  // seven, the curve the classic game gave the first real-game learners.
  int priorMost = 6;            // presentations before the game of the easiest facts (x 0, x 1) ...
  int priorLeast = 0;           // ... and of the hardest (7 x 8)
  double priorWeeks = 6;        // spread over this many weeks before the first session
  double abilitySpread = 0.25;  // a child's base level, around the fact's own
  double betaBase = 1.5;        // the base level of a fact of middle ease
  double betaEase = 2.0;        // from the hardest fact's to the easiest's
};

// The fact's difficulty 0 (x 0, x 1) .. 1 (7 x 8), as children find them.
double FactDifficulty(const Fact& f);

struct FactMemory {
  double beta = 0;
  std::vector<double> times;   // psychological seconds of each presentation
  std::vector<double> decays;  // and its decay
};

// A learner's clock: real seconds count whole within a session, betweenSessions of them from
// the last moment of one session to the start of the next.
struct PsychClock {
  double lastReal = 0, lastPsych = 0;
};
// The psychological time at realSeconds (never earlier than the last asked), the first moment
// of a session when sessionStarts.
double PsychTime(PsychClock& c, double realSeconds, bool sessionStarts, const ActrNumbers& n);

struct Memory {
  std::vector<Fact> facts;
  std::vector<FactMemory> memory;
  PsychClock clock;
};

// The 100 (or fewer) facts of multiply in range, with what this child knew before the game
// (presentations before firstSessionReal), drawn from random.
Memory MakeMemory(const std::vector<Fact>& facts, double firstSessionReal, std::mt19937& random,
                  const ActrNumbers& n = {});

double Activation(const FactMemory& f, double psych, const ActrNumbers& n);
double RecallChance(double activation, const ActrNumbers& n);
double LatencySeconds(double activation, const ActrNumbers& n);
void Present(FactMemory& f, double psych, const ActrNumbers& n);

// Facts known (RecallChance at least knownAt) at psychological time psych.
int KnownFacts(const Memory& m, double psych, const ActrNumbers& n);

}  // namespace gq::real_games
