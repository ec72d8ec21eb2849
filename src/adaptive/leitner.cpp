#include "adaptive/leitner.h"

#include <algorithm>
#include <set>

#include "adaptive/adaptive_numbers.h"

namespace gq::adaptive {

SessionResult ResultOf(const Outcome& s) {
  if (s.found < s.asked || s.confused > 0) return SessionResult::Missed;
  return s.firstChance >= s.asked ? SessionResult::AtOnce : SessionResult::Late;
}

int NextBox(int box, const Outcome& s, bool masteredAfter) {
  if (s.asked <= 0) return box;
  switch (ResultOf(s)) {
    case SessionResult::Missed:
      return 1;
    case SessionResult::Late:
      return std::max(box, 1);
    case SessionResult::AtOnce:
      break;
  }
  if (masteredAfter) return kTopBox;
  if (box == 0) return kPlacedBox;
  return std::max(box, std::min(box + 1, kTopBox - 1));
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
      const bool probe = f.lastSession < 0;
      if (probe) f.firstDay = day;
      const SessionResult result = ResultOf(o);
      const bool atOnce = result == SessionResult::AtOnce;
      BoxRate& rate =
          probe && IsOpeningProblem(p) ? b.openingFirst : b.byBox[static_cast<std::size_t>(f.box)];
      ++rate.sessions;
      rate.atOnce += atOnce ? 1 : 0;
      ++f.sessions;
      f.lapses += atOnce || (probe && result == SessionResult::Late) ? 0 : 1;
      f.atOnce = AfterSession(f.atOnce, result, day);
      f.box = NextBox(f.box, o, IsMastered(f.atOnce));
      if (probe && day == today && result == SessionResult::Missed) ++b.enteredToday;
      if (day == today) b.askedToday[p] += o.asked;
      f.missed = result == SessionResult::Missed;
      f.lastSession = session;
      f.lastDay = day;
    }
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
