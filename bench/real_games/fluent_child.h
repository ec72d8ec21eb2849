// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The fluent child: knows every fact and reads each ship in 0.05 to 0.3 s. What the record and
// its report make of such a child's games is the measure of whether the record judges a chance
// the child could take.
#include <cstdint>
#include <string>

#include "bench/real_games/child.h"

namespace gq::real_games {

// A child who always fires at a ship carrying the answer, after a reading time drawn evenly
// from [minReadingMs, maxReadingMs] (seeded: the same seed reads the same).
Child FluentChild(uint32_t seed, double minReadingMs = 50, double maxReadingMs = 300);

struct FluentPlan {
  std::string program;  // the built program
  std::string data;     // its game files
  std::string folder;   // where the record is kept (history.sqlite)
  int skill = 7;
  int days = 2;
  int gamesADay = 3;
  int minutes = 2;
  uint32_t seed = 1;
  bool keepTraces = false;  // each game's trace kept in folder as day-D-game-N.jsonl
};

// What the record says of the fluent child's games.
struct FluentResult {
  int asks = 0;         // judged asks (not found on a twin ship)
  int atOnce = 0;       // of them, found at once
  int judgedFacts = 0;  // facts asked kJudgedAfter times or more in kKnownAcrossGames games
  int knownFacts = 0;   // of them, called known
  int weakest = 0;      // facts the report lists among the weakest
  int games = 0;
  int earlierRuleGames = 0;  // games judged by the earlier rule (none, for new games)
};

// Plays the plan's games into a new record in plan.folder and reads it back.
Result<FluentResult> MeasureFluentChild(const FluentPlan& plan);

}  // namespace gq::real_games
