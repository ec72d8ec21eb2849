// SPDX-License-Identifier: GPL-2.0-or-later
#include "bench/real_games/memory_model.h"

#include <algorithm>
#include <cmath>

namespace gq::real_games {

// The first matching tier wins, so 2 x 8 is 0.25 and 4 x 4 is 0.5. A division is rated by its
// answer and divisor: 56 % 7 counts as 8 and 7, which gives 1.0, while 4 x 7 gives 0.75.
double FactDifficulty(const Fact& f) {
  const int a = f.operation == FactOperation::Divide ? FactAnswer(f) : f.first, b = f.second;
  auto easy = [](int x) { return x == 0 || x == 1; };
  auto simple = [](int x) { return x == 2 || x == 5 || x == 10; };
  if (easy(a) || easy(b)) return 0.0;
  if (simple(a) || simple(b)) return 0.25;
  if (a == b || a == 9 || b == 9 || a == 3 || b == 3) return 0.5;
  const int late = (a >= 6 ? 1 : 0) + (b >= 6 ? 1 : 0);
  return late == 2 ? 1.0 : 0.75;
}

double PsychTime(PsychClock& c, double realSeconds, bool sessionStarts, const ActrNumbers& n) {
  const double gone = std::max(0.0, realSeconds - c.lastReal);
  c.lastPsych += sessionStarts ? n.betweenSessions * gone : gone;
  c.lastReal = std::max(c.lastReal, realSeconds);
  return c.lastPsych;
}

double Activation(const FactMemory& f, double psych, const ActrNumbers& n) {
  double sum = 0;
  for (std::size_t j = 0; j < f.times.size(); ++j) {
    // The floor of one second keeps a presentation made at this very moment finite: it adds 1 to
    // the sum.
    const double age = std::max(1.0, psych - f.times[j]);
    sum += std::pow(age, -f.decays[j]);
  }
  (void)n;
  // No presentations at all give -1e9, for which RecallChance comes out as 0.
  return sum > 0 ? f.beta + std::log(sum) : -1e9;
}

double RecallChance(double m, const ActrNumbers& n) {
  // With the default numbers, knownAt 0.9 needs an activation of about -0.704 + 0.255 * ln 9 =
  // -0.14.
  return 1.0 / (1.0 + std::exp((n.threshold - m) / n.noise));
}

double LatencySeconds(double m, const ActrNumbers& n) {
  // The floor of -3 limits a weak recall to about 18 s.
  return n.latencyFactor * std::exp(-std::max(m, -3.0));
}

void Present(FactMemory& f, double psych, const ActrNumbers& n) {
  // Measured before the new presentation is added, since its decay depends on the strength it
  // meets.
  const double m = Activation(f, psych, n);
  const double d = n.decayScale * std::exp(std::min(m, 3.0)) + n.decayFloor;
  f.times.push_back(psych);
  // A first presentation has no earlier strength, so it takes the decay of activation 0, 0.394 by
  // default.
  f.decays.push_back(f.times.size() == 1 ? n.decayScale + n.decayFloor : d);
}

Memory MakeMemory(const std::vector<Fact>& facts, double firstSessionReal, std::mt19937& random,
                  const ActrNumbers& n) {
  Memory mem;
  mem.facts = facts;
  std::normal_distribution<double> spread(0.0, n.abilitySpread);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  const double ability = spread(random);
  // The child's weeks before the game: its presentations spaced in psychological time as the
  // sessions will be.
  const double week = 7 * 86400.0 * n.betweenSessions;
  mem.clock.lastReal = firstSessionReal;
  // One second past the prior weeks, so the presentations below all lie before the clock.
  mem.clock.lastPsych = n.priorWeeks * week + 1;
  for (const Fact& f : facts) {
    FactMemory m;
    const double ease = 1.0 - FactDifficulty(f);
    m.beta = n.betaBase + ability + n.betaEase * (ease - 0.5) + spread(random) / 2;
    const double expected = n.priorLeast + (n.priorMost - n.priorLeast) * ease * ease;
    // By default ease 1 gives 3 to 8 presentations, ease 0.5 gives 0 to 2, and ease 0.25 or less
    // none.
    const int count = static_cast<int>(expected * (0.5 + unit(random)));
    for (int k = 0; k < count; ++k) {
      // One presentation falls in each of count equal slots, so they come in time order, as
      // Present needs.
      Present(m, (k + unit(random)) * n.priorWeeks * week / std::max(1, count), n);
    }
    mem.memory.push_back(m);
  }
  return mem;
}

int KnownFacts(const Memory& m, double psych, const ActrNumbers& n) {
  int known = 0;
  for (const FactMemory& f : m.memory) {
    known += RecallChance(Activation(f, psych, n), n) >= n.knownAt ? 1 : 0;
  }
  return known;
}

}  // namespace gq::real_games
