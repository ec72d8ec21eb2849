#include "adaptive/from_record.h"

namespace gq::adaptive {

namespace {

// A record that judges the facts that were asked (asked, found, first chance, the facts taken
// for it) is read as it is; one that counts only the ships (shown, hit, fired at wrongly,
// reached a building) is read as well as it can be: a hit as found, and found at the first
// chance when the fact lost no ship to a building.
template <typename T>
Outcome Read(const T& t) {
  Outcome o;
  if constexpr (requires { t.asked, t.found, t.firstChance, t.takenFor; }) {
    o.asked = t.asked;
    o.found = t.found;
    o.firstChance = t.firstChance;
    for (const auto& [fact, times] : t.takenFor) o.confused += times;
  } else {
    o.asked = t.hit + t.reachedBuilding;
    o.found = t.hit;
    o.firstChance = t.reachedBuilding == 0 ? t.hit : 0;
    o.confused = 0;
  }
  return o;
}

}  // namespace

Outcome OutcomeOf(const FactTally& tally) {
  return Read(tally);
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

std::optional<std::vector<GameRecord>> LoadPlayerGames(const std::string& path,
                                                       const std::string& player,
                                                       std::string* why) {
  std::string notice, error;
  std::unique_ptr<HistoryStore> store = HistoryStore::Open(path, &notice, &error);
  if (!store) {
    *why = error.empty() ? "cannot open " + path : error;
    return std::nullopt;
  }
  std::optional<std::vector<StoredGame>> stored = store->LoadGames(player, "", &error);
  if (!stored) {
    *why = error;
    return std::nullopt;
  }
  std::vector<GameRecord> games;
  for (StoredGame& s : *stored) games.push_back(std::move(s.game));
  return games;
}

}  // namespace gq::adaptive
