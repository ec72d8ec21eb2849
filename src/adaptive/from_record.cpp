#include "adaptive/from_record.h"

namespace gq::adaptive {

Outcome OutcomeOf(const FactTally& t) {
  Outcome o;
  o.asked = t.asked;
  o.found = t.found;
  o.firstChance = t.firstChance;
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
    out.push_back(std::move(p));
  }
  return out;
}

}  // namespace gq::adaptive

#include "record/store_sqlite.h"

namespace gq::adaptive {

Result<std::vector<GameRecord>> LoadPlayerGames(const std::string& path,
                                                const std::string& player) {
  // Only read: choosing problems never migrates, moves aside or checks the whole record, which
  // would hold up the window; the game's own recording opens it for writing later.
  Result<HistoryStore> store = HistoryStore::OpenToRead(path);
  if (!store) return Error{store.error().empty() ? "cannot open " + path : store.error()};
  Result<std::vector<StoredGame>> stored = store->LoadGames(player, "");
  if (!stored) return Error{stored.error()};
  std::vector<GameRecord> games;
  for (StoredGame& s : *stored) games.push_back(std::move(s.game));
  return games;
}

}  // namespace gq::adaptive
