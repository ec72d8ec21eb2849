// The class report on the files a class hands over: a folder of records from many computers
// (a USB stick, a shared folder) with damaged, hostile and odd entries beside the good ones, and
// an output folder that leads back onto them. Each bad entry is skipped or left out and named
// with its reason; nothing hangs; no record is ever overwritten; the report's files are written
// all or none.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "game_fixture.h"
#include "record/sqlite_guard.h"
#include "record/store_sqlite.h"
#include "report/record_json.h"
#include "run_gorbel.h"
#include "succeeded.h"

namespace gq::testing {
namespace {

namespace fs = std::filesystem;

std::string Quoted(const fs::path& p) {
  return "'" + p.string() + "'";
}

GameRecord AGame(const std::string& startedAt, int hits) {
  GameRecord g;
  g.startedAt = startedAt;
  g.settings = {7, 9, 2, false, "", "both"};
  g.ending = "time";
  g.hits = hits;
  g.misses = 1;
  g.playedMs = 120000;
  FactTally t;
  t.shown = t.hit = t.asked = t.found = t.firstChance = 3;
  t.foundMs = {500, 600, 700};
  g.facts = {{{FactOperation::Multiply, 7, 8}, t}};
  return g;
}

void SaveRecord(const fs::path& db, const std::string& player, int games) {
  auto store = HistoryStore::Open(db.string(), nullptr);
  ASSERT_TRUE(store) << store.error();
  for (int i = 0; i < games; ++i) {
    ASSERT_TRUE(Succeeded(
        store->SaveGame(player, AGame("2026-12-1" + std::to_string(i) + " 10:00:00", 4 + i))));
  }
}

// A class's folder: Ann's record from one computer and Bo's from another.
struct ClassFolder {
  TempDir dir;
  fs::path folder = dir.path() / "class";
  fs::path out = dir.path() / "out";
  ClassFolder() {
    fs::create_directories(folder);
    SaveRecord(folder / "ann.sqlite", "Ann", 2);
    SaveRecord(folder / "bo.sqlite", "Bo", 1);
  }
  Shell Report(const std::string& more = "") const {
    return Gorbel("report --class --history " + Quoted(folder) + " --out " + Quoted(out) + " " +
                  more);
  }
};

// A copy of a good record, then changed by what.
fs::path CopyOfARecord(const fs::path& folder, const std::string& name) {
  const fs::path db = folder / name;
  SaveRecord(db, "Cy", 2);
  return db;
}

struct BadEntry {
  std::string name;
  std::function<void(const fs::path& folder)> make;
  std::string said;  // what the report says of it (it names the entry too)
};

void PrintTo(const BadEntry& c, std::ostream* os) {
  *os << c.name;
}

class OneBadEntry : public ::testing::TestWithParam<BadEntry> {};

// One bad entry never stops the class's report: the others are reported, and it is named with
// its reason.
TEST_P(OneBadEntry, IsNamedWithItsReasonAndTheOthersReported) {
  ClassFolder c;
  GetParam().make(c.folder);
  const Shell r = c.Report();
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find(GetParam().said), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("not an error"), std::string::npos) << r.out;
  for (const char* file : {"class.html", "class.csv", "report-Ann.html", "report-Bo.html"}) {
    EXPECT_TRUE(fs::exists(c.out / file)) << file << "\n" << r.out;
  }
  EXPECT_EQ(ReadFile(c.out / "class.csv").find("Cy"), std::string::npos)
      << "a game of the bad entry was counted";
}

INSTANTIATE_TEST_SUITE_P(
    ClassReport, OneBadEntry,
    ::testing::Values(
        BadEntry{"scrambled",
                 [](const fs::path& folder) {
                   const fs::path db = CopyOfARecord(folder, "scrambled.sqlite");
                   std::string bytes = ReadFile(db);
                   for (std::size_t i = 0; i < 300 && 4096 + i < bytes.size(); ++i) {
                     bytes[4096 + i] = static_cast<char>(bytes[4096 + i] * 31 + 7);
                   }
                   std::ofstream(db, std::ios::binary | std::ios::trunc) << bytes;
                 },
                 "skipped "},
        BadEntry{"cut off",
                 [](const fs::path& folder) {
                   const fs::path db = CopyOfARecord(folder, "cut.sqlite");
                   fs::resize_file(db, 5000);
                 },
                 "cut.sqlite: it is damaged"},
        BadEntry{"the record's stamp with columns missing",
                 [](const fs::path& folder) {
                   Sql(folder / "columns.sqlite",
                       "CREATE TABLE games(id INTEGER PRIMARY KEY, player TEXT);"
                       "CREATE TABLE facts(game_id INTEGER);"
                       "CREATE TABLE confusions(game_id INTEGER);"
                       "INSERT INTO games(player) VALUES('Cy');"
                       "PRAGMA application_id=1196508504; PRAGMA user_version=" +
                           std::to_string(kHistorySchemaVersion) + ";");
                 },
                 "columns.sqlite: it is not a practice record as this game writes it (its games "
                 "table lacks adaptive, asks_counted, chance_rule, ending, hits"},
        BadEntry{"games a view that never ends",
                 [](const fs::path& folder) {
                   const fs::path db = CopyOfARecord(folder, "view.sqlite");
                   Sql(db,
                       "ALTER TABLE games RENAME TO real_games;"
                       "CREATE VIEW games AS WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i "
                       "+ 1 FROM n) SELECT real_games.* FROM real_games, n;");
                 },
                 "view.sqlite: it is not a practice record as this game writes it (its games is a "
                 "view, not a table)"},
        BadEntry{"a count no game can hold",
                 [](const fs::path& folder) {
                   Sql(CopyOfARecord(folder, "counts.sqlite"),
                       "UPDATE facts SET asked = 30000000, found = 30000000, first_chance = "
                       "30000000;");
                 },
                 "counts.sqlite: its game 1 holds a count of 7 x 8 no game can hold"},
        BadEntry{"a fact the game never asks",
                 [](const fs::path& folder) {
                   Sql(CopyOfARecord(folder, "fact.sqlite"),
                       "UPDATE facts SET operation = 'divide', first = 5, second = 0;");
                 },
                 "fact.sqlite: its game 1 holds the fact 5 / 0, which the game never asks"},
        BadEntry{"a pipe",
                 [](const fs::path& folder) {
                   ASSERT_EQ(::mkfifo((folder / "pipe.sqlite").c_str(), 0600), 0);
                 },
                 "pipe.sqlite (a pipe)"},
        BadEntry{"a link to nothing",
                 [](const fs::path& folder) {
                   fs::create_symlink(folder / "gone.sqlite", folder / "dangling.sqlite");
                 },
                 "dangling.sqlite (a link to nothing)"},
        BadEntry{"a folder named as a record",
                 [](const fs::path& folder) { fs::create_directory(folder / "old.sqlite"); },
                 "old.sqlite (a folder)"},
        BadEntry{"a page's export with a game no game can be",
                 [](const fs::path& folder) {
                   StoredGame g{0, "Cy", AGame("2026-12-12 10:00:00", 3), "u1"};
                   g.game.facts = {{{FactOperation::Multiply, 999, 999}, FactTally{}}};
                   std::ofstream(folder / "gorbel-qex-record-tablet.jsonl")
                       << RecordLinesText({g}, "tablet", "2026-12-12");
                 },
                 "gorbel-qex-record-tablet.jsonl: line 2: a game with the fact 999 x 999"}),
    [](const ::testing::TestParamInfo<BadEntry>& info) {
      std::string name;
      for (char ch : info.param.name)
        name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
      return name;
    });

// A record named on its own that is a pipe is refused at once, never waited on.
TEST(ClassReport, APipeNamedAsTheRecordIsRefusedAtOnce) {
  TempDir dir;
  const fs::path pipe = dir.path() / "history.sqlite";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  const Shell r =
      Gorbel("report --history " + Quoted(pipe) + " --out " + Quoted(dir.path() / "out"));
  EXPECT_EQ(r.status, 1) << r.out;
  EXPECT_NE(r.out.find("it is not a regular file"), std::string::npos) << r.out;
}

// A link in the output folder leading onto a record found in the folder read: refused, the
// record kept as it was.
TEST(ClassReport, AnOutputLinkedOntoARecordFoundInTheFolderIsRefused) {
  ClassFolder c;
  fs::create_directories(c.out);
  const std::string before = ReadFile(c.folder / "ann.sqlite");
  for (const char* output : {"games.csv", "class.html", "report-Bo.html"}) {
    fs::remove(c.out / output);
    fs::create_symlink(c.folder / "ann.sqlite", c.out / output);
    const Shell r = c.Report();
    EXPECT_EQ(r.status, 2) << output << "\n" << r.out;
    EXPECT_NE(r.out.find("is the practice record " + (c.folder / "ann.sqlite").string()),
              std::string::npos)
        << r.out;
    EXPECT_EQ(ReadFile(c.folder / "ann.sqlite"), before) << output;
    fs::remove(c.out / output);
  }
}

// Two files whose games share ids but not their contents: both counted, and said with both
// files named; copies that agree are counted once.
TEST(ClassReport, GamesSharingAnIdButNotTheirContentsAreSaidAndBothCounted) {
  ClassFolder c;
  fs::copy_file(c.folder / "ann.sqlite", c.folder / "ann-copy.sqlite");
  fs::copy_file(c.folder / "ann.sqlite", c.folder / "ann-changed.sqlite");
  Sql(c.folder / "ann-changed.sqlite", "UPDATE games SET hits = 40 WHERE id = 1;");
  const Shell r = c.Report();
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("is not the same in " + (c.folder / "ann-changed.sqlite").string() +
                       " and " + (c.folder / "ann-copy.sqlite").string()),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("Ann: 3 games"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("3 games found in more than one record counted once"), std::string::npos)
      << r.out;
}

// A name of 300 characters, longer than a player's name may be: it is put into no file name, the
// name is whole inside, and every file of the report written.
TEST(ClassReport, AVeryLongNameGetsAShortFileNameAndTheWholeNameInside) {
  ClassFolder c;
  const std::string name(300, 'a');
  SaveRecord(c.folder / "long.sqlite", name, 1);
  const Shell r = c.Report();
  ASSERT_EQ(r.status, 0) << r.out;
  int pages = 0;
  for (const auto& e : fs::directory_iterator(c.out)) {
    EXPECT_LE(e.path().filename().string().size(), 255u);
    const std::string file = e.path().filename().string();
    EXPECT_FALSE(file.starts_with("report-aaaa")) << file;
    if (file.starts_with("report-player")) {
      ++pages;
      EXPECT_NE(ReadFile(e.path()).find("<h1>Practice record of " + name + "</h1>"),
                std::string::npos);
    }
  }
  EXPECT_EQ(pages, 1);
  EXPECT_TRUE(fs::exists(c.out / "report-Bo.html"));
}

// An output that cannot be written: none of the report's files is written.
TEST(ClassReport, WritesAllItsFilesOrNone) {
  ClassFolder c;
  fs::create_directories(c.out / "games.csv");  // a folder where a file must go
  const Shell r = c.Report();
  EXPECT_NE(r.status, 0) << r.out;
  for (const char* file : {"class.html", "class.csv", "report-Ann.html", "facts.csv"}) {
    EXPECT_FALSE(fs::exists(c.out / file)) << file;
  }
}

// Every statement is stopped after its time limit, whatever it is.
TEST(RecordQueries, AStatementRunningTooLongIsStopped) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
  LimitQueries(db, std::chrono::milliseconds(200));
  const int rc = sqlite3_exec(
      db, "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n) SELECT count(*) FROM n",
      nullptr, nullptr, nullptr);
  EXPECT_EQ(rc, SQLITE_INTERRUPT);
  EXPECT_TRUE(QueryTimedOut());
  // The next statement has its own time.
  EXPECT_EQ(sqlite3_exec(db, "SELECT 1", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(db);
}

}  // namespace
}  // namespace gq::testing
