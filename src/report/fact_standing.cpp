/*
 * Adds up a player's games fact by fact, judges each fact from the sums and puts the judgement
 * into words, marks, colours and points over time. SummariseFacts comes first: it fills the recent
 * counts and oldGamesOnly that StandingOf judges by, and the grids' numbers, the weakest facts and
 * the summaries in words read the same FactSummary. The games must come oldest first, since the
 * newest are taken from the end of the list. Nothing is kept between calls.
 */
#include "report/fact_standing.h"

#include <algorithm>
#include <ctime>

namespace gq {
namespace {

// Words run from 0 to 10; anything outside, negative numbers too, is written in digits: 11 gives
// "11 times".
std::string Times(int n) {
  static constexpr const char* kWords[] = {"no times",    "once",       "twice",     "three times",
                                           "four times",  "five times", "six times", "seven times",
                                           "eight times", "nine times", "ten times"};
  if (n >= 0 && n < static_cast<int>(std::size(kWords))) return kWords[n];
  return std::to_string(n) + " times";
}

// Days count from 1970-01-01, so 0 gives that date. gmtime_r works in UTC, so the device's time
// zone cannot shift the day.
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

// Works in two passes: the first sums every game, the second walks back from the newest for the
// recent asks. The flag oldGamesOnly needs the finished sums, so it is set last.
std::map<Fact, FactSummary> SummariseFacts(const std::vector<StoredGame>& games) {
  std::map<Fact, FactSummary> out;
  for (const StoredGame& g : games) {
    for (const auto& [f, t] : g.game.facts) {
      FactSummary& s = out[f];
      s.total += t;
      if (!g.game.asksCounted) {
        AddCapped(s.olderHits, t.hit);
        // The sum is widened to 64 bits before it is added, so three large counts cannot overflow
        // an int on the way.
        AddCapped(s.olderTries, int64_t{t.hit} + t.firedAtWrongly + t.reachedBuilding);
      }
    }
  }
  // The recent asks: game by game from the newest, until there are enough.
  for (auto it = games.rbegin(); it != games.rend(); ++it) {
    if (!it->game.asksCounted) continue;
    for (const auto& [f, t] : it->game.facts) {
      FactSummary& s = out[f];
      // The limit is tested before a game is added, so a game counts whole or not at all: with 8
      // asks so far, a game of 5 makes 13, and older games are then passed over for this fact.
      // Games without a judged ask are skipped so that recentGames counts only games that say
      // something of the fact.
      if (JudgedAsks(t) <= 0 || s.recentAsked >= kRecentAsks) continue;
      AddCapped(s.recentAsked, JudgedAsks(t));
      AddCapped(s.recentFirstChance, t.firstChance);
      ++s.recentGames;
    }
  }
  for (auto& [f, s] : out) {
    // With 2 judged asks and 5 older tries the older games decide; a third judged ask hands the
    // fact over to the newer rule for good.
    s.oldGamesOnly = JudgedAsks(s.total) < kJudgedAfter && s.olderTries >= kJudgedAfter;
  }
  return out;
}

Standing StandingOf(const FactSummary& s) {
  if (JudgedAsks(s.total) >= kJudgedAfter) {
    // Shares are compared by multiplying out, so nothing is rounded or divided by zero. Of 12
    // recent asks, 3 at once is not known (300 <= 300), 6 is learning (600 is not above 600), and
    // 7 is known if the asks span two games; from a single game it stays learning.
    const int64_t atOnce = int64_t{s.recentFirstChance} * 100;
    if (atOnce <= int64_t{kNotKnownUpToPercent} * s.recentAsked) return Standing::NotKnown;
    if (atOnce > int64_t{kKnownAbovePercent} * s.recentAsked &&
        s.recentGames >= kKnownAcrossGames) {
      return Standing::Known;
    }
    return Standing::Learning;
  }
  if (s.oldGamesOnly) {
    // (hits + 1) / (tries + 2), in percent.
    const int64_t sure = (int64_t{s.olderHits} + 1) * 100;
    const int64_t tries = int64_t{s.olderTries} + 2;
    if (sure < kOlderNotKnownBelowPercent * tries) return Standing::NotKnown;
    if (sure >= kOlderKnownFromPercent * tries) return Standing::Known;
    return Standing::Learning;
  }
  // A fact only fired at in games that count asks has neither asks nor older tries, so it falls
  // through to not asked.
  if (s.total.asked > 0 || s.olderTries > 0) return Standing::TooFew;
  return Standing::NotAsked;
}

const char* StandingLabel(Standing s) {
  switch (s) {
    case Standing::NotKnown:
      return "not known";
    case Standing::Learning:
      return "learning";
    case Standing::Known:
      return "known";
    case Standing::TooFew:
      return "too few";
    case Standing::NotAsked:
      return "not asked";
  }
  return "";
}

const char* StandingMark(Standing s) {
  switch (s) {
    case Standing::NotKnown:
      return "N";
    case Standing::Learning:
      return "L";
    case Standing::Known:
      return "K";
    case Standing::TooFew:
      return "?";
    case Standing::NotAsked:
      return "";
  }
  return "";
}

Rgb StandingColour(Standing s) {
  switch (s) {
    case Standing::NotKnown:
      return {168, 36, 36};
    case Standing::Learning:
      return {228, 124, 44};
    case Standing::Known:
      return {130, 200, 130};
    case Standing::TooFew:
      return {232, 232, 232};
    case Standing::NotAsked:
      return {255, 255, 255};
  }
  return {};
}

Rgb StandingInk(Standing s) {
  return s == Standing::NotKnown ? Rgb{255, 255, 255} : Rgb{32, 32, 32};
}

std::string HexColour(Rgb c) {
  // Room for "#", six hex digits and the closing zero; {168, 36, 36} gives "#a82424".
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

// Row and column are values, not indices, so start from GridFirstRow. In the division grid row 7,
// column 8 is 56 / 7: the dividend is built from the two, which keeps each quotient whole.
Fact GridFact(Grid g, int row, int column) {
  if (g == Grid::Multiply) return {FactOperation::Multiply, row, column};
  return {FactOperation::Divide, row * column, row};
}

int CellNumber(const FactSummary& s) {
  if (s.oldGamesOnly) return s.olderTries;
  return s.total.asked > 0 ? s.total.asked : -1;
}

std::vector<std::pair<Fact, FactSummary>> WeakestFacts(const std::map<Fact, FactSummary>& facts,
                                                       std::size_t n) {
  std::vector<std::pair<Fact, FactSummary>> weak;
  for (const auto& entry : facts) {
    const Standing s = StandingOf(entry.second);
    if (!entry.second.oldGamesOnly && (s == Standing::NotKnown || s == Standing::Learning)) {
      weak.push_back(entry);
    }
  }
  std::stable_sort(weak.begin(), weak.end(), [](const auto& a, const auto& b) {
    const Standing sa = StandingOf(a.second);
    const Standing sb = StandingOf(b.second);
    // Relies on NotKnown standing before Learning in the enum; reordering Standing would change
    // this list.
    if (sa != sb) return sa < sb;
    const int asksA = JudgedAsks(a.second.total);
    const int asksB = JudgedAsks(b.second.total);
    if (asksA != asksB) return asksA > asksB;
    // Then the fewer found at once among the recent asks.
    return int64_t{a.second.recentFirstChance} * b.second.recentAsked <
           int64_t{b.second.recentFirstChance} * a.second.recentAsked;
  });
  if (weak.size() > n) weak.resize(n);
  return weak;
}

std::optional<std::pair<Fact, int>> CommonestConfusion(const FactTally& t) {
  std::optional<std::pair<Fact, int>> best;
  for (const auto& [f, n] : t.takenFor) {
    // Only a greater count replaces the best, so of equal ones the first in takenFor stays.
    // ConfusionsText sorts stably and so begins with the same fact.
    if (n > 0 && (!best || n > best->second)) best = {f, n};
  }
  return best;
}

std::string ConfusionsText(const FactTally& t) {
  std::vector<std::pair<Fact, int>> all;
  for (const auto& entry : t.takenFor) {
    if (entry.second > 0) all.push_back(entry);
  }
  std::stable_sort(all.begin(), all.end(),
                   [](const auto& a, const auto& b) { return a.second > b.second; });
  std::string text;
  for (const auto& [f, n] : all) {
    if (!text.empty()) text += "; ";
    text += FactText(f) + " (" + std::to_string(n) + ")";
  }
  return text;
}

std::string SummaryInWords(const FactSummary& s) {
  const FactTally& t = s.total;
  // Must come before the test for no asks: a fact judged from older games may have asked at 0 and
  // would otherwise read as not asked yet.
  if (s.oldGamesOnly) {
    std::string words = "from older games only: hit " + Times(t.hit);
    if (t.firedAtWrongly > 0) words += ", fired at wrongly " + Times(t.firedAtWrongly);
    if (t.reachedBuilding > 0) words += ", its ship reached a building " + Times(t.reachedBuilding);
    return words;
  }
  if (t.asked == 0) return "not asked yet";
  std::string words = "asked " + Times(t.asked);
  if (t.found == 0) {
    words += ", never found";
  } else {
    words +=
        t.firstChance == 0 ? ", never found at once" : ", found at once " + Times(t.firstChance);
    words += ", found " + Times(t.found);
    if (const int ms = MedianFoundMs(t); ms >= 0) {
      char seconds[32];
      std::snprintf(seconds, sizeof seconds, "%.1f", ms / 1000.0);
      words += std::string(", ") + seconds + " s to the shot";
    }
  }
  if (const auto c = CommonestConfusion(t)) {
    words += "; taken for " + FactText(c->first) + " " + Times(c->second);
  }
  return words;
}

std::string FactInWords(const Fact& f, const FactSummary& s) {
  return FactText(f) + " = " + std::to_string(FactAnswer(f)) + ": " + StandingLabel(StandingOf(s)) +
         "; " + SummaryInWords(s);
}

// The first pass finds the span of days, which settles day or week; only then can the second put
// the games together. Games without a readable date or a shot are skipped in both, so they cannot
// stretch the span. The map's order gives the points by date.
std::vector<AccuracyPoint> AccuracyOverTime(const std::vector<StoredGame>& games, bool* weekly) {
  std::map<int64_t, AccuracyPoint> byDay;
  std::optional<int64_t> first, last;
  for (const StoredGame& g : games) {
    const std::optional<int64_t> day = DayNumber(g.game.startedAt);
    if (!day || g.game.hits + g.game.misses == 0) continue;
    first = first ? std::min(*first, *day) : *day;
    last = last ? std::max(*last, *day) : *day;
  }
  const bool byWeek = first && *last - *first > kDailyUpTo;
  if (weekly != nullptr) *weekly = byWeek;
  for (const StoredGame& g : games) {
    std::optional<int64_t> day = DayNumber(g.game.startedAt);
    if (!day || g.game.hits + g.game.misses == 0) continue;
    // 1970-01-01 was a Thursday: day + 3 counts from a Monday.
    if (byWeek) *day -= ((*day + 3) % 7 + 7) % 7;
    AccuracyPoint& p = byDay[*day];
    p.label = DateOfDay(*day);
    AddCapped(p.hits, g.game.hits);
    AddCapped(p.misses, g.game.misses);
  }
  std::vector<AccuracyPoint> points;
  for (auto& [day, p] : byDay) points.push_back(std::move(p));
  return points;
}

}  // namespace gq
