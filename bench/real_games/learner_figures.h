// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The real-game learners' figures, the classic draw against adaptive practice, and the goals
// they are held to.
#include <cstdio>
#include <vector>

#include "bench/real_games/learner_play.h"

namespace gq::real_games {

struct LearnerPair {
  LearnerRun classic, adaptive;
};

struct Figures {
  int learners = 0;
  // Facts known after each session (mean over learners), by draw.
  std::vector<double> knownClassic, knownAdaptive;
  double aheadFromFourth = 0;  // learners with adaptive at or above classic after every session
                               // from the fourth
  double sessionsTo90Classic = 0, sessionsTo90Adaptive = 0;  // medians (not reached: sessions+1)
  double laterClassic = 0, laterAdaptive = 0;      // facts known 28 days after the last session
  double hardestClassic = 0, hardestAdaptive = 0;  // share of the judged asks while learnt
  // Each of the ten hardest counted only in the sessions it is not known at the start, against
  // its uniform share of those sessions' asks (1 %): how many times uniform it gets.
  double hardestEachClassic = 0, hardestEachAdaptive = 0;
  double successAdaptive = 0, successClassic = 0;  // median found at once a session
  double inBand = 0;  // adaptive sessions before 90 facts known with success in 75..90 %
  double belowBand = 0, aboveBand = 0;  // and those outside it
  // The same measured against what the child finds at once of the facts it knows in that
  // session (the scale of the scheduler's target): success / that rate in 0.75..0.90.
  double inBandOfKnown = 0, belowBandOfKnown = 0, aboveBandOfKnown = 0;
  double successOfKnown = 0;  // median of that ratio
  double knownRate = 0;       // median found at once of the facts the child knows
  bool allMet = false;
};

Figures FiguresOf(const std::vector<LearnerPair>& pairs, int sessions);
void PrintFigures(const Figures& f, std::FILE* out);
// Session by session, means over the learners of where each draw's asks went.
void PrintSessions(const std::vector<LearnerPair>& pairs, std::FILE* out);

}  // namespace gq::real_games
