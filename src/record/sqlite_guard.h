#pragma once
// What every connection to a practice record is given, since a record may come from anywhere (a
// USB stick, another pupil's folder): files opened only when they are regular files (a pipe or a
// device in a record's place is refused, never waited on), each statement stopped when it runs
// too long, and the schema checked before a query reads it.
#include <chrono>
#include <functional>
#include <string>

struct sqlite3;

namespace gq {

// A statement that runs longer than this is stopped: the record's own queries take milliseconds
// on a year of a class's games, so only a hostile or damaged file gets near it.
inline constexpr std::chrono::milliseconds kQueryTimeLimit{10000};

// SQLite opens every file without blocking and keeps only regular files (and the folders it
// syncs, and its source of random numbers); called before any connection is opened.
void OpenOnlyRegularFiles();

// Each statement of db stopped after limit (and whenever stop says so); replaces any handler.
void LimitQueries(sqlite3* db, std::chrono::milliseconds limit = kQueryTimeLimit,
                  const std::function<bool()>* stop = nullptr);
// True when the last statement stopped on this thread was stopped for its time.
bool QueryTimedOut();

// "" when db holds the record's tables (tables, not views) with at least the columns this
// program reads; otherwise why not.
std::string CheckRecordSchema(sqlite3* db);

}  // namespace gq
