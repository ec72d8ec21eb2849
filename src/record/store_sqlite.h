#pragma once
// The practice record on disk: one SQLite database (WAL mode, schema versioned and migrated),
// each game saved in one transaction. A file that is not a readable database is moved aside and
// a new one started; a full disk or a busy database fails the save and keeps what was saved.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "record/game_record.h"

struct sqlite3;

namespace gq {

// The schema this program writes; older databases are brought up to it when opened.
inline constexpr int kHistorySchemaVersion = 4;

struct PlayerSummary {
  std::string player;
  int games = 0;
  std::string lastPlayed;
};

class HistoryStore {
 public:
  // Opens or creates the database. A file that cannot be read as one is moved aside (notice says
  // where) and a new one started. nullptr when no usable database can be had; error says why.
  static std::unique_ptr<HistoryStore> Open(const std::string& path, std::string* notice,
                                            std::string* error);
  // Opens a record only to read it: the file is never written, moved or migrated (an older
  // schema is brought up to date in a copy in memory). nullptr when it is not a record this
  // program can read; error says why.
  static std::unique_ptr<HistoryStore> OpenToRead(const std::string& path, std::string* error);
  ~HistoryStore();
  HistoryStore(const HistoryStore&) = delete;
  HistoryStore& operator=(const HistoryStore&) = delete;

  // Saves one game with its facts, all or nothing. False and error on failure.
  bool SaveGame(const std::string& player, const GameRecord& game, std::string* error);

  // The player's games started on or after the local date since ("YYYY-MM-DD", "" for all),
  // oldest first, each with its facts.
  std::optional<std::vector<StoredGame>> LoadGames(const std::string& player,
                                                   const std::string& since, std::string* error);
  std::optional<std::vector<PlayerSummary>> Players(std::string* error);
  // Deletes every game of the player (overwriting the deleted content); the number deleted.
  std::optional<int> ForgetPlayer(const std::string& player, std::string* error);

  const std::string& path() const { return path_; }

 private:
  HistoryStore(sqlite3* db, std::string path) : db_(db), path_(std::move(path)) {}
  sqlite3* db_;
  std::string path_;
};

}  // namespace gq
