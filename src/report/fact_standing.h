#pragma once
// How surely each fact is known, from a player's games: the sums per fact, the colour of its
// cell in the grids, the weakest facts, and the accuracy per day or week.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "record/game_record.h"
#include "record/store_sqlite.h"

namespace gq {

// A fact is judged once the player answered it (hit, fired at wrongly or lost its ship) this
// many times; fewer is too little to tell.
inline constexpr int kJudgedAfter = 3;

std::map<Fact, FactTally> SumFacts(const std::vector<StoredGame>& games);

// The tries on a fact: hits, wrong shots and ships lost.
int Tries(const FactTally& t);
// How surely the fact is known, 0..1: the hits among the tries, counted as if one hit and one
// miss came before (so two hits of two are not yet "sure").
double Sureness(const FactTally& t);

enum class Standing { NotShown, TooFew, Weak, Shaky, Nearly, Known };
Standing StandingOf(const FactTally& t);
const char* StandingLabel(Standing s);

struct Rgb {
  uint8_t r = 0, g = 0, b = 0;
  bool operator==(const Rgb&) const = default;
};
Rgb StandingColour(Standing s);
std::string HexColour(Rgb c);

// The grids: multiplication rows are the first factor 0..9 and columns the second 0..9;
// division rows are the divisor 1..9 and columns the quotient 0..9.
enum class Grid { Multiply, Divide };
inline constexpr int kGridColumns = 10;
int GridRows(Grid g);
int GridFirstRow(Grid g);  // the value of the first row: 0 or 1
// The fact in a cell, by its row and column values.
Fact GridFact(Grid g, int row, int column);

// The five (or n) weakest judged facts, weakest first.
std::vector<std::pair<Fact, FactTally>> WeakestFacts(const std::map<Fact, FactTally>& facts,
                                                     std::size_t n = 5);
// "hit twice, fired at wrongly 3 times, its ship reached a building once (seen 9 times)".
std::string TallyInWords(const FactTally& t);
// "7 x 8 = 56: " and the tally in words.
std::string FactInWords(const Fact& f, const FactTally& t);

struct AccuracyPoint {
  std::string label;  // "2026-12-21", or the week's Monday "2026-12-21"
  int hits = 0;
  int misses = 0;
};
// Per day, or per week (from its Monday) when the games span more than kDailyUpTo days.
inline constexpr int kDailyUpTo = 42;
std::vector<AccuracyPoint> AccuracyOverTime(const std::vector<StoredGame>& games, bool* weekly);

}  // namespace gq
