/*
 * Replays the record day by day to find each fact's box, then tells from the box and the last
 * session whether the fact is due. The games of a day are merged first, so NextBox moves a fact at
 * most once a day.
 */
#include "adaptive/leitner.h"

#include <algorithm>
#include <set>

#include "adaptive/adaptive_numbers.h"

namespace gq::adaptive {

int NextBox(int box, const Outcome& s) {
  if (s.asked <= 0) return box;
  if (s.found < s.asked || s.confused > 0) return 1;
  // From box 3 with 2 asks, both found: 2 first chances give box 4, 1 leaves it at 3.
  if (s.firstChance >= s.asked) return std::min(box + 1, kTopBox);
  return std::max(box, 1);
}

Boxes BoxesFromHistory(const std::vector<PlayedGame>& games, int64_t today) {
  // Each day's games together, days in order; games after today (a clock set back) count as
  // today's.
  std::map<int64_t, std::map<Problem, Outcome>> days;
  for (const PlayedGame& g : games) {
    auto& day = days[std::min(g.day, today)];
    for (const auto& [p, o] : g.facts) day[p] += o;
  }
  Boxes b;
  int session = 0;
  for (const auto& [day, facts] : days) {
    for (const auto& [p, o] : facts) {
      if (o.asked <= 0) continue;
      FactBox& f = b.facts[p];
      if (f.lastSession < 0) {
        f.firstDay = day;
        if (day == today) ++b.newToday;
      }
      const bool atOnce = o.firstChance >= o.asked && o.confused == 0;
      // Must come before NextBox, as the rate belongs to the box the fact was in when asked.
      BoxRate& rate = f.box == 0 && IsOpeningProblem(p) ? b.openingFirst
                                                        : b.byBox[static_cast<std::size_t>(f.box)];
      ++rate.sessions;
      rate.atOnce += atOnce ? 1 : 0;
      ++f.sessions;
      f.lapses += atOnce ? 0 : 1;
      f.box = NextBox(f.box, o);
      f.missed = o.found < o.asked || o.confused > 0;
      f.lastSession = session;
      f.lastDay = day;
    }
    // Past days 10 and 12 give session 2 for today, whether or not today has games yet.
    if (day < today) ++session;
  }
  b.session = session;
  return b;
}

bool IsDue(const FactBox& f, int session, int64_t today) {
  if (f.box <= 0 || f.lastSession < 0) return false;
  // Tested before the lookup below, as kSessionsBetween has no entry for the top box.
  if (f.box >= kTopBox) return today - f.lastDay >= kTopBoxDays;
  return session - f.lastSession >= kSessionsBetween[static_cast<std::size_t>(f.box)];
}

}  // namespace gq::adaptive
