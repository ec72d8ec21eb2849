/*
 * Adds up and reads the per-fact counts of recorded games, and turns facts, dates and stored rule
 * numbers into the forms the record uses. The functions share no state, and bad input gives a
 * fallback value rather than an exception.
 */
#include "record/game_record.h"

#include <algorithm>
#include <charconv>

namespace gq {

// o must be another tally, since a vector cannot insert a range of its own elements.
FactTally& FactTally::operator+=(const FactTally& o) {
  shown += o.shown;
  hit += o.hit;
  firedAtWrongly += o.firedAtWrongly;
  reachedBuilding += o.reachedBuilding;
  asked += o.asked;
  found += o.found;
  firstChance += o.firstChance;
  foundElsewhere += o.foundElsewhere;
  foundMs.insert(foundMs.end(), o.foundMs.begin(), o.foundMs.end());
  for (const auto& [f, n] : o.takenFor) takenFor[f] += n;
  return *this;
}

int JudgedAsks(const FactTally& t) {
  return t.asked - t.foundElsewhere;
}

int MedianFoundMs(const FactTally& t) {
  if (t.foundMs.empty()) return -1;
  // Works on a copy because nth_element reorders. Everything before mid is then no larger than
  // ms[mid], so the lower middle is the maximum of that part: 900, 400, 700, 600 gives 700 and
  // 600, hence 650.
  std::vector<int> ms = t.foundMs;
  const std::size_t mid = ms.size() / 2;
  std::nth_element(ms.begin(), ms.begin() + static_cast<std::ptrdiff_t>(mid), ms.end());
  const int upper = ms[mid];
  if (ms.size() % 2 == 1) return upper;
  const int lower = *std::max_element(ms.begin(), ms.begin() + static_cast<std::ptrdiff_t>(mid));
  return static_cast<int>((static_cast<int64_t>(lower) + upper) / 2);
}

std::string FactText(const Fact& f) {
  return std::to_string(f.first) + (f.operation == FactOperation::Multiply ? " x " : " / ") +
         std::to_string(f.second);
}

const char* OperationName(FactOperation op) {
  return op == FactOperation::Multiply ? "multiply" : "divide";
}

int FactAnswer(const Fact& f) {
  if (f.operation == FactOperation::Multiply) return f.first * f.second;
  return f.second == 0 ? 0 : f.first / f.second;
}

std::optional<int64_t> DayNumber(std::string_view text) {
  int y = 0, m = 0, d = 0;
  if (text.size() < 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
  auto digits = [&](std::size_t at, std::size_t n, int& out) {
    // from_chars stops quietly at a non-digit, so the end check is what rejects "1x".
    auto [end, ec] = std::from_chars(text.data() + at, text.data() + at + n, out);
    return ec == std::errc() && end == text.data() + at + n;
  };
  if (!digits(0, 4, y) || !digits(5, 2, m) || !digits(8, 2, d)) return std::nullopt;
  if (m < 1 || m > 12 || d < 1 || d > 31) return std::nullopt;
  // Days from civil (proleptic Gregorian).
  y -= m <= 2 ? 1 : 0;
  // January of year 0 has become year -1 here; the shift by 399 makes the division round down, to
  // era -1.
  const int era = (y >= 0 ? y : y - 399) / 400;
  const int yoe = y - era * 400;
  // Years are counted from March, which puts the leap day last. 2000-03-01 has era 5 and doy 0,
  // giving 730485 - 719468 = 11017.
  const int doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return static_cast<int64_t>(era) * 146097 + doe - 719468;
}

ChanceRule ChanceRuleOf(int64_t stored) {
  return stored == static_cast<int64_t>(ChanceRule::Reachable) ? ChanceRule::Reachable
                                                               : ChanceRule::FirstFacing;
}

}  // namespace gq
