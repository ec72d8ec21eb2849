#include "record/store_sqlite.h"

#include <sqlite3.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <functional>
#include <random>
#include <thread>
#include <utility>

#include "names/player_key.h"
#include "record/record_file.h"
#include "record/sqlite_guard.h"

namespace gq {
namespace {

// Marks the file as ours ("GQEX"), so another program's database is never taken for one.
constexpr int kApplicationId = 0x47514558;
// Opening tries again this often when another program keeps the database busy.
constexpr int kOpenAttempts = 5;
// ... and this often when the file changed under it (another program moved it aside).
constexpr int kChangedAttempts = 20;
// The exclusive lock on the record is held for a moment (a rename); waiting longer for it means
// something is wrong.
constexpr std::chrono::milliseconds kLockWait{5000};
// How long a damaged file is given for the programs that have it open to close it (those that
// found it damaged too close it at once).
constexpr std::chrono::milliseconds kInUseWait{2000};

// Version 1: games and their facts.
constexpr const char* kSchemaVersion1 = R"sql(
CREATE TABLE games(
  id INTEGER PRIMARY KEY,
  player TEXT NOT NULL,
  started_unix INTEGER NOT NULL,
  started_at TEXT NOT NULL,
  skill_level INTEGER NOT NULL,
  problem_range INTEGER NOT NULL,
  run_minutes INTEGER NOT NULL,
  joystick INTEGER NOT NULL,
  ending TEXT NOT NULL,
  hits INTEGER NOT NULL,
  misses INTEGER NOT NULL);
CREATE TABLE facts(
  game_id INTEGER NOT NULL REFERENCES games(id) ON DELETE CASCADE,
  operation TEXT NOT NULL CHECK(operation IN ('multiply', 'divide')),
  first INTEGER NOT NULL,
  second INTEGER NOT NULL,
  shown INTEGER NOT NULL,
  hit INTEGER NOT NULL,
  fired_at_wrongly INTEGER NOT NULL,
  reached_building INTEGER NOT NULL,
  PRIMARY KEY(game_id, operation, first, second)) WITHOUT ROWID;
)sql";

// Version 2: the practice set, rounds and length of each game; games found by player and date.
constexpr const char* kMigrationTo2 = R"sql(
ALTER TABLE games ADD COLUMN tables TEXT NOT NULL DEFAULT '';
ALTER TABLE games ADD COLUMN ops TEXT NOT NULL DEFAULT 'both';
ALTER TABLE games ADD COLUMN rounds INTEGER NOT NULL DEFAULT 0;
ALTER TABLE games ADD COLUMN played_ms INTEGER NOT NULL DEFAULT 0;
CREATE INDEX games_by_player ON games(player, started_at);
)sql";

// Version 3: per fact the times it was asked, found, found at the first chance, found on another
// ship with its answer, and how long each find took (milliseconds, separated by spaces), and the
// facts taken for it. Games saved before keep asks_counted 0: their facts hold only the counts of
// version 1.
constexpr const char* kMigrationTo3 = R"sql(
ALTER TABLE games ADD COLUMN asks_counted INTEGER NOT NULL DEFAULT 0;
ALTER TABLE facts ADD COLUMN asked INTEGER NOT NULL DEFAULT 0;
ALTER TABLE facts ADD COLUMN found INTEGER NOT NULL DEFAULT 0;
ALTER TABLE facts ADD COLUMN first_chance INTEGER NOT NULL DEFAULT 0;
ALTER TABLE facts ADD COLUMN found_elsewhere INTEGER NOT NULL DEFAULT 0;
ALTER TABLE facts ADD COLUMN found_ms TEXT NOT NULL DEFAULT '';
CREATE TABLE confusions(
  game_id INTEGER NOT NULL REFERENCES games(id) ON DELETE CASCADE,
  operation TEXT NOT NULL CHECK(operation IN ('multiply', 'divide')),
  first INTEGER NOT NULL,
  second INTEGER NOT NULL,
  taken_operation TEXT NOT NULL CHECK(taken_operation IN ('multiply', 'divide')),
  taken_first INTEGER NOT NULL,
  taken_second INTEGER NOT NULL,
  times INTEGER NOT NULL,
  PRIMARY KEY(game_id, operation, first, second, taken_operation, taken_first, taken_second))
  WITHOUT ROWID;
)sql";

// Version 4: each game's own id (uid), kept by every copy of the record so that a game read
// from two copies counts once. New games get a random one; older games one made of what they
// hold (player, start, length, hits, misses and their number in the file), so copies of the
// same older record give the same ids.
constexpr const char* kMigrationTo4 = R"sql(
ALTER TABLE games ADD COLUMN uid TEXT NOT NULL DEFAULT '';
UPDATE games SET uid = 'g' || id || '-' || started_unix || '-' || played_ms || '-' || hits || '-'
  || misses || '-' || lower(hex(started_at)) || '-' || lower(hex(player));
CREATE UNIQUE INDEX games_by_uid ON games(uid);
)sql";

// Version 5: the rule that judged each game's first chances (ChanceRule). Games saved before
// were judged by the earlier one (1) and keep their counts.
constexpr const char* kMigrationTo5 = R"sql(
ALTER TABLE games ADD COLUMN chance_rule INTEGER NOT NULL DEFAULT 1;
)sql";

// Version 6: each game's player key (names/player_key.h) beside the name as written, found by
// it: the games of "Ana", "ana" and " ANA " are one child's. Older games get theirs from their
// names (gorbel_player_key, the program's own function), and keep the names as written.
constexpr const char* kMigrationTo6 = R"sql(
ALTER TABLE games ADD COLUMN player_key TEXT NOT NULL DEFAULT '';
UPDATE games SET player_key = gorbel_player_key(player);
CREATE INDEX games_by_player_key ON games(player_key, started_at);
)sql";

// Version 7: whether adaptive practice dealt each game. Games saved before read as not adaptive.
constexpr const char* kMigrationTo7 = R"sql(
ALTER TABLE games ADD COLUMN adaptive INTEGER NOT NULL DEFAULT 0;
)sql";

constexpr const char* kMigrations[kHistorySchemaVersion] = {
    kSchemaVersion1, kMigrationTo2, kMigrationTo3, kMigrationTo4,
    kMigrationTo5,   kMigrationTo6, kMigrationTo7};

// A new game's id: 128 random bits in hex.
std::string NewGameUid() {
  std::random_device random;
  std::string uid;
  for (int i = 0; i < 4; ++i) {
    char part[9];
    std::snprintf(part, sizeof part, "%08x", static_cast<unsigned>(random()));
    uid += part;
  }
  return uid;
}

std::string JoinMs(const std::vector<int>& ms) {
  std::string text;
  for (int m : ms) {
    if (!text.empty()) text += ' ';
    text += std::to_string(m);
  }
  return text;
}

// The times as JoinMs wrote them; anything else in the text is skipped.
std::vector<int> SplitMs(const std::string& text) {
  std::vector<int> ms;
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && text[i] == ' ') ++i;
    std::size_t end = i;
    while (end < text.size() && text[end] != ' ') ++end;
    int value = 0;
    const auto [stop, ec] = std::from_chars(text.data() + i, text.data() + end, value);
    if (ec == std::errc() && stop == text.data() + end && value >= 0) ms.push_back(value);
    i = end;
  }
  return ms;
}

FactOperation OperationNamed(const std::string& name) {
  return name == "divide" ? FactOperation::Divide : FactOperation::Multiply;
}

std::string Message(sqlite3* db, int rc) {
  const int code = rc & 0xFF;
  const int system = db != nullptr ? sqlite3_system_errno(db) : 0;
  if (code == SQLITE_FULL || system == ENOSPC) return "the disk is full";
  if (code == SQLITE_BUSY || code == SQLITE_LOCKED) return "another program kept it busy";
  if (code == SQLITE_READONLY) return "it cannot be written (read-only)";
  if (code == SQLITE_INTERRUPT && QueryTimedOut()) {
    return "reading it took longer than " + std::to_string(kQueryTimeLimit.count() / 1000) +
           " seconds, so it is no practice record as this game writes it";
  }
  if (code == SQLITE_CANTOPEN && system == ENODEV) return "it is not a regular file";
  std::string text = db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
  if ((code == SQLITE_IOERR || code == SQLITE_CANTOPEN) && system != 0) {
    text += std::string(" (") + std::strerror(system) + ")";
  }
  return text;
}

Status Exec(sqlite3* db, const char* sql) {
  const int rc = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
  if (rc == SQLITE_OK) return {};
  return Error{Message(db, rc)};
}

// A prepared statement, finalized at the end of its scope.
class Statement {
 public:
  Statement(sqlite3* db, const char* sql) : db_(db) {
    rc_ = sqlite3_prepare_v2(db, sql, -1, &s_, nullptr);
  }
  ~Statement() { sqlite3_finalize(s_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  bool ok() const { return rc_ == SQLITE_OK || rc_ == SQLITE_ROW || rc_ == SQLITE_DONE; }
  int rc() const { return rc_; }
  Statement& Bind(int i, int64_t v) {
    if (ok()) rc_ = sqlite3_bind_int64(s_, i, v);
    return *this;
  }
  Statement& Bind(int i, const std::string& v) {
    if (ok())
      rc_ = sqlite3_bind_text(s_, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
    return *this;
  }
  // True while there is a row; rc() tells an error from the end.
  bool Step() {
    if (!ok()) return false;
    rc_ = sqlite3_step(s_);
    return rc_ == SQLITE_ROW;
  }
  // Runs a statement that returns no rows, and makes it ready to be bound and run again.
  bool Run() {
    Step();
    const bool done = rc_ == SQLITE_DONE;
    if (done) Reset();
    return done;
  }
  void Reset() {
    sqlite3_reset(s_);
    rc_ = SQLITE_OK;
  }
  int64_t Int(int column) const { return sqlite3_column_int64(s_, column); }
  // A count: one out of the range an int holds stays out of the range a game can hold.
  int Count(int column) const {
    return static_cast<int>(std::clamp<int64_t>(Int(column), -1, int64_t{kMostInAGame} + 1));
  }
  std::string Text(int column) const {
    const unsigned char* t = sqlite3_column_text(s_, column);
    return t != nullptr ? reinterpret_cast<const char*>(t) : "";
  }
  gq::Error Failure() const { return {Message(db_, rc_)}; }

 private:
  sqlite3* db_;
  sqlite3_stmt* s_ = nullptr;
  int rc_;
};

std::optional<int64_t> ReadInt(sqlite3* db, const char* sql, int* rc) {
  Statement s(db, sql);
  if (s.Step()) return s.Int(0);
  *rc = s.rc();
  return std::nullopt;
}

// The cases where the file itself is not a readable database.
bool IsUnreadable(int rc) {
  const int code = rc & 0xFF;
  return code == SQLITE_NOTADB || code == SQLITE_CORRUPT;
}

// Busy: another program held the database longer than the busy timeout (or in a way SQLite does
// not wait for); trying again a moment later works.
// Old: a record of an earlier version, opened for reading only (not migrated).
enum class Outcome { Ready, Unreadable, Refused, Busy, Old };

bool IsBusy(int rc) {
  const int code = rc & 0xFF;
  return code == SQLITE_BUSY || code == SQLITE_LOCKED;
}

// Sets the database up for use, migrating an older schema. Unreadable: the file is not a
// database we can read; Refused: it is readable but not ours to change (error says why).
// Nothing is written before the file is known to be ours, and whose it is is read in one
// transaction, so another program's half-made record is never taken for a foreign database.
// gorbel_player_key(name): the player key of the name, for the migration that adds the keys.
int AddPlayerKeyFunction(sqlite3* db) {
  return sqlite3_create_function(
      db, "gorbel_player_key", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
      [](sqlite3_context* context, int, sqlite3_value** values) {
        const unsigned char* text = sqlite3_value_text(values[0]);
        const int bytes = sqlite3_value_bytes(values[0]);
        const std::string key =
            PlayerKey(std::string_view(text != nullptr ? reinterpret_cast<const char*>(text) : "",
                                       static_cast<std::size_t>(bytes)));
        sqlite3_result_text(context, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
      },
      nullptr, nullptr);
}

Outcome PrepareSteps(sqlite3* db, const HistoryOpening& how, std::string* error) {
  int rc = sqlite3_busy_timeout(db, how.busyTimeoutMs);
  LimitQueries(db);
  auto failed = [&](int code) {
    if (error != nullptr) *error = Message(db, code);
    return Outcome::Refused;
  };
  if ((rc = AddPlayerKeyFunction(db)) != SQLITE_OK) return failed(rc);
  auto fail = [&](int code) {
    if (error != nullptr) *error = Message(db, code);
    if (IsBusy(code)) return Outcome::Busy;
    return IsUnreadable(code) ? Outcome::Unreadable : Outcome::Refused;
  };
  if (how.checkIntegrity) {
    // Bounded by the file's size, however long that takes: no time limit, only stop.
    LimitQueries(db, std::chrono::hours(24 * 365), how.stop ? &how.stop : nullptr);
    Statement check(db, "PRAGMA quick_check");
    const bool stepped = check.Step();
    LimitQueries(db);
    if (!stepped && (check.rc() & 0xFF) == SQLITE_INTERRUPT) {
      if (error != nullptr) *error = "stopped";
      return Outcome::Refused;
    }
    if (!stepped) return fail(check.rc());
    if (check.Text(0) != "ok") {
      if (error != nullptr) *error = "it is damaged (" + check.Text(0) + ")";
      return Outcome::Unreadable;
    }
  }
  if (!how.readOnly && sqlite3_db_readonly(db, "main") == 1) {
    if (error != nullptr) *error = Message(db, SQLITE_READONLY);
    return Outcome::Refused;
  }
  // Whose it is and which version, in the transaction the caller opened.
  auto readVersion = [&](int64_t* version) {
    const std::optional<int64_t> v = ReadInt(db, "PRAGMA user_version", &rc);
    const std::optional<int64_t> app = ReadInt(db, "PRAGMA application_id", &rc);
    const std::optional<int64_t> tables = ReadInt(db, "SELECT count(*) FROM sqlite_master", &rc);
    if (!v || !app || !tables) return fail(rc);
    const bool empty = *tables == 0 && *v == 0 && *app == 0;
    if (empty && how.readOnly) {
      if (error != nullptr) *error = "it is not a practice record (an empty database)";
      return Outcome::Refused;
    }
    if (!empty && *app != kApplicationId) {
      if (error != nullptr) *error = "it is another program's database";
      return Outcome::Refused;
    }
    if (*v > kHistorySchemaVersion) {
      if (error != nullptr) {
        *error =
            "it was written by a newer version of the game (schema " + std::to_string(*v) + ")";
      }
      return Outcome::Refused;
    }
    *version = *v;
    return Outcome::Ready;
  };
  auto rollback = [&](Outcome o) {
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    return o;
  };
  int64_t version = 0;
  if ((rc = sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr)) != SQLITE_OK) return fail(rc);
  if (const Outcome o = readVersion(&version); o != Outcome::Ready) return rollback(o);
  rollback(Outcome::Ready);
  if (how.readOnly) return version == kHistorySchemaVersion ? Outcome::Ready : Outcome::Old;
  // Durable at each commit even through a power cut; WAL keeps readers and a writer apart.
  {
    Statement wal(db, "PRAGMA journal_mode=WAL");
    if (!wal.Step()) return fail(wal.rc());
  }
  if ((rc = sqlite3_exec(db, "PRAGMA synchronous=FULL; PRAGMA foreign_keys=ON", nullptr, nullptr,
                         nullptr)) != SQLITE_OK) {
    return fail(rc);
  }
  // Already as this program writes it: nothing to create, and no need to wait for a writer.
  if (version == kHistorySchemaVersion) return Outcome::Ready;
  // Read again under the write lock: another program may have created or migrated it meanwhile.
  if ((rc = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr)) != SQLITE_OK) {
    return fail(rc);
  }
  if (const Outcome o = readVersion(&version); o != Outcome::Ready) return rollback(o);
  if (version == kHistorySchemaVersion) return rollback(Outcome::Ready);
  auto refused = [&](const Status& s) {
    if (error != nullptr) *error = s.error();
    return rollback(Outcome::Refused);
  };
  for (int64_t v = version; v < kHistorySchemaVersion; ++v) {
    if (Status migrated = Exec(db, kMigrations[v]); !migrated) return refused(migrated);
  }
  const std::string stamp = "PRAGMA user_version=" + std::to_string(kHistorySchemaVersion) +
                            "; PRAGMA application_id=" + std::to_string(kApplicationId);
  if (Status stamped = Exec(db, stamp.c_str()); !stamped) return refused(stamped);
  if (Status committed = Exec(db, "COMMIT"); !committed) return refused(committed);
  return Outcome::Ready;
}

// Prepared, and then the schema checked: a file that has the record's stamp but not its tables
// (a view where a table should be, a column missing) is refused before any query reads it.
Outcome Prepare(sqlite3* db, const HistoryOpening& how, std::string* error) {
  const Outcome o = PrepareSteps(db, how, error);
  if (o != Outcome::Ready) return o;
  if (const std::string why = CheckRecordSchema(db); !why.empty()) {
    if (error != nullptr)
      *error = "it is not a practice record as this game writes it (" + why + ")";
    return Outcome::Refused;
  }
  return o;
}

// "file:" URI of a path, for the URI parameters; the characters that mean something in a URI
// are escaped.
std::string FileUri(const std::string& path) {
  std::string uri = "file:";
  for (const unsigned char c : path) {
    if (c == '%' || c == '?' || c == '#' || c < 0x20 || c >= 0x7F) {
      char escaped[4];
      std::snprintf(escaped, sizeof escaped, "%%%02X", c);
      uri += escaped;
    } else {
      uri += static_cast<char>(c);
    }
  }
  return uri;
}

// Opens path for reading only. Where the folder or the disk cannot be written (so SQLite could
// not make the shared index it reads a log with), the file is read as it stands (immutable). An
// older record is copied into memory and the copy migrated.
Outcome OpenForReading(const std::string& path, const HistoryOpening& how, sqlite3** out,
                       std::string* why) {
  const std::string uri = FileUri(path) + (FolderWritable(path) ? "" : "?immutable=1");
  sqlite3* db = nullptr;
  int rc = sqlite3_open_v2(uri.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
  Outcome outcome = Outcome::Refused;
  if (rc == SQLITE_OK) {
    outcome = Prepare(db, how, why);
  } else {
    *why = Message(db, rc);
  }
  if (outcome == Outcome::Old) {
    sqlite3* copy = nullptr;
    rc = sqlite3_open(":memory:", &copy);
    sqlite3_backup* backup =
        rc == SQLITE_OK ? sqlite3_backup_init(copy, "main", db, "main") : nullptr;
    rc = SQLITE_NOMEM;
    if (backup != nullptr) {
      sqlite3_backup_step(backup, -1);
      rc = sqlite3_backup_finish(backup);
    }
    sqlite3_close(db);
    db = copy;
    HistoryOpening migrate;
    migrate.checkIntegrity = false;
    outcome = Outcome::Refused;
    if (rc != SQLITE_OK) {
      *why = Message(copy, rc);
    } else {
      outcome = Prepare(copy, migrate, why);
    }
  }
  if (outcome == Outcome::Ready) {
    *out = db;
  } else {
    sqlite3_close(db);
  }
  return outcome;
}

// A transaction that rolls back unless committed.
class Transaction {
 public:
  explicit Transaction(sqlite3* db) : db_(db) {}
  ~Transaction() {
    if (open_) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
  }
  // IMMEDIATE takes the write lock at once (waiting for another writer); a plain BEGIN reads.
  Status Begin(const char* how = "BEGIN IMMEDIATE") {
    Status begun = Exec(db_, how);
    open_ = begun.ok();
    return begun;
  }
  Status Commit() {
    Status committed = Exec(db_, "COMMIT");
    if (committed) open_ = false;
    return committed;
  }

 private:
  sqlite3* db_;
  bool open_ = false;
};

}  // namespace

HistoryOpening HistoryOpening::NamedByThePlayer() {
  HistoryOpening how;
  how.onlyOurs = true;
  return how;
}

HistoryOpening HistoryOpening::ForReading() {
  HistoryOpening how;
  how.readOnly = true;
  how.create = false;
  how.moveAside = false;
  how.checkIntegrity = false;
  return how;
}

HistoryOpening HistoryOpening::ForChanging() {
  HistoryOpening how;
  how.create = false;
  how.moveAside = false;
  return how;
}

Result<HistoryStore> HistoryStore::Open(const std::string& path, std::string* notice,
                                        const HistoryOpening& how) {
  auto refuse = [&](const std::string& why) {
    return Error{"the practice record " + path + " cannot be used: " + why};
  };
  OpenOnlyRegularFiles();
  const FileIdentity first = IdentityAt(path);
  if (first.exists && !first.regular) return refuse("it is not a regular file");
  if (!first.exists && !how.create) return refuse("there is no such file");
  if (how.readOnly) {
    if (first.size == 0) return refuse("it is not a practice record (an empty file)");
    if (!StartsAsDatabase(path)) return refuse("it is not a practice record (not a database)");
    std::string why;
    sqlite3* db = nullptr;
    if (OpenForReading(path, how, &db, &why) != Outcome::Ready) return refuse(why);
    return HistoryStore(db, path);
  }
  // SQLite keeps its log and index beside the record.
  if (first.exists && !FolderWritable(path)) {
    return refuse("it cannot be written (read-only: its folder cannot be written)");
  }
  std::error_code ec;
  const std::filesystem::path parent = std::filesystem::path(path).parent_path();
  if (!first.exists && !parent.empty()) std::filesystem::create_directories(parent, ec);
  bool movedAside = false;
  int busy = 0, changed = 0;
  while (true) {
    sqlite3* db = nullptr;
    std::string why;
    Outcome outcome = Outcome::Ready;
    const FileIdentity before = IdentityAt(path);
    const int flags = SQLITE_OPEN_READWRITE | (how.create ? SQLITE_OPEN_CREATE : 0);
    const int rc = sqlite3_open_v2(path.c_str(), &db, flags, nullptr);
    const FileIdentity opened = IdentityAt(path);
    // Held by every program that has the record open, so nobody moves it aside meanwhile.
    auto hold = std::make_unique<RecordHold>();
    if (rc != SQLITE_OK) {
      why = Message(db, rc);
      outcome = IsBusy(rc)         ? Outcome::Busy
                : IsUnreadable(rc) ? Outcome::Unreadable
                                   : Outcome::Refused;
    } else if (Status held = hold->Take(path, false, kLockWait); !held) {
      why = held.error();
      outcome = Outcome::Busy;
      if (!IdentityAt(path).SameFile(opened)) {
        // Moved aside by another program meanwhile (and perhaps not yet started anew).
        sqlite3_close(db);
        if (++changed < kChangedAttempts) {
          std::this_thread::sleep_for(std::chrono::milliseconds(20));
          continue;
        }
        return refuse("it keeps being replaced");
      }
    } else if ((before.exists && !before.SameFile(opened)) || !hold->StillAt(path) ||
               !opened.SameFile(hold->identity())) {
      // Replaced while being opened (moved aside by another program): open what is there now.
      sqlite3_close(db);
      hold->Release();
      if (++changed < kChangedAttempts) continue;
      return refuse("it keeps being replaced");
    } else {
      outcome = Prepare(db, how, &why);
    }
    if (outcome == Outcome::Ready) {
      HistoryStore store(db, path);
      store.hold_ = std::move(hold);
      return store;
    }
    sqlite3_close(db);
    hold->Release();
    if (outcome == Outcome::Busy && ++busy < kOpenAttempts) {
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      continue;
    }
    if (outcome != Outcome::Unreadable || movedAside) return refuse(why);
    if (!how.moveAside || (how.onlyOurs && !LooksLikeDatabaseOf(path, kApplicationId))) {
      return Error{"the file " + path + " is not a practice record (" + why +
                   "); it is left as it is"};
    }
    // One program at a time moves it aside, and only the very file found damaged: when another
    // program has moved it meanwhile, the file now at the path is opened instead.
    RecordHold exclusive;
    // The other programs that found it damaged let go at once; one that keeps its hold has it
    // open for use.
    if (Status held = exclusive.Take(path, true, kLockWait); !held) {
      if (!IdentityAt(path).SameFile(opened) && ++changed < kChangedAttempts) continue;
      return refuse(why + "; it is left as it is: " + held.error() +
                    (held.error().find("locked") != std::string::npos ? " (it is in use)" : ""));
    }
    if (!exclusive.StillAt(path) || !exclusive.identity().SameFile(opened)) {
      if (++changed < kChangedAttempts) continue;
      return refuse(why + "; it keeps being replaced");
    }
    const auto deadline = std::chrono::steady_clock::now() + kInUseWait;
    while (DatabaseInUse(path) && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (DatabaseInUse(path)) {
      return refuse(why + "; another program has it open, so it is left as it is");
    }
    const Result<std::string> aside = MoveAsideUnderNewName(path);
    if (!aside) {
      return Error{"the practice record " + path + " cannot be read (" + why + ") and " +
                   aside.error()};
    }
    movedAside = true;
    if (notice != nullptr) {
      *notice = "the practice record " + path + " could not be read (" + why +
                "); it was moved to " + *aside + " and a new one started";
    }
  }
}

Result<HistoryStore> HistoryStore::OpenToRead(const std::string& path) {
  OpenOnlyRegularFiles();
  const FileIdentity first = IdentityAt(path);
  if (!first.exists) return Error{"there is no such file"};
  if (!first.regular) return Error{"it is not a regular file"};
  // Another program saving may hold the file a moment (its log being set up or emptied): waited
  // for as a save waits.
  for (int attempt = 1;; ++attempt) {
    Result<HistoryStore> store = CopyToRead(path);
    if (store || store.error() != Message(nullptr, SQLITE_BUSY) || attempt == kOpenAttempts) {
      return store;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
}

Result<HistoryStore> HistoryStore::CopyToRead(const std::string& path) {
  auto fail = [&](sqlite3* db, const std::string& why) {
    sqlite3_close(db);
    return Error{why};
  };
  // Read as it is, write-ahead log included; a folder that cannot be written (a read-only stick)
  // cannot hold the log's index, so there the file is read as it stands.
  sqlite3* file = nullptr;
  const std::string uri = FileUri(path);
  int rc = sqlite3_open_v2(uri.c_str(), &file, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
  sqlite3* memory = nullptr;
  if (rc == SQLITE_OK) rc = sqlite3_open_v2(":memory:", &memory, SQLITE_OPEN_READWRITE, nullptr);
  if (rc != SQLITE_OK) {
    const std::string why = Message(file, rc);
    sqlite3_close(memory);
    return fail(file, why);
  }
  sqlite3_busy_timeout(file, HistoryOpening{}.busyTimeoutMs);
  auto copy = [&](sqlite3* from) {
    sqlite3_backup* b = sqlite3_backup_init(memory, "main", from, "main");
    if (b == nullptr) return sqlite3_errcode(memory);
    const int step = sqlite3_backup_step(b, -1);
    const int done = sqlite3_backup_finish(b);
    return step == SQLITE_DONE ? done : step;
  };
  rc = copy(file);
  if ((rc & 0xFF) == SQLITE_CANTOPEN || (rc & 0xFF) == SQLITE_READONLY) {
    sqlite3_close(file);
    file = nullptr;
    const std::string fixed = FileUri(path) + "?immutable=1";
    rc = sqlite3_open_v2(fixed.c_str(), &file, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
    if (rc == SQLITE_OK) rc = copy(file);
  }
  if (rc != SQLITE_OK) {
    // The copy's failure is the backup's, not the file connection's (whose message would be
    // "not an error").
    const int code = rc & 0xFF;
    const std::string why = code == SQLITE_NOTADB
                                ? "it is not a practice record (" + Message(nullptr, rc) + ")"
                            : code == SQLITE_CORRUPT || code == SQLITE_IOERR
                                ? "it is damaged (" + Message(nullptr, rc) + ")"
                                : Message(nullptr, rc);
    sqlite3_close(memory);
    return fail(file, why);
  }
  sqlite3_close(file);
  std::string why;
  {
    int tablesRc = 0;
    const std::optional<int64_t> tables =
        ReadInt(memory, "SELECT count(*) FROM sqlite_master", &tablesRc);
    if (tables && *tables == 0) return fail(memory, "it holds no practice record");
  }
  // The copy in memory is checked whole (quickly, as it is in memory): a record damaged inside
  // is refused here rather than halfway through a report.
  HistoryOpening inMemory;
  switch (Prepare(memory, inMemory, &why)) {
    case Outcome::Ready:
      return HistoryStore(memory, path);
    case Outcome::Unreadable:
      return fail(memory, why.starts_with("it is") ? why : "it is damaged (" + why + ")");
    default:
      return fail(memory, why);
  }
}

HistoryStore::~HistoryStore() {
  sqlite3_close(db_);
  if (hold_) hold_->Release();  // only after SQLite has let go of the file
}

HistoryStore::HistoryStore(HistoryStore&& other) noexcept
    : db_(std::exchange(other.db_, nullptr)),
      path_(std::move(other.path_)),
      hold_(std::move(other.hold_)) {}

Status HistoryStore::SaveGame(const std::string& player, const GameRecord& game) {
  Transaction t(db_);
  if (Status begun = t.Begin(); !begun) return begun;
  Statement insert(db_,
                   "INSERT INTO games(player, started_unix, started_at, skill_level, "
                   "problem_range, run_minutes, joystick, ending, hits, misses, tables, ops, "
                   "rounds, played_ms, asks_counted, uid, chance_rule, player_key, adaptive) "
                   "VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
  const GameSettingsRecord& s = game.settings;
  insert.Bind(1, player)
      .Bind(2, game.startedUnix)
      .Bind(3, game.startedAt)
      .Bind(4, s.skill)
      .Bind(5, s.range)
      .Bind(6, s.minutes)
      .Bind(7, s.joystick ? 1 : 0)
      .Bind(8, game.ending)
      .Bind(9, game.hits)
      .Bind(10, game.misses)
      .Bind(11, s.tables)
      .Bind(12, s.ops)
      .Bind(13, game.rounds)
      .Bind(14, game.playedMs)
      .Bind(15, game.asksCounted ? 1 : 0)
      .Bind(16, NewGameUid())
      .Bind(17, static_cast<int>(game.chanceRule))
      .Bind(18, PlayerKey(player))
      .Bind(19, s.adaptive ? 1 : 0);
  if (!insert.Run()) return insert.Failure();
  const int64_t id = sqlite3_last_insert_rowid(db_);
  Statement fact(db_,
                 "INSERT INTO facts(game_id, operation, first, second, shown, hit, "
                 "fired_at_wrongly, reached_building, asked, found, first_chance, found_ms, "
                 "found_elsewhere) VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?)");
  Statement confusion(db_,
                      "INSERT INTO confusions(game_id, operation, first, second, "
                      "taken_operation, taken_first, taken_second, times) "
                      "VALUES(?,?,?,?,?,?,?,?)");
  for (const auto& [f, n] : game.facts) {
    fact.Bind(1, id)
        .Bind(2, std::string(OperationName(f.operation)))
        .Bind(3, f.first)
        .Bind(4, f.second)
        .Bind(5, n.shown)
        .Bind(6, n.hit)
        .Bind(7, n.firedAtWrongly)
        .Bind(8, n.reachedBuilding)
        .Bind(9, n.asked)
        .Bind(10, n.found)
        .Bind(11, n.firstChance)
        .Bind(12, JoinMs(n.foundMs))
        .Bind(13, n.foundElsewhere);
    if (!fact.Run()) return fact.Failure();
    for (const auto& [taken, times] : n.takenFor) {
      confusion.Bind(1, id)
          .Bind(2, std::string(OperationName(f.operation)))
          .Bind(3, f.first)
          .Bind(4, f.second)
          .Bind(5, std::string(OperationName(taken.operation)))
          .Bind(6, taken.first)
          .Bind(7, taken.second)
          .Bind(8, times);
      if (!confusion.Run()) return confusion.Failure();
    }
  }
  return t.Commit();
}

Result<std::vector<StoredGame>> HistoryStore::LoadGames(const std::string& player,
                                                        const std::string& since) {
  std::vector<StoredGame> games;
  Transaction t(db_);  // one consistent view of games and facts
  if (Status begun = t.Begin("BEGIN"); !begun) return Error{begun.error()};
  Statement g(db_,
              "SELECT id, player, started_unix, started_at, skill_level, problem_range, "
              "run_minutes, joystick, ending, hits, misses, tables, ops, rounds, played_ms, "
              "asks_counted, uid, chance_rule, adaptive FROM games "
              "WHERE player_key = ? AND started_at >= ? ORDER BY started_at, id");
  g.Bind(1, PlayerKey(player)).Bind(2, since);
  while (g.Step()) {
    StoredGame s;
    s.id = g.Int(0);
    s.player = g.Text(1);
    GameRecord& r = s.game;
    r.startedUnix = g.Int(2);
    r.startedAt = g.Text(3);
    r.settings = {g.Count(4), g.Count(5), g.Count(6), g.Int(7) != 0, g.Text(11), g.Text(12)};
    r.ending = g.Text(8);
    r.hits = g.Count(9);
    r.misses = g.Count(10);
    r.rounds = g.Count(13);
    r.playedMs = g.Int(14);
    r.asksCounted = g.Int(15) != 0;
    s.uid = g.Text(16);
    r.chanceRule = ChanceRuleOf(g.Int(17));
    r.settings.adaptive = g.Int(18) != 0;
    games.push_back(std::move(s));
  }
  if (g.rc() != SQLITE_DONE) return g.Failure();
  Statement f(db_,
              "SELECT operation, first, second, shown, hit, fired_at_wrongly, reached_building, "
              "asked, found, first_chance, found_ms, found_elsewhere FROM facts WHERE game_id = ?");
  Statement c(db_,
              "SELECT operation, first, second, taken_operation, taken_first, taken_second, "
              "times FROM confusions WHERE game_id = ?");
  for (StoredGame& s : games) {
    f.Bind(1, s.id);
    while (f.Step()) {
      const Fact fact{OperationNamed(f.Text(0)), f.Count(1), f.Count(2)};
      FactTally t;
      t.shown = f.Count(3);
      t.hit = f.Count(4);
      t.firedAtWrongly = f.Count(5);
      t.reachedBuilding = f.Count(6);
      t.asked = f.Count(7);
      t.found = f.Count(8);
      t.firstChance = f.Count(9);
      t.foundMs = SplitMs(f.Text(10));
      t.foundElsewhere = f.Count(11);
      s.game.facts[fact] += t;
    }
    if (f.rc() != SQLITE_DONE) return f.Failure();
    f.Reset();
    c.Bind(1, s.id);
    while (c.Step()) {
      const Fact fact{OperationNamed(c.Text(0)), c.Count(1), c.Count(2)};
      const Fact taken{OperationNamed(c.Text(3)), c.Count(4), c.Count(5)};
      s.game.facts[fact].takenFor[taken] += c.Count(6);
    }
    if (c.rc() != SQLITE_DONE) return c.Failure();
    c.Reset();
    if (const std::string why = ImpossibleInGame(s.game); !why.empty()) {
      return Error{"its game " + std::to_string(s.id) + " holds " + why};
    }
  }
  return games;
}

Result<std::vector<PlayerSummary>> HistoryStore::Players() {
  std::vector<PlayerSummary> players;
  // Each key's names in the order they were first written.
  Statement s(db_,
              "SELECT player_key, player, count(*), max(started_at) FROM games "
              "GROUP BY player_key, player ORDER BY player_key, min(started_at), min(id)");
  while (s.Step()) {
    const std::string key = s.Text(0);
    if (players.empty() || players.back().key != key) {
      players.push_back({s.Text(1), 0, "", key, {}});
    }
    PlayerSummary& p = players.back();
    p.spellings.push_back({s.Text(1), static_cast<int>(s.Int(2))});
    p.games += static_cast<int>(s.Int(2));
    p.lastPlayed = std::max(p.lastPlayed, s.Text(3));
  }
  if (s.rc() != SQLITE_DONE) return s.Failure();
  return players;
}

Result<HistoryStore::Forgotten> HistoryStore::ForgetPlayer(const std::string& player,
                                                           const std::string& onlyAsWritten) {
  // Deleted rows are overwritten, and the log emptied, so nothing of them stays in the files.
  if (Status secure = Exec(db_, "PRAGMA secure_delete=ON"); !secure) return Error{secure.error()};
  Forgotten forgotten;
  {
    Transaction t(db_);
    if (Status begun = t.Begin(); !begun) return Error{begun.error()};
    const std::string key = PlayerKey(player);
    constexpr const char* kWhose =
        "SELECT id FROM games WHERE player_key = ?1 AND (?2 = '' OR player = ?2)";
    Statement names(db_,
                    "SELECT player FROM games WHERE player_key = ?1 AND (?2 = '' OR player = ?2) "
                    "GROUP BY player ORDER BY min(started_at), min(id)");
    names.Bind(1, key).Bind(2, onlyAsWritten);
    while (names.Step()) forgotten.names.push_back(names.Text(0));
    if (names.rc() != SQLITE_DONE) return names.Failure();
    Statement confusions(
        db_, (std::string("DELETE FROM confusions WHERE game_id IN (") + kWhose + ")").c_str());
    Statement facts(db_,
                    (std::string("DELETE FROM facts WHERE game_id IN (") + kWhose + ")").c_str());
    Statement games(db_, (std::string("DELETE FROM games WHERE id IN (") + kWhose + ")").c_str());
    for (Statement* rows : {&confusions, &facts, &games}) {
      rows->Bind(1, key).Bind(2, onlyAsWritten);
      if (!rows->Run()) return rows->Failure();
    }
    forgotten.games = sqlite3_changes(db_);
    if (Status committed = t.Commit(); !committed) return Error{committed.error()};
  }
  // The log still holds the pages as they were before; it is emptied once no other program
  // reads from it (a reader keeps it), tried again for a while.
  const auto deadline = std::chrono::steady_clock::now() + kInUseWait;
  sqlite3_busy_timeout(db_, 100);  // each try waits a moment, not a save's long wait
  while (true) {
    Statement checkpoint(db_, "PRAGMA wal_checkpoint(TRUNCATE)");
    if (checkpoint.Step() && checkpoint.Int(0) == 0) break;
    if (std::chrono::steady_clock::now() >= deadline) {
      forgotten.logEmptied = false;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return forgotten;
}

}  // namespace gq
