#pragma once
// The practice record's games as the scheduler reads them. The only place that knows the
// record's counts: what the scheduler needs of a fact is how often it was asked (the judged asks:
// an ask whose answer was found on a twin ship tells nothing of it), found, found at the first
// chance and taken for another (games recorded before the record kept asks give nothing).
#include <vector>

#include "adaptive/leitner.h"
#include "record/game_record.h"

namespace gq::adaptive {

Outcome OutcomeOf(const FactTally& tally);
Problem ProblemOf(const Fact& fact);
// The games (any order); a game whose date cannot be read is left out.
std::vector<PlayedGame> PlayedGames(const std::vector<GameRecord>& games);

}  // namespace gq::adaptive

#include <string>

#include "result/result.h"

namespace gq::adaptive {

// The player's games in the record at path; fails with why when the record cannot be read
// (damaged, locked, not there); an empty list for a player who has no games in it yet.
Result<std::vector<GameRecord>> LoadPlayerGames(const std::string& path, const std::string& player);

}  // namespace gq::adaptive
