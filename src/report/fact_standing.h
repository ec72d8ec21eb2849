#pragma once
// How surely each fact is known, from a player's games: the sums per fact, its standing (from
// the times it was asked and found at the first chance), the colour and mark of its cell in the
// grids, the weakest facts, and the accuracy per day or week. Pure: no database, no files.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "record/game_record.h"

namespace gq {

// ---- The rules of the standings (the report's help text and the manual state them) ---------
// The asks counted are the judged ones (JudgedAsks): an answer found on another ship that
// carried it too says nothing of this fact.

// Fewer asks than this tell too little to judge a fact.
inline constexpr int kJudgedAfter = 3;
// A standing looks at the asks of the newest games, about this many: what the child knows
// now, not a month ago.
inline constexpr int kRecentAsks = 10;
// Known only when those asks come from this many games or more: not one lucky game.
inline constexpr int kKnownAcrossGames = 2;
// Known: found at the first chance in more than this share (percent) of the recent asks.
inline constexpr int kKnownAbovePercent = 50;
// Not known: found at the first chance in at most this share (percent) of them: rarely at once.
inline constexpr int kNotKnownUpToPercent = 25;
// Games recorded before asks were counted judge a fact by its hits among its tries (hits, wrong
// shots at it, its ship lost), as if one hit and one miss came first: not known below this
// share (percent), known from the second; the first three tries are too few.
inline constexpr int kOlderNotKnownBelowPercent = 50;
inline constexpr int kOlderKnownFromPercent = 85;

// A fact's counts summed over the games, and what the standing is drawn from.
struct FactSummary {
  FactTally total;            // every game
  int recentAsked = 0;        // the asks of the newest games, at least kRecentAsks when there are
  int recentFirstChance = 0;  // of them, found at the first chance
  int recentGames = 0;        // the games those asks came from
  int olderHits = 0;          // in games recorded before asks were counted: hits,
  int olderTries = 0;         // and hits, wrong shots at it and its ship lost
  bool oldGamesOnly = false;  // judged from those older games only
};

std::map<Fact, FactTally> SumFacts(const std::vector<StoredGame>& games);
std::map<Fact, FactSummary> SummariseFacts(const std::vector<StoredGame>& games);

// Ordered from the weakest; NotAsked last: nothing is known about the fact.
enum class Standing { NotKnown, Learning, Known, TooFew, NotAsked };
Standing StandingOf(const FactSummary& s);
// "known", "learning", "not known", "too few", "not asked": as the files write it.
const char* StandingLabel(Standing s);
// The mark in the fact's cell: "N", "L", "K", "?" or "" (not asked).
const char* StandingMark(Standing s);

struct Rgb {
  uint8_t r = 0, g = 0, b = 0;
  bool operator==(const Rgb&) const = default;
};
// The colours grow lighter from not known to learning, known, too few and not asked, so the
// grids read printed in black and white.
Rgb StandingColour(Standing s);
// The colour to write a cell's mark and number in, on its standing's colour.
Rgb StandingInk(Standing s);
std::string HexColour(Rgb c);

// The grids: multiplication rows are the first factor 0..9 and columns the second 0..9;
// division rows are the divisor 1..9 and columns the quotient 0..9.
enum class Grid { Multiply, Divide };
inline constexpr int kGridColumns = 10;
int GridRows(Grid g);
int GridFirstRow(Grid g);  // the value of the first row: 0 or 1
// The fact in a cell, by its row and column values.
Fact GridFact(Grid g, int row, int column);
// The number written in a fact's cell: how often it was asked (for a fact judged from older
// games only, how often it was tried there); -1 for none.
int CellNumber(const FactSummary& s);

// The five (or n) weakest facts: asked facts not known (then learning), the most asked first;
// never a fact that was only fired at.
std::vector<std::pair<Fact, FactSummary>> WeakestFacts(const std::map<Fact, FactSummary>& facts,
                                                       std::size_t n = 5);
// The fact taken most often for this one, with the times; nullopt when none.
std::optional<std::pair<Fact, int>> CommonestConfusion(const FactTally& t);
// "asked six times, found at once twice, found four times, 2.4 s to the shot; taken for 6 x 8
// twice" (the time is the median), or "asked three times, never found; taken for 6 x 8 twice".
std::string SummaryInWords(const FactSummary& s);
// "7 x 8 = 56: not known; " and the summary in words.
std::string FactInWords(const Fact& f, const FactSummary& s);
// The facts taken for this one, commonest first: "6 x 8 (2); 5 x 8 (1)".
std::string ConfusionsText(const FactTally& t);

struct AccuracyPoint {
  std::string label;  // "2026-12-21", or the week's Monday "2026-12-21"
  int hits = 0;
  int misses = 0;
};
// Per day, or per week (from its Monday) when the games span more than kDailyUpTo days; days or
// weeks without a shot are left out.
inline constexpr int kDailyUpTo = 42;
std::vector<AccuracyPoint> AccuracyOverTime(const std::vector<StoredGame>& games, bool* weekly);

}  // namespace gq
