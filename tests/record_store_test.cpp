// The practice record's database: migration, files that are not readable databases, two
// programs writing at once, kills in the middle of saves, and deleting a player's record.
#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <random>

#include "game_fixture.h"
#include "names/player_key.h"
#include "record/store_sqlite.h"
#include "run_gorbel.h"
#include "succeeded.h"

namespace gq::testing {
namespace {

namespace fs = std::filesystem;

// Sets just the four counts that a version 1 facts row has. The rest keep their defaults, which
// makes the result fit to compare with a migrated fact as it is.
FactTally Tally(int shown, int hit, int wrong, int reached) {
  FactTally t;
  t.shown = shown;
  t.hit = hit;
  t.firedAtWrongly = wrong;
  t.reachedBuilding = reached;
  return t;
}

// A game whose content follows from n, so a saved game can be checked whole.
GameRecord MakeGame(int n) {
  GameRecord g;
  // Start times rise with n by one second, while the date text below repeats after 20 games, so
  // the two do not describe the same moment.
  g.startedUnix = 1797800000 + n;
  // Gives days 10 to 29: n = 3 is the 13th, n = 14 the 24th and n = 15 the 25th. The tests that
  // filter by date or index into loaded games count on this.
  g.startedAt =
      "2026-12-" + std::string(n % 20 < 10 ? "1" : "2") + std::to_string(n % 10) + " 10:00:00";
  g.settings = {1 + n % 9, 9, 2, false, n % 2 ? "2,5" : "", "both"};
  g.ending = "time";
  // Hits equal n, and that is how a loaded game is traced back: the tests call
  // MakeGame(g.game.hits) to build what it should be. Changing this line breaks those checks.
  g.hits = n;
  g.misses = n % 7;
  g.rounds = 1 + n % 3;
  g.playedMs = 1000 * n;
  // Games copied in from a record kept before the rule changed keep the earlier rule.
  g.chanceRule = n % 5 == 4 ? ChanceRule::FirstFacing : ChanceRule::Reachable;
  // The twelve keys are all different, so each game has twelve facts. k = 0 and k = 10 share the
  // operation and the first number, but their second numbers are 1 and 2.
  for (int k = 0; k < 12; ++k) {
    FactTally t = Tally(1 + k, k % 3, (n + k) % 4, k % 2);
    // Asks are those found plus those found elsewhere, so the counts fit together. For k = 5 that
    // is 2 found and 1 elsewhere, 3 asked, and 1 at the first chance.
    t.asked = k % 3 + k % 2;
    t.found = k % 3;
    t.firstChance = k % 3 / 2;
    t.foundElsewhere = k % 2;
    // One time for each found ask. For n = 3 and k = 5 these are 403 and 1403, so a list of
    // several times is stored and read, and the facts with none give an empty list.
    for (int i = 0; i < t.found; ++i) t.foundMs.push_back(400 + 1000 * i + n);
    // True for k = 1, 5 and 9. The two entries differ in operation, so they remain two entries
    // whatever n is.
    if (k % 4 == 1)
      t.takenFor = {{{FactOperation::Multiply, k, n % 10}, 1 + n % 2},
                    {{FactOperation::Divide, 8, 2}, 2}};
    g.facts[{k % 2 ? FactOperation::Divide : FactOperation::Multiply, (n + k) % 10, 1 + k % 9}] = t;
  }
  return g;
}

// Uses EXPECT and not ASSERT, so one call reports each of these fields that differs. The id and
// the uid belong to StoredGame, not to the record, and are checked where a test needs them.
void ExpectSameGame(const GameRecord& a, const GameRecord& b) {
  EXPECT_EQ(a.startedAt, b.startedAt);
  EXPECT_EQ(a.startedUnix, b.startedUnix);
  EXPECT_EQ(a.settings.skill, b.settings.skill);
  EXPECT_EQ(a.settings.tables, b.settings.tables);
  EXPECT_EQ(a.ending, b.ending);
  EXPECT_EQ(a.hits, b.hits);
  EXPECT_EQ(a.misses, b.misses);
  EXPECT_EQ(a.rounds, b.rounds);
  EXPECT_EQ(a.playedMs, b.playedMs);
  EXPECT_EQ(a.asksCounted, b.asksCounted);
  EXPECT_EQ(a.chanceRule, b.chanceRule);
  EXPECT_EQ(a.facts, b.facts);
}

// Reports a failed open and returns null, so callers assert the pointer before using it. Holding
// the store by pointer lets a test close it with reset() and then look at the file itself.
std::unique_ptr<HistoryStore> OpenOrFail(const fs::path& db, std::string* notice = nullptr) {
  Result<HistoryStore> store = HistoryStore::Open(db.string(), notice);
  EXPECT_TRUE(store) << store.error();
  return store ? std::make_unique<HistoryStore>(std::move(*store)) : nullptr;
}

// The empty date asks for all the player's games. A failed load is reported here and gives an
// empty list, so a count checked afterwards fails as well.
std::vector<StoredGame> Games(HistoryStore& store, const std::string& player) {
  Result<std::vector<StoredGame>> games = store.LoadGames(player, "");
  EXPECT_TRUE(games) << games.error();
  return games ? std::move(*games) : std::vector<StoredGame>{};
}

// The stream is a temporary that closes at the end of the statement, so the bytes have been handed
// to the file before the function returns.
void WriteBytes(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

TEST(HistoryStoreTest, SavedGamesReadBackWholeAndBySinceDate) {
  TempDir dir;
  // Neither folder exists yet, so opening has to create the whole path as well as the file.
  auto store = OpenOrFail(dir.path() / "sub" / "folder" / "h.sqlite");
  ASSERT_TRUE(store);
  for (int n : {3, 14, 15}) ASSERT_TRUE(Succeeded(store->SaveGame("Ann", MakeGame(n))));
  ASSERT_TRUE(Succeeded(store->SaveGame("Bo", MakeGame(9))));
  const auto all = Games(*store, "Ann");
  ASSERT_EQ(all.size(), 3u);
  ExpectSameGame(all[1].game, MakeGame(14));
  // The games are dated the 13th, 24th and 25th, so a start of the 14th leaves out the first, and
  // n = 14 leads the result.
  const auto since = store->LoadGames("Ann", "2026-12-14");
  ASSERT_TRUE(since);
  ASSERT_EQ(since->size(), 2u);
  EXPECT_EQ((*since)[0].game.hits, 14);
}

// A database as the first version of the record wrote it.
constexpr const char* kVersion1 = R"sql(
CREATE TABLE games(id INTEGER PRIMARY KEY, player TEXT NOT NULL, started_unix INTEGER NOT NULL,
  started_at TEXT NOT NULL, skill_level INTEGER NOT NULL, problem_range INTEGER NOT NULL,
  run_minutes INTEGER NOT NULL, joystick INTEGER NOT NULL, ending TEXT NOT NULL,
  hits INTEGER NOT NULL, misses INTEGER NOT NULL);
CREATE TABLE facts(game_id INTEGER NOT NULL REFERENCES games(id) ON DELETE CASCADE,
  operation TEXT NOT NULL CHECK(operation IN ('multiply', 'divide')), first INTEGER NOT NULL,
  second INTEGER NOT NULL, shown INTEGER NOT NULL, hit INTEGER NOT NULL,
  fired_at_wrongly INTEGER NOT NULL, reached_building INTEGER NOT NULL,
  PRIMARY KEY(game_id, operation, first, second)) WITHOUT ROWID;
INSERT INTO games VALUES(1, 'Ann', 1797000000, '2026-12-11 09:30:00', 5, 6, 3, 1, 'rounds', 4, 6);
INSERT INTO facts VALUES(1, 'multiply', 7, 8, 3, 1, 2, 1);
INSERT INTO facts VALUES(1, 'divide', 56, 7, 2, 2, 0, 0);
PRAGMA user_version = 1;
PRAGMA application_id = 1196508504;
)sql";

// The old row has no tables, ops, rounds, asks or rule. Each of these must come back as the value
// that means "not recorded then", and a new game must be storable beside it.
TEST(HistoryStoreTest, MigratesAVersion1DatabaseKeepingItsGames) {
  TempDir dir;
  const fs::path db = dir.path() / "old.sqlite";
  Sql(db, kVersion1);
  std::string notice;
  auto store = OpenOrFail(db, &notice);
  ASSERT_TRUE(store);
  EXPECT_EQ(notice, "");
  ASSERT_TRUE(Succeeded(store->SaveGame("Ann", MakeGame(15))));
  const auto games = Games(*store, "Ann");
  ASSERT_EQ(games.size(), 2u);
  // The old game is first by id as well as by date, the 11th against the 25th for MakeGame(15), so
  // index 0 is certain.
  const GameRecord& old = games[0].game;
  EXPECT_EQ(old.startedAt, "2026-12-11 09:30:00");
  EXPECT_EQ(old.settings.skill, 5);
  EXPECT_EQ(old.settings.range, 6);
  EXPECT_EQ(old.settings.minutes, 3);
  EXPECT_TRUE(old.settings.joystick);
  EXPECT_EQ(old.settings.tables, "");
  EXPECT_EQ(old.settings.ops, "both");
  EXPECT_FALSE(old.settings.adaptive);  // kept before games said so: dealt as the classic game
  EXPECT_EQ(old.ending, "rounds");
  EXPECT_EQ(old.hits, 4);
  // Kept with what it had, and known for a game recorded before asks were counted.
  EXPECT_FALSE(old.asksCounted);
  EXPECT_EQ(old.chanceRule, ChanceRule::FirstFacing);  // judged before the rule changed
  const std::map<Fact, FactTally> facts = {{{FactOperation::Multiply, 7, 8}, Tally(3, 1, 2, 1)},
                                           {{FactOperation::Divide, 56, 7}, Tally(2, 2, 0, 0)}};
  // Compares whole tallies, so a migration that filled the new ask counts with anything but zero
  // would fail here.
  EXPECT_EQ(old.facts, facts);
  ExpectSameGame(games[1].game, MakeGame(15));
  // The store has to be closed first: the connection below then sees what was left in the file and
  // not the state of an open program.
  store.reset();
  // Opened again, it is already at the current version.
  sqlite3* h = nullptr;
  ASSERT_EQ(sqlite3_open(db.c_str(), &h), SQLITE_OK);
  sqlite3_stmt* s = nullptr;
  sqlite3_prepare_v2(h, "PRAGMA user_version", -1, &s, nullptr);
  ASSERT_EQ(sqlite3_step(s), SQLITE_ROW);
  EXPECT_EQ(sqlite3_column_int(s, 0), kHistorySchemaVersion);
  sqlite3_finalize(s);
  sqlite3_close(h);
}

// A record as the version before the players' keys wrote it (schema 4), with one child's games
// under several spellings of the name.
std::string Version4Record(const std::vector<std::string>& players) {
  std::string sql = std::string(kVersion1) + R"sql(
ALTER TABLE games ADD COLUMN tables TEXT NOT NULL DEFAULT '';
ALTER TABLE games ADD COLUMN ops TEXT NOT NULL DEFAULT 'both';
ALTER TABLE games ADD COLUMN rounds INTEGER NOT NULL DEFAULT 0;
ALTER TABLE games ADD COLUMN played_ms INTEGER NOT NULL DEFAULT 0;
CREATE INDEX games_by_player ON games(player, started_at);
ALTER TABLE games ADD COLUMN asks_counted INTEGER NOT NULL DEFAULT 0;
ALTER TABLE facts ADD COLUMN asked INTEGER NOT NULL DEFAULT 0;
ALTER TABLE facts ADD COLUMN found INTEGER NOT NULL DEFAULT 0;
ALTER TABLE facts ADD COLUMN first_chance INTEGER NOT NULL DEFAULT 0;
ALTER TABLE facts ADD COLUMN found_elsewhere INTEGER NOT NULL DEFAULT 0;
ALTER TABLE facts ADD COLUMN found_ms TEXT NOT NULL DEFAULT '';
CREATE TABLE confusions(game_id INTEGER NOT NULL REFERENCES games(id) ON DELETE CASCADE,
  operation TEXT NOT NULL, first INTEGER NOT NULL, second INTEGER NOT NULL,
  taken_operation TEXT NOT NULL, taken_first INTEGER NOT NULL, taken_second INTEGER NOT NULL,
  times INTEGER NOT NULL,
  PRIMARY KEY(game_id, operation, first, second, taken_operation, taken_first, taken_second))
  WITHOUT ROWID;
ALTER TABLE games ADD COLUMN uid TEXT NOT NULL DEFAULT '';
UPDATE games SET uid = 'g1-ann';
CREATE UNIQUE INDEX games_by_uid ON games(uid);
)sql";
  // The version 1 script already holds the game with id 1, so the names start at 2. The id is also
  // the last digit of the day, which keeps the dates well formed for up to eight names, ids 2 to
  // 9.
  int id = 1;
  for (const std::string& player : players) {
    ++id;
    // The names go into the SQL between quotes just as they are, so a name in the list must not
    // contain an apostrophe.
    sql +=
        "INSERT INTO games(id, player, started_unix, started_at, skill_level, problem_range, "
        "run_minutes, joystick, ending, hits, misses, uid) VALUES(" +
        std::to_string(id) + ", '" + player + "', 1797000000, '2026-12-1" + std::to_string(id) +
        " 09:30:00', 5, 6, 3, 0, 'rounds', " + std::to_string(id) + ", 1, 'old-" +
        std::to_string(id) + "');\n";
  }
  // The script started from sets user_version to 1, so the line added here has to come last to
  // have effect.
  return sql + "PRAGMA user_version = 4;\n";
}

TEST(HistoryStoreTest, AVersion4RecordGetsItsPlayersKeysAndKeepsEveryGameAndName) {
  // Eight spellings of four names. Case, surrounding spaces and the choice between a composed
  // letter and a letter with a combining mark do not make a new player; the script's own game adds
  // a fifth.
  const std::vector<std::string> players = {"Ana",       "ana",          " ANA ",       "Zo\u00EB",
                                            "ZOE\u0308", "E\u0301lodie", "\u00C9lodie", "Ben"};
  // The name asked for is mostly written differently from the stored ones. firstWritten is the
  // spelling of the player's earliest game, the one the summary should show.
  const struct {
    const char* asked;
    std::size_t games;
    const char* firstWritten;
  } lookups[] = {{"Ann", 1, "Ann"},           {"ANA", 3, "Ana"},
                 {"zo\u00EB", 2, "Zo\u00EB"}, {"\u00E9lodie", 2, "E\u0301lodie"},
                 {"ben", 1, "Ben"},           {"Nobody", 0, ""}};
  // The keys must come out the same whether the migration is written to the file or made in memory
  // only, so each way gets a fresh copy of the old record.
  for (const bool readOnly : {false, true}) {
    SCOPED_TRACE(readOnly ? "opened to read (migrated in memory)" : "opened for games");
    TempDir dir;
    const fs::path db = dir.path() / "old.sqlite";
    Sql(db, Version4Record(players));
    Result<HistoryStore> store =
        readOnly ? HistoryStore::OpenToRead(db.string()) : HistoryStore::Open(db.string(), nullptr);
    ASSERT_TRUE(store) << store.error();
    for (const auto& l : lookups) {
      const auto games = Games(*store, l.asked);
      EXPECT_EQ(games.size(), l.games) << l.asked;
      // These uids were in the record before the migration and must still be there: g1-ann for
      // game 1, and old-2 and so on for the games added to it.
      for (const StoredGame& g : games) EXPECT_EQ(g.uid.substr(0, 3), g.id == 1 ? "g1-" : "old");
    }
    const auto summaries = store->Players();
    ASSERT_TRUE(summaries) << summaries.error();
    std::size_t games = 0;
    std::vector<std::string> written;
    for (const PlayerSummary& p : *summaries) {
      games += static_cast<std::size_t>(p.games);
      for (const auto& s : p.spellings) written.push_back(s.name);
      for (const auto& l : lookups) {
        // Summaries are matched to lookups by key, since the spelling asked for need not be the
        // one displayed. A lookup without games matches no summary and is passed over.
        if (PlayerKey(l.asked) == p.key) {
          EXPECT_EQ(p.player, l.firstWritten);
        }
      }
    }
    EXPECT_EQ(summaries->size(), 5u);
    // The eight games added and the script's one. The number shows that merging spellings under a
    // key neither drops a game nor counts one twice.
    EXPECT_EQ(games, players.size() + 1);
    std::vector<std::string> expected = players;
    expected.push_back("Ann");
    // Both lists are sorted because the summaries group spellings by player, which is not the
    // order in which the names were inserted.
    std::sort(expected.begin(), expected.end());
    std::sort(written.begin(), written.end());
    EXPECT_EQ(written, expected);  // every name kept as written
  }
}

std::string ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A report reads records it must not change (a teacher's copies, a read-only stick): an older
// one is brought up to date in memory only, and copies of it, read or migrated, give each game
// the same id.
TEST(HistoryStoreTest, ARecordOpenedToReadIsNeverChangedAndItsCopiesGiveTheSameGameIds) {
  TempDir dir;
  const fs::path db = dir.path() / "old.sqlite", copy = dir.path() / "copy.sqlite";
  // Two games in version 1 form, which has no uid column. The ids compared below therefore have to
  // be made during the migration.
  Sql(db, std::string(kVersion1) +
              "INSERT INTO games VALUES(2, 'Ann', 1797000600, '2026-12-11 09:40:00', 5, 6, 3, 1, "
              "'time', 9, 1);");
  // Copied before either file is opened, so the two migrations start from the same bytes and run
  // independently of each other.
  fs::copy_file(db, copy);
  const std::string before = ReadBytes(db);
  std::string error;
  Result<HistoryStore> opened = HistoryStore::OpenToRead(db.string());
  ASSERT_TRUE(opened) << opened.error();
  auto read = std::make_unique<HistoryStore>(std::move(*opened));
  const auto games = Games(*read, "Ann");
  ASSERT_EQ(games.size(), 2u);
  EXPECT_FALSE(games[0].uid.empty());
  EXPECT_NE(games[0].uid, games[1].uid);
  // Read-only data, so a save goes nowhere but into memory.
  EXPECT_TRUE(Succeeded(read->SaveGame("Ann", MakeGame(3))));
  // Closed before the comparison, so that anything written on closing would be noticed too.
  read.reset();
  EXPECT_EQ(ReadBytes(db), before);
  EXPECT_FALSE(fs::exists(db.string() + "-wal"));

  auto migrated = OpenOrFail(copy);
  ASSERT_TRUE(migrated);
  const auto copied = Games(*migrated, "Ann");
  ASSERT_EQ(copied.size(), 2u);
  // The one file was migrated in memory and the other on disk, yet the ids agree. They must
  // therefore follow from the stored game; a random id would make a copied record look like
  // different games.
  EXPECT_EQ(copied[0].uid, games[0].uid);
  EXPECT_EQ(copied[1].uid, games[1].uid);
  ASSERT_TRUE(Succeeded(migrated->SaveGame("Ann", MakeGame(4))));
  ASSERT_TRUE(Succeeded(migrated->SaveGame("Ann", MakeGame(5))));
  const auto more = Games(*migrated, "Ann");
  ASSERT_EQ(more.size(), 4u);
  // Saved games are dated the 14th and 15th, after the old ones of the 11th, so they are at
  // indexes 2 and 3. Their uids are new ones of 32 characters.
  EXPECT_NE(more[2].uid, more[3].uid);
  EXPECT_EQ(more[2].uid.size(), 32u);

  // The empty file is refused here because reading cannot make a record of it, whereas opening the
  // same file for games starts a new one there.
  const struct {
    const char* name;
    std::string bytes;
    const char* says;
  } bad[] = {{"text", "player,games\nAnn,3\n", "not a practice record"},
             {"empty", "", "holds no practice record"}};
  for (const auto& b : bad) {
    const fs::path file = dir.path() / b.name;
    WriteBytes(file, b.bytes);
    const Result<HistoryStore> refused = HistoryStore::OpenToRead(file.string());
    EXPECT_FALSE(refused) << b.name;
    error = refused.error();
    EXPECT_NE(error.find(b.says), std::string::npos) << b.name << ": " << error;
    EXPECT_EQ(ReadBytes(file), b.bytes) << b.name;
  }
  // A sound SQLite database, so it is the contents and not damage that must lead to the refusal.
  const fs::path foreign = dir.path() / "foreign.sqlite";
  Sql(foreign, "CREATE TABLE notes(x); INSERT INTO notes VALUES(1);");
  const Result<HistoryStore> refused = HistoryStore::OpenToRead(foreign.string());
  EXPECT_FALSE(refused);
  error = refused.error();
  EXPECT_NE(error.find("another program's database"), std::string::npos) << error;
}

TEST(HistoryStoreTest, AMigrationThatFailsPartWayChangesNothing) {
  TempDir dir;
  const fs::path db = dir.path() / "old.sqlite";
  // Version 2 with a table in the way of the next version's: its migration fails at its end.
  Sql(db, std::string(kVersion1) +
              "ALTER TABLE games ADD COLUMN tables TEXT NOT NULL DEFAULT '';"
              "ALTER TABLE games ADD COLUMN ops TEXT NOT NULL DEFAULT 'both';"
              "ALTER TABLE games ADD COLUMN rounds INTEGER NOT NULL DEFAULT 0;"
              "ALTER TABLE games ADD COLUMN played_ms INTEGER NOT NULL DEFAULT 0;"
              "CREATE TABLE confusions(x); PRAGMA user_version = 2;");
  // The table in the way is met only after other steps have run, so a migration not held in one
  // transaction would leave some of its new columns behind.
  const Result<HistoryStore> refused = HistoryStore::Open(db.string(), nullptr);
  EXPECT_FALSE(refused);
  const std::string& error = refused.error();
  EXPECT_NE(error.find("cannot be used"), std::string::npos) << error;
  // Looks through plain SQLite, since opening the store again would just try the migration once
  // more.
  sqlite3* h = nullptr;
  ASSERT_EQ(sqlite3_open(db.c_str(), &h), SQLITE_OK);
  // Each query shows one part of the state before: version still 2, the game still there, and
  // neither of the columns asked and asks_counted added.
  for (const auto& [sql, expected] :
       {std::pair{"PRAGMA user_version", 2}, std::pair{"SELECT count(*) FROM games", 1},
        std::pair{"SELECT count(*) FROM pragma_table_info('facts') WHERE name = 'asked'", 0},
        std::pair{"SELECT count(*) FROM pragma_table_info('games') WHERE name = 'asks_counted'",
                  0}}) {
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(h, sql, -1, &s, nullptr);
    ASSERT_EQ(sqlite3_step(s), SQLITE_ROW) << sql;
    EXPECT_EQ(sqlite3_column_int(s, 0), expected) << sql;
    sqlite3_finalize(s);
  }
  sqlite3_close(h);
}

// Leaves valid.sqlite behind in dir, a name that does not clash with the h.sqlite the tests
// themselves use there.
std::string ValidDatabaseBytes(const fs::path& dir) {
  const fs::path db = dir / "valid.sqlite";
  {
    // The inner block closes the store before the checkpoint, so no connection of this program
    // stands in its way.
    auto store = OpenOrFail(db);
    for (int n = 0; n < 40; ++n) EXPECT_TRUE(Succeeded(store->SaveGame("Ann", MakeGame(n))));
  }
  // Moves whatever is still in the write-ahead log into the main file. Without this the bytes read
  // next might lack the latest games.
  Sql(db, "PRAGMA wal_checkpoint(TRUNCATE)");
  return ReadFile(db);
}

TEST(HistoryStoreTest, AnUnreadableFileIsMovedAsideAndANewRecordStarted) {
  TempDir dir;
  const std::string valid = ValidDatabaseBytes(dir.path());
  // The damage below starts at byte 4096, so the file must be clearly longer than that for the
  // case to mean anything.
  ASSERT_GT(valid.size(), 8192u);
  std::string damagedPages = valid;
  // The first 4096 bytes stay whole, the SQLite header among them. The file still looks like a
  // database and is found to be damaged only when its later parts are read.
  for (std::size_t i = 4096; i < damagedPages.size(); i += 7) damagedPages[i] = '\x5A';
  // The cases differ in how soon the damage shows: no header, a header of 100 bytes with nothing
  // after it, a good start with bad pages, and a right signature followed by nonsense. The
  // signature ends in a zero byte, which has to be added as a string of its own.
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"text", "these are my notes, not a database\n"},
      {"header only", valid.substr(0, 100)},
      {"damaged pages", damagedPages},
      {"damaged header", "SQLite format 3" + std::string(1, '\0') + std::string(4000, '\xFF')},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir where;
    const fs::path db = where.path() / "h.sqlite";
    WriteBytes(db, c.bytes);
    std::string notice;
    auto store = HistoryStore::Open(db.string(), &notice);
    ASSERT_TRUE(store) << store.error();
    EXPECT_NE(notice.find("could not be read"), std::string::npos) << notice;
    const std::size_t at = notice.find("moved to ");
    ASSERT_NE(at, std::string::npos) << notice;
    // Takes the path out of the notice: 9 is the length of "moved to ", and the path runs to the
    // next space. It works as long as the temporary folder has no space in its name.
    const std::string aside = notice.substr(at + 9, notice.find(' ', at + 9) - at - 9);
    // EXPECT_TRUE with == is used so that a failure does not print whole binary files.
    EXPECT_TRUE(ReadFile(aside) == c.bytes) << aside;
    EXPECT_TRUE(Games(*store, "Ann").empty());
    ASSERT_TRUE(Succeeded(store->SaveGame("Ann", MakeGame(1))));
    EXPECT_EQ(Games(*store, "Ann").size(), 1u);
  }
}

TEST(HistoryStoreTest, AnotherProgramsOrANewerDatabaseIsLeftAlone) {
  // The second case carries the same application_id as this game's records but a user_version of
  // 9, so it is recognised as a record and refused for its version alone.
  const struct {
    const char* name;
    const char* sql;
    const char* says;
  } cases[] = {
      {"another program's", "CREATE TABLE notes(text); INSERT INTO notes VALUES('keep me');",
       "another program's database"},
      {"newer", "CREATE TABLE games(x); PRAGMA user_version=9; PRAGMA application_id=1196508504;",
       "newer version"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const fs::path db = dir.path() / "h.sqlite";
    Sql(db, c.sql);
    const std::string before = ReadFile(db);
    std::string notice;
    const Result<HistoryStore> refused = HistoryStore::Open(db.string(), &notice);
    EXPECT_FALSE(refused);
    const std::string& error = refused.error();
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
    EXPECT_EQ(notice, "");
    EXPECT_TRUE(ReadFile(db) == before);
    // One entry in the folder means that no file was moved aside, no new record begun and no
    // journal left over.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
  }
}

TEST(HistoryStoreTest, AnEmptyFileBecomesANewRecord) {
  TempDir dir;
  const fs::path db = dir.path() / "h.sqlite";
  WriteBytes(db, "");
  std::string notice;
  auto store = OpenOrFail(db, &notice);
  ASSERT_TRUE(store);
  // SQLite takes a file of no bytes for an empty database, so nothing is unreadable and no notice
  // is due.
  EXPECT_EQ(notice, "");
  EXPECT_TRUE(Succeeded(store->SaveGame("Ann", MakeGame(2))));
}

// Runs body in a child process; returns its pid.
template <typename F>
pid_t Child(F body) {
  // Checks made in the child do not reach the parent's test result, so the bodies report by exit
  // code or through a pipe. _exit ends the child without running the parent's destructors, which
  // could otherwise remove the temporary folder still in use.
  const pid_t pid = fork();
  if (pid == 0) {
    body();
    _exit(0);
  }
  return pid;
}

TEST(HistoryStoreTest, ProgramsSavingAtTheSameTimeLoseNoGame) {
  TempDir dir;
  const fs::path db = dir.path() / "h.sqlite";
  constexpr int kPrograms = 3, kGames = 30;
  std::vector<pid_t> children;
  for (int p = 0; p < kPrograms; ++p) {
    // Capturing p by reference works because fork gives the child its own copy of memory, where p
    // keeps the value of this turn. The store is opened inside the child, as a SQLite connection
    // must not be carried across a fork.
    children.push_back(Child([&] {
      auto store = HistoryStore::Open(db.string(), nullptr);
      if (!store) {
        std::fprintf(stderr, "open: %s\n", store.error().c_str());
        _exit(2);
      }
      for (int n = 0; n < kGames; ++n) {
        if (const Status saved = store->SaveGame("player " + std::to_string(p), MakeGame(n));
            !saved) {
          std::fprintf(stderr, "save: %s\n", saved.error().c_str());
          _exit(3);
        }
      }
    }));
  }
  for (pid_t pid : children) {
    int status = 0;
    waitpid(pid, &status, 0);
    // Exit code 2 stands for a failed open and 3 for a failed save. A save that gives up because
    // another program holds the lock would show here as 3.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  }
  auto store = OpenOrFail(db);
  ASSERT_TRUE(store);
  for (int p = 0; p < kPrograms; ++p) {
    const auto games = Games(*store, "player " + std::to_string(p));
    ASSERT_EQ(games.size(), static_cast<std::size_t>(kGames));
    // Hits give the number each game was made from, so games mixed up between programs or only
    // partly written are found, not just missing ones.
    for (const StoredGame& g : games) ExpectSameGame(g.game, MakeGame(g.game.hits));
  }
}

// Games started at the same moment against a record that is damaged or not there yet: each
// saves its game in the one new record, and the damaged file is moved aside whole, once.
TEST(HistoryStoreTest, GamesStartedAtOnceOnADamagedOrMissingRecordAllLandInTheNewOne) {
  TempDir fixture;
  // Made once and outside the rounds, since saving forty games each time would add much work and
  // change nothing.
  const std::string valid = ValidDatabaseBytes(fixture.path());
  const struct {
    const char* name;
    std::string bytes;  // "" for no file
    // The order in which the programs reach the file differs from run to run, so each case is
    // repeated to meet more of the possible orders.
    int programs, rounds;
  } cases[] = {
      {"truncated", valid.substr(0, valid.size() / 2), 6, 12},
      {"not there", "", 8, 20},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (int round = 0; round < c.rounds; ++round) {
      SCOPED_TRACE("round " + std::to_string(round));
      TempDir dir;
      const fs::path db = dir.path() / "h.sqlite";
      if (!c.bytes.empty()) WriteBytes(db, c.bytes);
      // Serves as a starting gate: nothing is written to it, and the children wait in read until
      // the last writing end is closed.
      int go[2];
      ASSERT_EQ(pipe(go), 0);
      std::vector<pid_t> children;
      for (int p = 0; p < c.programs; ++p) {
        children.push_back(Child([&] {
          // The child inherits a copy of the writing end. If it kept that copy open, its own read
          // and those of the others would wait without end.
          close(go[1]);
          char byte;
          if (read(go[0], &byte, 1) != 0) _exit(4);  // all start when the pipe closes
          std::string notice;
          auto store = HistoryStore::Open(db.string(), &notice);
          if (!store) {
            std::fprintf(stderr, "open: %s\n", store.error().c_str());
            _exit(2);
          }
          if (const Status saved = store->SaveGame("Ann", MakeGame(p)); !saved) {
            std::fprintf(stderr, "save: %s\n", saved.error().c_str());
            _exit(3);
          }
        }));
      }
      close(go[0]);
      // Opens the gate. It comes after all the forks, so the programs race for the file together
      // and not one after another.
      close(go[1]);
      for (pid_t pid : children) {
        int status = 0;
        waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
      }
      auto store = OpenOrFail(db);
      ASSERT_TRUE(store);
      // Each program saved exactly one game, so a smaller number means that one wrote to a file
      // which another then replaced.
      EXPECT_EQ(Games(*store, "Ann").size(), static_cast<std::size_t>(c.programs));
      std::vector<fs::path> aside;
      for (const auto& e : fs::directory_iterator(dir.path())) {
        const std::string name = e.path().filename().string();
        // SQLite's logs may be moved along with the damaged file and carry its name, so they are
        // not counted as further files set aside.
        const bool log = name.ends_with("-wal") || name.ends_with("-journal");
        if (name.find(".unreadable-") != std::string::npos && !log) {
          aside.push_back(e.path());
        }
      }
      std::string listing;
      for (const auto& e : fs::directory_iterator(dir.path())) {
        listing += e.path().filename().string() + " (" +
                   std::to_string(fs::is_regular_file(e) ? fs::file_size(e) : 0) + ") ";
      }
      ASSERT_EQ(aside.size(), c.bytes.empty() ? 0u : 1u) << listing;
      if (!aside.empty()) {
        EXPECT_TRUE(ReadFile(aside[0]) == c.bytes) << listing;
      }
      // Stops after the first bad round, since the rest would repeat the same failure many times
      // over.
      if (HasFailure()) return;
    }
  }
}

// A damaged record that another program has open is left where it is, and so is a file the
// player named that is not a record of this game at all.
TEST(HistoryStoreTest, ADamagedRecordInUseOrAFileThatIsNoRecordIsLeftAsItIs) {
  TempDir dir;
  const fs::path db = dir.path() / "h.sqlite";
  const std::string valid = ValidDatabaseBytes(dir.path());
  WriteBytes(db, valid.substr(0, valid.size() / 2));
  {
    sqlite3* other = nullptr;  // another program reading it: it holds a lock on the file
    ASSERT_EQ(sqlite3_open(db.c_str(), &other), SQLITE_OK);
    sqlite3_exec(other, "BEGIN; SELECT count(*) FROM sqlite_master;", nullptr, nullptr, nullptr);
    // A separate process is needed here: POSIX file locks belong to a process, so within one the
    // lock would not be met as another program's. Exit code 0 means the open was refused with the
    // expected words.
    const pid_t pid = Child([&] {
      std::string notice;
      auto store = HistoryStore::Open(db.string(), &notice);
      _exit(!store && store.error().find("left as it is") != std::string::npos ? 0 : 1);
    });
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    sqlite3_close(other);
  }
  // The other test of a damaged record expects it to be moved; here the open reader must prevent
  // that, down to the last byte.
  EXPECT_TRUE(ReadFile(db) == valid.substr(0, valid.size() / 2));

  const fs::path notes = dir.path() / "notes.txt";
  WriteBytes(notes, "my notes\n");
  std::string notice;
  // The same kind of text file is moved aside when it lies at the usual place. Named by the player
  // it may be anything of theirs, so it is refused and stays.
  const Result<HistoryStore> refused =
      HistoryStore::Open(notes.string(), &notice, HistoryOpening::NamedByThePlayer());
  EXPECT_FALSE(refused);
  const std::string& error = refused.error();
  EXPECT_NE(error.find("is not a practice record"), std::string::npos) << error;
  EXPECT_EQ(ReadFile(notes), "my notes\n");
  // A damaged record of this game that the player named is moved aside as the usual one is.
  auto store = HistoryStore::Open(db.string(), &notice, HistoryOpening::NamedByThePlayer());
  // The reader has closed its connection by now, so the record that had to stay before can be
  // moved.
  EXPECT_TRUE(store) << store.error();
  EXPECT_NE(notice.find("moved to"), std::string::npos) << notice;
}

TEST(HistoryStoreTest, KillsDuringSavesNeverLoseASavedGameNorBreakTheDatabase) {
  TempDir dir;
  const fs::path db = dir.path() / "h.sqlite";
  // The fixed seed repeats the same choices of saves and pauses; the exact moment of each kill
  // still depends on the machine.
  std::mt19937 random(17);
  int confirmed = 0;  // games a child said were saved before it was killed
  for (int round = 0; round < 25; ++round) {
    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    // If round 0 confirms 3 games, it used the numbers 0 to 2 and perhaps 3 for an unconfirmed
    // one. Round 1 then starts at 3 + 1 = 4, so no number is used twice.
    const int first = confirmed + round;  // numbers never used before
    const pid_t pid = Child([&] {
      close(pipeFds[0]);
      auto store = HistoryStore::Open(db.string(), nullptr);
      if (!store) _exit(2);
      // Starting at first * 1000 makes n % 1000 count from 0, so the games saved are first, first
      // + 1 and so on until the kill.
      for (int n = first * 1000;; ++n) {
        if (!store->SaveGame("Ann", MakeGame(n % 1000 + first))) _exit(3);
        // The byte is sent only after SaveGame has returned success, so each byte read by the
        // parent stands for a game the record has promised to keep.
        if (write(pipeFds[1], "s", 1) != 1) _exit(4);
      }
    });
    // The parent gives up its own writing end, so reading ends once the child is dead instead of
    // waiting for more.
    close(pipeFds[1]);
    // Let it save a few games, then kill it at a moment of its next save.
    const int saves = 1 + static_cast<int>(random() % 4);
    char byte = 0;
    int got = 0;
    while (got < saves && read(pipeFds[0], &byte, 1) == 1) ++got;
    // A pause of up to 3 milliseconds lets the kill fall at different points of the next save, or
    // of the one after it.
    usleep(static_cast<useconds_t>(random() % 3000));
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    // An exit by itself would mean that one of the child's steps failed, with its code 2, 3 or 4,
    // and the round would have tested no kill.
    ASSERT_TRUE(WIFSIGNALED(status)) << "the child ended by itself: " << status;
    while (read(pipeFds[0], &byte, 1) == 1) ++got;
    close(pipeFds[0]);
    // By now got also includes the bytes still in the pipe after the kill, from saves that
    // finished during the pause. Leaving them out would make the upper limit below too low.
    confirmed += got;

    std::string notice;
    auto store = OpenOrFail(db, &notice);
    ASSERT_TRUE(store);
    // Opening after a kill must recover quietly; a notice here would mean the record had been
    // taken for unreadable and moved aside.
    EXPECT_EQ(notice, "") << "round " << round;
    const auto games = Games(*store, "Ann");
    // Every confirmed game is there; at most one more per kill was saved but not yet confirmed.
    EXPECT_GE(static_cast<int>(games.size()), confirmed) << "round " << round;
    // After round r there have been r + 1 kills, and each can leave at most one game that was
    // saved before its byte was sent.
    EXPECT_LE(static_cast<int>(games.size()), confirmed + round + 1) << "round " << round;
    for (const StoredGame& g : games) ExpectSameGame(g.game, MakeGame(g.game.hits));
  }
}

// In a child with a user and mount namespace of its own: a small tmpfs at dir. False when this
// machine allows no such namespace.
bool MountSmallDisk(const fs::path& dir) {
  // The ids are read before unshare, because in the new user namespace they are not mapped until
  // the lines below have been written.
  const uid_t uid = getuid();
  const gid_t gid = getgid();
  if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) return false;
  // Linux lets an unprivileged process write gid_map only after setgroups has been denied, so this
  // has to come before the gid_map line.
  std::ofstream("/proc/self/setgroups") << "deny";
  std::ofstream("/proc/self/uid_map") << "0 " << uid << " 1";
  std::ofstream("/proc/self/gid_map") << "0 " << gid << " 1";
  // The mount belongs to the child's own namespace: it covers the folder for the child alone and
  // goes away when the child ends.
  return mount("tmpfs", dir.c_str(), "tmpfs", 0, "size=400k") == 0;
}

TEST(HistoryStoreTest, AFullDiskFailsTheSaveAndKeepsTheGamesSavedBefore) {
  TempDir dir;
  int result[2];
  ASSERT_EQ(pipe(result), 0);
  const pid_t pid = Child([&] {
    close(result[0]);
    // Sends text through the pipe, since the child's results can reach the test only that way.
    // Messages add up, so the test compares everything said in one string.
    auto say = [&](const std::string& text) {
      if (write(result[1], text.data(), text.size()) < 0) _exit(5);
    };
    if (!MountSmallDisk(dir.path())) {
      say("skip");
      return;
    }
    const fs::path db = dir.path() / "h.sqlite";
    auto store = HistoryStore::Open(db.string(), nullptr);
    if (!store) return say("open: " + store.error());
    if (const Status saved = store->SaveGame("Ann", MakeGame(1)); !saved) {
      return say("first save: " + saved.error());
    }
    {
      std::ofstream filler(dir.path() / "filler", std::ios::binary);
      const std::string block(4096, 'x');
      // Writes until the disk refuses another block. The file then stays in place and keeps the
      // space taken.
      while (filler.write(block.data(), block.size())) {
      }
    }
    GameRecord big = MakeGame(2);
    // A hundred further facts make this game larger than the others, so that it cannot fit into
    // space the database already has.
    for (int k = 0; k < 100; ++k) big.facts[{FactOperation::Divide, k, 1}] = Tally(k, k, k, k);
    const Status full = store->SaveGame("Ann", big);
    if (full) return say("the save on a full disk succeeded");
    say("full: " + full.error() + "\n");
    // The failed save must leave the store usable: the same connection still has to read the
    // earlier game and, once there is room, save another.
    if (Games(*store, "Ann").size() != 1) return say("the first game is gone");
    fs::remove(dir.path() / "filler");
    if (const Status saved = store->SaveGame("Ann", MakeGame(3)); !saved) {
      return say("save after freeing: " + saved.error());
    }
    const auto games = Games(*store, "Ann");
    // Hits of 1 and 3 identify the two games that went through. The one refused on the full disk
    // has 2 hits and must not appear, not even in part.
    if (games.size() != 2 || games[0].game.hits != 1 || games[1].game.hits != 3) {
      return say("wrong games after freeing");
    }
    say("ok");
  });
  // Without this the reading loop below would not end, as the parent itself would still hold a
  // writing end.
  close(result[1]);
  std::string said;
  char buffer[512];
  ssize_t n = 0;
  while ((n = read(result[0], buffer, sizeof buffer)) > 0) said.append(buffer, n);
  close(result[0]);
  // Waits only after the pipe has been read to its end, so the child cannot be stuck writing. Its
  // exit status is not needed, since success is the text "ok".
  waitpid(pid, nullptr, 0);
  if (said == "skip") GTEST_SKIP() << "no user namespace to mount a small tmpfs in";
  EXPECT_EQ(said, "full: the disk is full\nok");
}

// For reading, a record on a disk that cannot be written is read as it stands.
TEST(HistoryStoreTest, ARecordOnAReadOnlyDiskCanBeReadButIsNotOpenedForGames) {
  TempDir dir;
  const fs::path db = dir.path() / "h.sqlite";
  {
    // The store closes at the end of this block, before the folder becomes read-only for the
    // child.
    auto store = OpenOrFail(db);
    for (int n = 0; n < 3; ++n) ASSERT_TRUE(Succeeded(store->SaveGame("Ann", MakeGame(n))));
  }
  int result[2];
  ASSERT_EQ(pipe(result), 0);
  const pid_t pid = Child([&] {
    close(result[0]);
    auto say = [&](const std::string& text) {
      if (write(result[1], text.data(), text.size()) < 0) _exit(5);
    };
    const uid_t uid = getuid();
    const gid_t gid = getgid();
    if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) return say("skip");
    std::ofstream("/proc/self/setgroups") << "deny";
    std::ofstream("/proc/self/uid_map") << "0 " << uid << " 1";
    std::ofstream("/proc/self/gid_map") << "0 " << gid << " 1";
    // Two calls are needed because Linux ignores the read-only flag when a bind mount is first
    // made; it takes effect on the remount. The folder is mounted on itself so that just this tree
    // changes.
    if (mount(dir.path().c_str(), dir.path().c_str(), nullptr, MS_BIND, nullptr) != 0 ||
        mount(nullptr, dir.path().c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) !=
            0) {
      return say("skip");
    }
    std::string notice;
    {
      auto store = HistoryStore::Open(db.string(), &notice, HistoryOpening::ForReading());
      if (!store) return say("read: " + store.error());
      const auto games = store->LoadGames("Ann", "");
      if (!games || games->size() != 3) return say("games: " + games.error());
    }
    // The reading store above is already closed. The usual way of opening must now refuse and name
    // the cause, so that a game does not start with a record it cannot save to.
    const auto opened = HistoryStore::Open(db.string(), &notice);
    if (opened) return say("opened for games");
    const std::string& error = opened.error();
    say(error.find("read-only") != std::string::npos ? "ok" : "games: " + error);
  });
  close(result[1]);
  std::string said;
  char buffer[512];
  ssize_t n = 0;
  while ((n = read(result[0], buffer, sizeof buffer)) > 0) said.append(buffer, n);
  close(result[0]);
  waitpid(pid, nullptr, 0);
  if (said == "skip") GTEST_SKIP() << "no user namespace to mount a read-only folder in";
  EXPECT_EQ(said, "ok");
}

TEST(HistoryStoreTest, ForgettingAPlayerDeletesOnlyTheirGamesAndLeavesNoTraceOfThem) {
  TempDir dir;
  const fs::path db = dir.path() / "h.sqlite";
  auto store = OpenOrFail(db);
  ASSERT_TRUE(store);
  for (int n = 0; n < 30; ++n) {
    // Every third game, n = 0, 3 and so on to 27, goes to the player to be forgotten: 10 of 30,
    // which leaves 20 for the other.
    ASSERT_TRUE(Succeeded(store->SaveGame(n % 3 ? "Ann" : "Zoe-Quintessa", MakeGame(n))));
  }
  const auto deleted = store->ForgetPlayer("Zoe-Quintessa");
  ASSERT_TRUE(deleted) << deleted.error();
  EXPECT_EQ(deleted->games, 10);
  // No other program has the file open here, so the log can be emptied at once.
  EXPECT_TRUE(deleted->logEmptied);
  EXPECT_TRUE(Games(*store, "Zoe-Quintessa").empty());
  EXPECT_EQ(Games(*store, "Ann").size(), 20u);
  EXPECT_EQ(store->ForgetPlayer("Nobody")->games, 0);
  // Closed first, so that the search below covers the files as they remain on the disk.
  store.reset();
  // Deleted rows can stay readable in the unused parts of a database and in its log, so the raw
  // bytes are searched, not the tables. The name is a rare one, so a match cannot come about by
  // chance.
  for (const char* file : {"h.sqlite", "h.sqlite-wal"}) {
    EXPECT_EQ(ReadFile(dir.path() / file).find("Zoe-Quintessa"), std::string::npos) << file;
  }
}

TEST(HistoryStoreTest, ForgettingTakesEveryWayOfWritingTheNameAndSaysWhenAReaderKeepsTheLog) {
  TempDir dir;
  const fs::path db = dir.path() / "h.sqlite";
  auto store = OpenOrFail(db);
  ASSERT_TRUE(store);
  int n = 0;
  // Four of the five games belong to one key, in three spellings, since the first name comes again
  // at the end. The name without the two dots is another player and must keep its game.
  for (const char* name : {"Zo\u00EB", "ZOE\u0308", "zo\u00EB", "Zoe", "Zo\u00EB"}) {
    ASSERT_TRUE(Succeeded(store->SaveGame(name, MakeGame(++n))));
  }
  sqlite3* reader = nullptr;  // another program reading: the log cannot be emptied meanwhile
  ASSERT_EQ(sqlite3_open(db.c_str(), &reader), SQLITE_OK);
  sqlite3_exec(reader, "BEGIN; SELECT count(*) FROM games;", nullptr, nullptr, nullptr);
  auto forgotten = store->ForgetPlayer("zo\u00EB");
  ASSERT_TRUE(forgotten) << forgotten.error();
  EXPECT_EQ(forgotten->games, 4);
  EXPECT_EQ(forgotten->names.size(), 3u);
  // The deletion itself succeeds despite the reader; only the emptying of the log is held up, and
  // the result says so.
  EXPECT_FALSE(forgotten->logEmptied);
  EXPECT_EQ(Games(*store, "Zoe").size(), 1u);
  sqlite3_close(reader);
  // Asked again once the reader has gone, it finds no games left but still empties the log, so a
  // second call is how the remaining traces are removed.
  forgotten = store->ForgetPlayer("zo\u00EB");
  ASSERT_TRUE(forgotten) << forgotten.error();
  EXPECT_EQ(forgotten->games, 0);
  EXPECT_TRUE(forgotten->logEmptied);
  store.reset();
  for (const char* file : {"h.sqlite", "h.sqlite-wal"}) {
    const std::string bytes = ReadFile(dir.path() / file);
    // Only the forgotten spellings are searched for; the name of the player who was kept is
    // rightly still in the file.
    EXPECT_EQ(bytes.find("Zo\u00EB"), std::string::npos) << file;
    EXPECT_EQ(bytes.find("ZOE\u0308"), std::string::npos) << file;
  }
}

}  // namespace
}  // namespace gq::testing
