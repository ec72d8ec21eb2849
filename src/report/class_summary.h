#pragma once
// A class at a glance, from each child's games: one row a child (games and minutes in all and
// lately, facts asked and known, and per table the share of its asked facts known) and the
// facts hardest for the class. Pure: class.csv is the same text wherever it is made.
#include <map>
#include <string>
#include <vector>

#include "record/game_record.h"
#include "report/fact_standing.h"

namespace gq {

// The tables of the class view: table t holds the facts whose second number is t (7 x 8 and
// 56 / 8 are in table 8).
inline constexpr int kFirstTable = 1;
inline constexpr int kLastTable = 9;

// ---- A table's standing (the class page states these) -----------------------------------
// Too few: most of its asked facts are too few to judge.
// Known: at least this share (percent) of its asked facts known.
inline constexpr int kTableKnownFromPercent = 75;
// Not known: at most this share known.
inline constexpr int kTableNotKnownUpToPercent = 25;

struct TableShare {
  int asked = 0;   // facts of the table asked (or tried, in older games)
  int judged = 0;  // of them, asked often enough to judge
  int known = 0;
  Standing standing = Standing::NotAsked;
};
TableShare ShareOfTable(const std::map<Fact, FactSummary>& facts, int table);
// The share known, rounded, in percent; -1 when no fact of the table was asked.
int PercentKnown(const TableShare& t);

struct ClassChild {
  std::string player;
  std::string reportFile;         // the child's own page beside class.html; "" when none
  std::vector<StoredGame> games;  // oldest first
};

struct ClassInput {
  std::vector<ClassChild> children;  // in the order the page lists them
  std::string since;                 // "" when every game counts
  std::string weekFrom;              // the first of the last seven days, "YYYY-MM-DD"
  std::string source;                // the records it was made from
  std::string madeAt;                // local time "YYYY-MM-DD HH:MM"
};

struct ClassRow {
  int games = 0;
  int64_t playedMs = 0;
  int gamesLastWeek = 0;
  int64_t playedMsLastWeek = 0;
  std::string lastPlayed;  // "YYYY-MM-DD HH:MM", "" without games
  int factsAsked = 0;
  int factsKnown = 0;
  TableShare tables[kLastTable - kFirstTable + 1];
};
// The last seven days run from weekFrom to weekTo ("YYYY-MM-DD", both included).
ClassRow RowOfChild(const ClassChild& child, const std::string& weekFrom,
                    const std::string& weekTo);

struct HardFact {
  Fact fact;
  std::vector<std::string> notKnownBy;  // the children it is not known by
  std::vector<std::string> learningBy;  // and learning
  int asked = 0;                        // asked of them all
};
// The (ten) facts hardest for the class: not known by the most children, then learning by the
// most, then the most asked; only facts some child has not known or is learning.
std::vector<HardFact> HardestFacts(const ClassInput& in, std::size_t n = 10);

// player,games,minutes,games_last_7_days,minutes_last_7_days,last_played,facts_asked,
// facts_known,table_1,...,table_9 (a table's per cent of asked facts known, "" when none asked)
std::string ClassCsv(const ClassInput& in);

}  // namespace gq
