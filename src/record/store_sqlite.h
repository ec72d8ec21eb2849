#pragma once
// The practice record on disk: one SQLite database (WAL mode, schema versioned and migrated),
// each game saved in one transaction. A file that is not a readable database is moved aside and
// a new one started (one program at a time, under the lock beside it, and never a database in
// use); a full disk or a busy database fails the save and keeps what was saved. The report
// reads a record without changing it.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "record/game_record.h"
#include "record/record_file.h"
#include "result/result.h"

struct sqlite3;

namespace gq {

// The schema this program writes; older databases are brought up to it when opened.
inline constexpr int kHistorySchemaVersion = 7;

// One player of a record: the games of one key (names/player_key.h), however the name was
// written.
struct PlayerSummary {
  std::string player;  // as first written
  int games = 0;
  std::string lastPlayed;
  std::string key;
  struct Spelling {
    std::string name;
    int games = 0;
  };
  std::vector<Spelling> spellings;  // every way the name was written, the first first
};

// How a record is opened. The default is the player's own record in a game.
struct HistoryOpening {
  // Nothing is created, migrated, moved or written (the report). An older record is read through
  // a migrated copy in memory.
  bool readOnly = false;
  // A missing file becomes a new record.
  bool create = true;
  // A file that cannot be read as a database is moved aside and a new record started; when
  // onlyOurs, only a damaged record of this game is, and any other file is refused and left as
  // it is (a file the player named).
  bool moveAside = true;
  bool onlyOurs = false;
  // The whole file is read through to find damage before it is used. The check stops, and the
  // opening fails ("stopped"), as soon as stop (when given) says so.
  bool checkIntegrity = true;
  std::function<bool()> stop;
  // How long a statement waits for another program that is writing.
  int busyTimeoutMs = 10000;

  static HistoryOpening NamedByThePlayer();
  static HistoryOpening ForReading();
  static HistoryOpening ForChanging();  // an existing record only, never moved aside
};

class HistoryStore {
 public:
  // Opens (or creates, see how) the database; fails with why when no usable database can be
  // had. notice says where a file moved aside went.
  static Result<HistoryStore> Open(const std::string& path, std::string* notice,
                                   const HistoryOpening& how = {});
  // Opens a record only to read it: the file is never written, moved or migrated (an older
  // schema is brought up to date in a copy in memory). Fails with why when it is not a record
  // this program can read.
  static Result<HistoryStore> OpenToRead(const std::string& path);
  ~HistoryStore();
  HistoryStore(HistoryStore&& other) noexcept;
  HistoryStore(const HistoryStore&) = delete;
  HistoryStore& operator=(const HistoryStore&) = delete;

  // Saves one game with its facts, all or nothing.
  Status SaveGame(const std::string& player, const GameRecord& game);

  // The games of the player's key started on or after the local date since ("YYYY-MM-DD", ""
  // for all), oldest first, each with its facts.
  Result<std::vector<StoredGame>> LoadGames(const std::string& player, const std::string& since);
  // The players, ordered by key.
  Result<std::vector<PlayerSummary>> Players();
  // Deletes every game of the player's key (or, when onlyAsWritten is given, only those of that
  // name as written: a record made before the keys may hold two children whose names fold
  // together), overwriting the deleted content in the file and emptying its log.
  struct Forgotten {
    int games = 0;
    std::vector<std::string> names;  // as stored
    bool logEmptied = true;  // false: another program kept the log, and the content in it, open
  };
  Result<Forgotten> ForgetPlayer(const std::string& player, const std::string& onlyAsWritten = "");

  const std::string& path() const { return path_; }

 private:
  HistoryStore(sqlite3* db, std::string path) : db_(db), path_(std::move(path)) {}
  static Result<HistoryStore> CopyToRead(const std::string& path);
  sqlite3* db_;
  std::string path_;
  std::unique_ptr<RecordHold> hold_;  // the file kept locked while it is open (not in the report)
};

}  // namespace gq
