// The player's games read from the desktop's record (its database), for adaptive practice.
#include "adaptive/from_record.h"
#include "record/record_file.h"
#include "record/store_sqlite.h"

namespace gq::adaptive {

Result<std::vector<GameRecord>> LoadPlayerGames(const std::string& path,
                                                const std::string& player) {
  // Only read: choosing problems never migrates, moves aside or checks the whole record, which
  // would hold up the window; the game's own recording opens it for writing later.
  // A new player's first game: no record yet (or one another program is just starting) holds
  // no games of theirs, which is no error.
  const FileIdentity file = IdentityAt(path);
  if (!file.exists || (file.regular && file.size == 0)) return std::vector<GameRecord>{};
  Result<HistoryStore> store = HistoryStore::OpenToRead(path);
  if (!store && store.error() == "it holds no practice record") return std::vector<GameRecord>{};
  if (!store) return Error{store.error().empty() ? "cannot open " + path : store.error()};
  Result<std::vector<StoredGame>> stored = store->LoadGames(player, "");
  if (!stored) return Error{stored.error()};
  std::vector<GameRecord> games;
  for (StoredGame& s : *stored) games.push_back(std::move(s.game));
  return games;
}

}  // namespace gq::adaptive
