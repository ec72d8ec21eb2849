#include "adaptive/from_record.h"

#include <algorithm>

namespace gq::adaptive {

Outcome OutcomeOf(const FactTally& t) {
  // Only the judged asks: one whose answer was found on another ship tells nothing of this fact.
  Outcome o;
  o.asked = std::max(0, JudgedAsks(t));
  o.found = std::min(t.found, o.asked);
  o.firstChance = std::min(t.firstChance, o.found);
  for (const auto& [fact, times] : t.takenFor) o.confused += times;
  return o;
}

Problem ProblemOf(const Fact& fact) {
  return {fact.operation == FactOperation::Divide, fact.first, fact.second};
}

std::vector<PlayedGame> PlayedGames(const std::vector<GameRecord>& games) {
  std::vector<PlayedGame> out;
  for (const GameRecord& g : games) {
    std::optional<int64_t> day = DayNumber(g.startedAt);
    if (!day) continue;
    PlayedGame p;
    p.day = *day;
    for (const auto& [fact, tally] : g.facts) {
      Outcome o = OutcomeOf(tally);
      if (o.asked > 0) p.facts[ProblemOf(fact)] += o;
    }
    // Kept even with no facts, so its day still counts as a session in BoxesFromHistory.
    out.push_back(std::move(p));
  }
  return out;
}

}  // namespace gq::adaptive
