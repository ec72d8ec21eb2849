// SPDX-License-Identifier: GPL-2.0-or-later
#include "bench/real_games/learner_figures.h"

#include <algorithm>

namespace gq::real_games {
namespace {

// Facts known after session k (1-based): before the next session, or after the last.
int KnownAfter(const LearnerRun& r, std::size_t k) {
  // The vector counts from 0 and k from 1, so sessions[k] is the session after the k-th: of 10
  // sessions, k = 9 reads the last one's knownBefore and k = 10 the run's knownAfter.
  return k < r.sessions.size() ? r.sessions[k].knownBefore : r.knownAfter;
}

// Gives the first k at which the count reaches `facts`, even if it falls again later; 0 means
// before any session. Counts of 70, 88 and 91 for k = 0, 1, 2 give 2 for 90 facts. A run of two
// sessions that never gets there gives 3, so that it sorts behind those that did.
int SessionsTo(const LearnerRun& r, int facts) {
  for (std::size_t k = 0; k <= r.sessions.size(); ++k) {
    if ((k == 0 ? (r.sessions.empty() ? r.knownAfter : r.sessions[0].knownBefore)
                : KnownAfter(r, k)) >= facts) {
      return static_cast<int>(k);
    }
  }
  return static_cast<int>(r.sessions.size()) + 1;
}

// Takes a copy, so sorting leaves the caller's order alone. An even count gives the mean of the
// middle two: 1, 2, 3, 10 gives 2.5. An empty list gives 0.
double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const std::size_t m = v.size() / 2;
  return v.size() % 2 ? v[m] : (v[m - 1] + v[m]) / 2;
}

// Pools the asks of all learners before dividing, so a session weighs by its number of asks.
// Sessions without the hardestLearning mark add to neither sum.
double HardestShare(const std::vector<LearnerPair>& pairs, bool adaptive) {
  double asks = 0, hardest = 0;
  for (const LearnerPair& p : pairs) {
    for (const SessionFigures& s : (adaptive ? p.adaptive : p.classic).sessions) {
      if (!s.hardestLearning) continue;
      asks += s.judgedAsks;
      hardest += s.hardestAsks;
    }
  }
  return asks > 0 ? hardest / asks : 0;
}

double HardestEach(const std::vector<LearnerPair>& pairs, bool adaptive) {
  double uniform = 0, asks = 0;
  for (const LearnerPair& p : pairs) {
    for (const SessionFigures& s : (adaptive ? p.adaptive : p.classic).sessions) {
      // Each such fact is expected to get 1 % of the asks: 200 judged asks with 4 of these facts
      // unknown add 8. Had they been asked 12 times, the ratio would be 1.5.
      uniform += s.judgedAsks * s.hardestUnknown / 100.0;
      asks += s.hardestUnknownAsks;
    }
  }
  return uniform > 0 ? asks / uniform : 0;
}

// A session without judged asks gives 0, which FiguresOf takes into its medians and counts below
// the band.
double Success(const SessionFigures& s) {
  return s.judgedAsks > 0 ? static_cast<double>(s.foundAtOnce) / s.judgedAsks : 0;
}

}  // namespace

// Goes through the pairs once, adding up means and counts and collecting values for the medians,
// then turns the counts into shares. Each run in `pairs` must hold at least one session, since
// sessions[0] is read without a check.
Figures FiguresOf(const std::vector<LearnerPair>& pairs, int sessions) {
  Figures f;
  f.learners = static_cast<int>(pairs.size());
  if (pairs.empty()) return f;
  const double n = static_cast<double>(pairs.size());
  // One entry more than there are sessions: index 0 is the state before the first.
  f.knownClassic.assign(static_cast<std::size_t>(sessions) + 1, 0);
  f.knownAdaptive = f.knownClassic;
  std::vector<double> toClassic, toAdaptive, successA, successC;
  int ahead = 0, band = 0, below = 0, above = 0, before = 0;
  int bandK = 0, belowK = 0, aboveK = 0;
  std::vector<double> rates, ratios;
  for (const LearnerPair& p : pairs) {
    bool stays = true;
    for (std::size_t k = 0; k <= static_cast<std::size_t>(sessions); ++k) {
      const int c = k == 0 ? p.classic.sessions[0].knownBefore : KnownAfter(p.classic, k);
      const int a = k == 0 ? p.adaptive.sessions[0].knownBefore : KnownAfter(p.adaptive, k);
      f.knownClassic[k] += c / n;
      f.knownAdaptive[k] += a / n;
      // One session end behind classic, from the fourth on, is enough to lose the learner; a tie
      // is not. With fewer than four sessions no comparison is made and the learner counts as
      // ahead.
      if (k >= 4 && a < c) stays = false;
    }
    ahead += stays ? 1 : 0;
    toClassic.push_back(SessionsTo(p.classic, 90));
    toAdaptive.push_back(SessionsTo(p.adaptive, 90));
    f.laterClassic += p.classic.knownLater / n;
    f.laterAdaptive += p.adaptive.knownLater / n;
    for (const SessionFigures& s : p.classic.sessions) successC.push_back(Success(s));
    for (std::size_t k = 0; k < p.adaptive.sessions.size(); ++k) {
      const SessionFigures& s = p.adaptive.sessions[k];
      successA.push_back(Success(s));
      // The band is judged only on sessions begun with fewer than 90 facts known; later ones still
      // count in the median of successes above.
      if (s.knownBefore >= 90) continue;
      ++before;
      const double x = Success(s);
      // Both bounds belong to the band, so each session falls into exactly one of the three counts
      // and they add up to `before`.
      band += x >= 0.75 && x <= 0.90 ? 1 : 0;
      below += x < 0.75 ? 1 : 0;
      above += x > 0.90 ? 1 : 0;
      // Without a rate above 0 there is nothing to divide by. Such sessions stay in `before` but
      // not in `ratios`, which is why the two sets of shares have different divisors.
      if (s.knownAsks == 0 || s.knownAtOnce == 0) continue;
      const double rate = static_cast<double>(s.knownAtOnce) / s.knownAsks;
      // Success relative to what the child manages on facts it knows: 60 % found at once overall,
      // against 75 % of the known ones, gives 0.8. That is inside this band, though 0.60 lies
      // below the plain one.
      const double r = x / rate;
      rates.push_back(rate);
      ratios.push_back(r);
      bandK += r >= 0.75 && r <= 0.90 ? 1 : 0;
      belowK += r < 0.75 ? 1 : 0;
      aboveK += r > 0.90 ? 1 : 0;
    }
  }
  f.aheadFromFourth = ahead / n;
  f.sessionsTo90Classic = Median(toClassic);
  f.sessionsTo90Adaptive = Median(toAdaptive);
  f.hardestClassic = HardestShare(pairs, false);
  f.hardestAdaptive = HardestShare(pairs, true);
  f.hardestEachClassic = HardestEach(pairs, false);
  f.hardestEachAdaptive = HardestEach(pairs, true);
  f.successClassic = Median(successC);
  f.successAdaptive = Median(successA);
  if (before > 0) {
    f.inBand = static_cast<double>(band) / before;
    f.belowBand = static_cast<double>(below) / before;
    f.aboveBand = static_cast<double>(above) / before;
  }
  if (!ratios.empty()) {
    const double k = static_cast<double>(ratios.size());
    f.inBandOfKnown = bandK / k;
    f.belowBandOfKnown = belowK / k;
    f.aboveBandOfKnown = aboveK / k;
    f.successOfKnown = Median(ratios);
    f.knownRate = Median(rates);
  }
  // The plain band (inBand) and hardestEachAdaptive get a yes or no of their own in PrintFigures
  // but have no part in this verdict. A limit changed here must be changed in the matching row
  // there too.
  f.allMet = f.aheadFromFourth >= 0.9 && f.sessionsTo90Adaptive <= 0.6 * f.sessionsTo90Classic &&
             f.laterAdaptive >= f.laterClassic && f.hardestAdaptive >= 2 * 0.10 &&
             f.inBandOfKnown > 0.5;
  return f;
}

void PrintFigures(const Figures& f, std::FILE* out) {
  auto row = [&](const char* goal, const char* figure, bool met) {
    std::fprintf(out, "| %s | %s | %s |\n", goal, figure, met ? "yes" : "no");
  };
  // One buffer serves all rows, because `row` prints it before the next snprintf overwrites it.
  char b[160];
  std::fprintf(out, "| goal | figure | met |\n|---|---|---|\n");
  std::snprintf(b, sizeof b, "%.0f %% of the learners", 100 * f.aheadFromFourth);
  row("adaptive at or above classic in facts known after every session from the 4th, for 90 % "
      "of the learners",
      b, f.aheadFromFourth >= 0.9);
  std::snprintf(
      b, sizeof b, "median %.1f against %.1f (%.0f %%)", f.sessionsTo90Adaptive,
      f.sessionsTo90Classic,
      f.sessionsTo90Classic > 0 ? 100 * f.sessionsTo90Adaptive / f.sessionsTo90Classic : 0);
  row("sessions to 90 of 100 facts known at most 60 % of classic's", b,
      f.sessionsTo90Adaptive <= 0.6 * f.sessionsTo90Classic);
  std::snprintf(b, sizeof b, "%.1f against %.1f", f.laterAdaptive, f.laterClassic);
  row("facts known 28 days after the last session at least classic's", b,
      f.laterAdaptive >= f.laterClassic);
  std::snprintf(b, sizeof b, "%.1f %% (classic %.1f %%)", 100 * f.hardestAdaptive,
                100 * f.hardestClassic);
  row("the ten hardest facts' share of asks while being learnt at least twice uniform (20 %)", b,
      f.hardestAdaptive >= 0.2);
  std::snprintf(b, sizeof b, "%.1f times (classic %.1f)", f.hardestEachAdaptive,
                f.hardestEachClassic);
  row("the same, each of the ten counted in the sessions it is not known, against its 1 %", b,
      f.hardestEachAdaptive >= 2);
  std::snprintf(b, sizeof b,
                "%.0f %% (%.0f %% below, %.0f %% above); median %.1f %%, classic %.1f %%",
                100 * f.inBand, 100 * f.belowBand, 100 * f.aboveBand, 100 * f.successAdaptive,
                100 * f.successClassic);
  row("found at once in 75..90 % in most sessions before 90 facts are known", b, f.inBand > 0.5);
  std::snprintf(b, sizeof b,
                "%.0f %% (%.0f %% below, %.0f %% above); median %.0f %% of the child's %.0f %%",
                100 * f.inBandOfKnown, 100 * f.belowBandOfKnown, 100 * f.aboveBandOfKnown,
                100 * f.successOfKnown, 100 * f.knownRate);
  row("the same, measured against what the child finds at once of the facts it knows", b,
      f.inBandOfKnown > 0.5);
  std::fprintf(out, "\n| after session | classic | adaptive |\n|---|---|---|\n");
  // Row 0 shows the facts known before the first session.
  for (std::size_t k = 0; k < f.knownClassic.size(); ++k) {
    std::fprintf(out, "| %zu | %.1f | %.1f |\n", k, f.knownClassic[k], f.knownAdaptive[k]);
  }
}

void PrintSessions(const std::vector<LearnerPair>& pairs, std::FILE* out) {
  if (pairs.empty()) return;
  std::fprintf(
      out,
      "\n| session | draw | asks | found at once | on unknown facts | first meetings | "
      "hardest ten | distinct | unknown facts asked |\n|---|---|---|---|---|---|---|---|---|\n");
  // The first pair's classic run sets the number of rows; every other run must have at least as
  // many sessions, as they are indexed without a check.
  const std::size_t sessions = pairs[0].classic.sessions.size();
  for (std::size_t k = 0; k < sessions; ++k) {
    for (bool adaptive : {false, true}) {
      double asks = 0, found = 0, unknown = 0, first = 0, hardest = 0, distinct = 0, uDistinct = 0,
             uStart = 0;
      for (const LearnerPair& p : pairs) {
        const SessionFigures& s = (adaptive ? p.adaptive : p.classic).sessions[k];
        asks += s.judgedAsks;
        found += s.foundAtOnce;
        unknown += s.unknownAsks;
        first += s.firstMeetings;
        hardest += s.hardestAsks;
        distinct += s.distinct;
        uDistinct += s.unknownDistinct;
        uStart += s.unknownAtStart;
      }
      const double n = static_cast<double>(pairs.size());
      // Shares are taken from the pooled sums, not averaged over learners: 50 of 100 and 270 of
      // 300 found give 80 %, not 70 %. The plain counts in the row are means per learner.
      auto share = [&](double x) { return asks > 0 ? 100 * x / asks : 0.0; };
      std::fprintf(
          out,
          "| %zu | %s | %.0f | %.0f %% | %.0f %% | %.0f %% | %.1f %% | %.1f | %.1f of %.1f |\n",
          k + 1, adaptive ? "adaptive" : "classic", asks / n, share(found), share(unknown),
          share(first), share(hardest), distinct / n, uDistinct / n, uStart / n);
    }
  }
}

}  // namespace gq::real_games
