#include "adaptive/leitner.h"

#include <algorithm>
#include <charconv>
#include <set>

#include "adaptive/adaptive_numbers.h"

namespace gq::adaptive {

int NextBox(int box, const Outcome& s) {
  if (s.asked <= 0) return box;
  if (s.found < s.asked || s.confused > 0) return 1;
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
    if (day < today) ++session;
  }
  b.session = session;
  return b;
}

bool IsDue(const FactBox& f, int session, int64_t today) {
  if (f.box <= 0 || f.lastSession < 0) return false;
  if (f.box >= kTopBox) return today - f.lastDay >= kTopBoxDays;
  return session - f.lastSession >= kSessionsBetween[static_cast<std::size_t>(f.box)];
}

std::optional<int64_t> DayNumber(std::string_view text) {
  int y = 0, m = 0, d = 0;
  if (text.size() < 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
  auto digits = [&](std::size_t at, std::size_t n, int& out) {
    auto [end, ec] = std::from_chars(text.data() + at, text.data() + at + n, out);
    return ec == std::errc() && end == text.data() + at + n;
  };
  if (!digits(0, 4, y) || !digits(5, 2, m) || !digits(8, 2, d)) return std::nullopt;
  if (m < 1 || m > 12 || d < 1 || d > 31) return std::nullopt;
  // Days from civil (proleptic Gregorian).
  y -= m <= 2 ? 1 : 0;
  const int era = (y >= 0 ? y : y - 399) / 400;
  const int yoe = y - era * 400;
  const int doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return static_cast<int64_t>(era) * 146097 + doe - 719468;
}

}  // namespace gq::adaptive
