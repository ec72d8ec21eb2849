/*
 * Turns each child's stored games into the figures for the class page and for a CSV of the same
 * rows. SummariseFacts condenses the games into a summary for each fact, StandingOf judges it, and
 * ShareOfTable, RowOfChild and HardestFacts count those standings by table, by child and across
 * the class. The functions share no state and leave their input unchanged.
 */
#include "report/class_summary.h"

#include <algorithm>
#include <cstdio>

#include "report/record_csv.h"

namespace gq {
namespace {

// Keeps one decimal, unlike the whole minutes of the page: 90000 ms gives 1.5.
std::string MinutesText(int64_t ms) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", static_cast<double>(ms) / 60000.0);
  return text;
}

}  // namespace

TableShare ShareOfTable(const std::map<Fact, FactSummary>& facts, int table) {
  TableShare t;
  int tooFew = 0;
  for (const auto& [f, s] : facts) {
    if (f.second != table) continue;
    const Standing standing = StandingOf(s);
    if (standing == Standing::NotAsked) continue;
    ++t.asked;
    if (standing == Standing::TooFew) {
      // A fact asked too few times still counts in asked, so it lowers the percentage. With 8
      // asked, 3 of them too few and 5 known, the share is 5 of 8, or 63%, not 5 of 5.
      ++tooFew;
      continue;
    }
    ++t.judged;
    if (standing == Standing::Known) ++t.known;
  }
  const int percent = PercentKnown(t);
  // The order of the tests matters: a table with nothing asked leaves first, so its percentage of
  // -1 never reaches the limits. Exactly half too few, such as 4 of 8, is still judged by
  // percentage.
  if (t.asked == 0) {
    t.standing = Standing::NotAsked;
  } else if (tooFew * 2 > t.asked) {
    t.standing = Standing::TooFew;
  } else if (percent >= kTableKnownFromPercent) {
    t.standing = Standing::Known;
  } else if (percent <= kTableNotKnownUpToPercent) {
    t.standing = Standing::NotKnown;
  } else {
    t.standing = Standing::Learning;
  }
  return t;
}

// Rounds to the nearest whole percent in integers: 2 of 3 is (200 + 1) / 3 = 67. ShareOfTable
// compares this rounded figure with its limits. -1 means nothing was asked, as distinct from 0.
int PercentKnown(const TableShare& t) {
  if (t.asked <= 0) return -1;
  return (t.known * 100 + t.asked / 2) / t.asked;
}

ClassRow RowOfChild(const ClassChild& child, const std::string& weekFrom,
                    const std::string& weekTo) {
  ClassRow row;
  for (const StoredGame& g : child.games) {
    ++row.games;
    row.playedMs += g.game.playedMs;
    const std::string day = g.game.startedAt.substr(0, 10);
    // Compares dates as text, which is right only while they are written as YYYY-MM-DD. Both end
    // days count.
    if (day >= weekFrom && day <= weekTo) {
      ++row.gamesLastWeek;
      row.playedMsLastWeek += g.game.playedMs;
    }
    row.lastPlayed = std::max(row.lastPlayed, g.game.startedAt.substr(0, 16));
  }
  const std::map<Fact, FactSummary> facts = SummariseFacts(child.games);
  for (const auto& [f, s] : facts) {
    const Standing standing = StandingOf(s);
    if (standing == Standing::NotAsked) continue;
    ++row.factsAsked;
    if (standing == Standing::Known) ++row.factsKnown;
  }
  for (int t = kFirstTable; t <= kLastTable; ++t)
    row.tables[t - kFirstTable] = ShareOfTable(facts, t);
  return row;
}

std::vector<HardFact> HardestFacts(const ClassInput& in, std::size_t n) {
  std::map<Fact, HardFact> byFact;
  for (const ClassChild& child : in.children) {
    for (const auto& [f, s] : SummariseFacts(child.games)) {
      const Standing standing = StandingOf(s);
      if (standing != Standing::NotKnown && standing != Standing::Learning) continue;
      HardFact& h = byFact[f];
      h.fact = f;
      (standing == Standing::NotKnown ? h.notKnownBy : h.learningBy).push_back(child.player);
      h.asked += s.total.asked;
    }
  }
  // byFact is ordered by fact and the sort is stable, so full ties stay in fact order. A fact not
  // known by 2 children comes before one not known by 1, however many are learning it.
  std::vector<HardFact> hard;
  for (auto& [f, h] : byFact) hard.push_back(std::move(h));
  std::stable_sort(hard.begin(), hard.end(), [](const HardFact& a, const HardFact& b) {
    if (a.notKnownBy.size() != b.notKnownBy.size())
      return a.notKnownBy.size() > b.notKnownBy.size();
    if (a.learningBy.size() != b.learningBy.size())
      return a.learningBy.size() > b.learningBy.size();
    return a.asked > b.asked;
  });
  if (hard.size() > n) hard.resize(n);
  return hard;
}

std::string ClassCsv(const ClassInput& in) {
  std::string out =
      "player,games,minutes,games_last_7_days,minutes_last_7_days,last_played,facts_asked,"
      "facts_known";
  for (int t = kFirstTable; t <= kLastTable; ++t) out += ",table_" + std::to_string(t);
  out += "\n";
  for (const ClassChild& child : in.children) {
    const ClassRow row = RowOfChild(child, in.weekFrom, in.madeAt.substr(0, 10));
    out += CsvField(child.player) + "," + std::to_string(row.games) + "," +
           MinutesText(row.playedMs) + "," + std::to_string(row.gamesLastWeek) + "," +
           MinutesText(row.playedMsLastWeek) + "," + CsvField(row.lastPlayed) + "," +
           std::to_string(row.factsAsked) + "," + std::to_string(row.factsKnown);
    for (const TableShare& t : row.tables) {
      const int percent = PercentKnown(t);
      // An unasked table becomes an empty field, so it cannot be mistaken for 0 percent.
      out += "," + (percent >= 0 ? std::to_string(percent) : std::string());
    }
    out += "\n";
  }
  return out;
}

}  // namespace gq
