#include "report/fact_standing.h"

#include <algorithm>
#include <cstdio>
#include <ctime>

namespace gq {
namespace {

std::string Times(int n) {
  if (n == 1) return "once";
  if (n == 2) return "twice";
  return std::to_string(n) + " times";
}

// Days since 1970-01-01 of a "YYYY-MM-DD..." date, or nullopt.
std::optional<int64_t> DayNumber(const std::string& text) {
  int y = 0, m = 0, d = 0;
  if (text.size() < 10 || std::sscanf(text.c_str(), "%4d-%2d-%2d", &y, &m, &d) != 3) {
    return std::nullopt;
  }
  // Days from civil (proleptic Gregorian).
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

std::string DateOfDay(int64_t days) {
  const std::time_t t = static_cast<std::time_t>(days) * 86400;
  std::tm utc{};
  gmtime_r(&t, &utc);
  char text[16];
  std::strftime(text, sizeof text, "%Y-%m-%d", &utc);
  return text;
}

}  // namespace

std::map<Fact, FactTally> SumFacts(const std::vector<StoredGame>& games) {
  std::map<Fact, FactTally> sum;
  for (const StoredGame& g : games) {
    for (const auto& [f, t] : g.game.facts) sum[f] += t;
  }
  return sum;
}

int Tries(const FactTally& t) {
  return t.hit + t.firedAtWrongly + t.reachedBuilding;
}

double Sureness(const FactTally& t) {
  return (t.hit + 1.0) / (Tries(t) + 2.0);
}

Standing StandingOf(const FactTally& t) {
  if (t.shown == 0 && Tries(t) == 0) return Standing::NotShown;
  if (Tries(t) < kJudgedAfter) return Standing::TooFew;
  const double s = Sureness(t);
  if (s < 0.5) return Standing::Weak;
  if (s < 0.7) return Standing::Shaky;
  if (s < 0.85) return Standing::Nearly;
  return Standing::Known;
}

const char* StandingLabel(Standing s) {
  switch (s) {
    case Standing::NotShown:
      return "not met yet";
    case Standing::TooFew:
      return "too few tries to tell";
    case Standing::Weak:
      return "not known yet";
    case Standing::Shaky:
      return "shaky";
    case Standing::Nearly:
      return "nearly known";
    case Standing::Known:
      return "known";
  }
  return "";
}

Rgb StandingColour(Standing s) {
  switch (s) {
    case Standing::NotShown:
      return {255, 255, 255};
    case Standing::TooFew:
      return {208, 208, 208};
    case Standing::Weak:
      return {222, 68, 55};
    case Standing::Shaky:
      return {248, 164, 76};
    case Standing::Nearly:
      return {236, 220, 96};
    case Standing::Known:
      return {72, 172, 92};
  }
  return {};
}

std::string HexColour(Rgb c) {
  char text[8];
  std::snprintf(text, sizeof text, "#%02x%02x%02x", c.r, c.g, c.b);
  return text;
}

int GridRows(Grid g) {
  return g == Grid::Multiply ? 10 : 9;
}

int GridFirstRow(Grid g) {
  return g == Grid::Multiply ? 0 : 1;
}

Fact GridFact(Grid g, int row, int column) {
  if (g == Grid::Multiply) return {FactOperation::Multiply, row, column};
  return {FactOperation::Divide, row * column, row};
}

std::vector<std::pair<Fact, FactTally>> WeakestFacts(const std::map<Fact, FactTally>& facts,
                                                     std::size_t n) {
  std::vector<std::pair<Fact, FactTally>> judged;
  for (const auto& entry : facts) {
    if (Tries(entry.second) >= kJudgedAfter) judged.push_back(entry);
  }
  std::stable_sort(judged.begin(), judged.end(), [](const auto& a, const auto& b) {
    const double sa = Sureness(a.second);
    const double sb = Sureness(b.second);
    if (sa != sb) return sa < sb;
    return Tries(a.second) - a.second.hit > Tries(b.second) - b.second.hit;
  });
  if (judged.size() > n) judged.resize(n);
  return judged;
}

std::string FactInWords(const Fact& f, const FactTally& t) {
  return FactText(f) + " = " + std::to_string(FactAnswer(f)) + ": " + TallyInWords(t);
}

std::string TallyInWords(const FactTally& t) {
  std::string words = "hit " + Times(t.hit);
  words += ", fired at wrongly " + Times(t.firedAtWrongly);
  if (t.reachedBuilding > 0) {
    words += ", its ship reached a building " + Times(t.reachedBuilding);
  }
  words += " (seen " + Times(t.shown) + ")";
  return words;
}

std::vector<AccuracyPoint> AccuracyOverTime(const std::vector<StoredGame>& games, bool* weekly) {
  std::map<int64_t, AccuracyPoint> byDay;
  std::optional<int64_t> first, last;
  for (const StoredGame& g : games) {
    const std::optional<int64_t> day = DayNumber(g.game.startedAt);
    if (!day) continue;
    first = first ? std::min(*first, *day) : *day;
    last = last ? std::max(*last, *day) : *day;
  }
  const bool byWeek = first && *last - *first > kDailyUpTo;
  if (weekly != nullptr) *weekly = byWeek;
  for (const StoredGame& g : games) {
    std::optional<int64_t> day = DayNumber(g.game.startedAt);
    if (!day) continue;
    // 1970-01-01 was a Thursday: day + 3 counts from a Monday.
    if (byWeek) *day -= ((*day + 3) % 7 + 7) % 7;
    AccuracyPoint& p = byDay[*day];
    p.label = DateOfDay(*day);
    p.hits += g.game.hits;
    p.misses += g.game.misses;
  }
  std::vector<AccuracyPoint> points;
  for (auto& [day, p] : byDay) points.push_back(std::move(p));
  return points;
}

}  // namespace gq
