/*
 * Guards SQLite connections in two ways and checks a record's layout. A replacement for SQLite's
 * own open call turns away special files for the whole process, so it has to be installed before
 * the first connection opens. Per connection, a trace callback notes when a statement starts and a
 * progress callback compares that time with the limit; they share thread-local state, so the
 * outcome must be asked for on the thread that ran the statement.
 */
#include "record/sqlite_guard.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <mutex>
#include <set>
#include <string_view>
#include <vector>

namespace gq {
namespace {

using Clock = std::chrono::steady_clock;

// The statement running on this thread: when it started, and whether the last one stopped ran
// out of time.
thread_local Clock::time_point statementStart;
thread_local bool timedOut = false;

struct Limit {
  std::chrono::milliseconds limit;
  // Borrowed, not owned: the function must live until another LimitQueries call on the connection
  // replaces it.
  const std::function<bool()>* stop;
};

// Not regular: a pipe, a socket or a device where a file of the record is expected.
int OpenRegular(const char* path, int flags, int mode) {
  // Without O_NONBLOCK, opening a pipe that has no writer would wait here, before fstat could
  // refuse it.
  const int fd = ::open(path, flags | O_NONBLOCK, mode);
  if (fd < 0) return fd;
  struct stat st {};
  const bool ok =
      ::fstat(fd, &st) == 0 && (S_ISREG(st.st_mode) || S_ISDIR(st.st_mode) ||
                                (S_ISCHR(st.st_mode) && std::string_view(path) == "/dev/urandom"));
  if (!ok) {
    ::close(fd);
    // Set after close, which may change errno; Message in store_sqlite.cpp turns ENODEV into "it
    // is not a regular file".
    errno = ENODEV;
    return -1;
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

// Runs as a statement begins, not at each row, so time the caller spends between rows counts too.
int OnStatement(unsigned, void*, void*, void*) {
  statementStart = Clock::now();
  return 0;
}

// A nonzero return makes SQLite end the statement with SQLITE_INTERRUPT. The stop function is
// asked first, and stopping for it leaves timedOut untouched.
int OnProgress(void* context) {
  const Limit* l = static_cast<const Limit*>(context);
  if (l->stop != nullptr && (*l->stop)()) return 1;
  if (Clock::now() - statementStart > l->limit) {
    timedOut = true;
    return 1;
  }
  return 0;
}

}  // namespace

void OpenOnlyRegularFiles() {
  static std::once_flag once;
  std::call_once(once, [] {
    sqlite3_initialize();
    sqlite3_vfs* unix = sqlite3_vfs_find("unix");
    // xSetSystemCall exists only from version 3 of the VFS structure, so the version is tested
    // before the field is read.
    if (unix != nullptr && unix->iVersion >= 3 && unix->xSetSystemCall != nullptr) {
      unix->xSetSystemCall(unix, "open", reinterpret_cast<sqlite3_syscall_ptr>(OpenRegular));
    }
  });
}

void LimitQueries(sqlite3* db, std::chrono::milliseconds limit, const std::function<bool()>* stop) {
  // Kept for the program's life: a few small records for the handful of connections a run
  // opens.
  static std::mutex mutex;
  static std::vector<std::unique_ptr<Limit>> limits;
  std::lock_guard<std::mutex> lock(mutex);
  // SQLite keeps the bare pointer to the Limit; holding each by unique_ptr keeps its address fixed
  // when the vector grows.
  limits.push_back(std::make_unique<Limit>(Limit{limit, stop}));
  timedOut = false;
  statementStart = Clock::now();
  sqlite3_trace_v2(db, SQLITE_TRACE_STMT, OnStatement, nullptr);
  sqlite3_progress_handler(db, 1000, OnProgress, limits.back().get());
}

bool QueryTimedOut() {
  return timedOut;
}

std::string CheckRecordSchema(sqlite3* db) {
  struct Table {
    const char* name;
    std::set<std::string_view> columns;
  };
  static const Table kTables[] = {
      {"games",
       {"id",          "player",   "started_unix", "started_at",   "skill_level", "problem_range",
        "run_minutes", "joystick", "ending",       "hits",         "misses",      "tables",
        "ops",         "rounds",   "played_ms",    "asks_counted", "uid",         "chance_rule",
        "player_key",  "adaptive"}},
      {"facts",
       {"game_id", "operation", "first", "second", "shown", "hit", "fired_at_wrongly",
        "reached_building", "asked", "found", "first_chance", "found_ms", "found_elsewhere"}},
      {"confusions",
       {"game_id", "operation", "first", "second", "taken_operation", "taken_first", "taken_second",
        "times"}},
  };
  for (const Table& t : kTables) {
    sqlite3_stmt* s = nullptr;
    std::string type;
    if (sqlite3_prepare_v2(db, "SELECT type FROM sqlite_master WHERE name = ?", -1, &s, nullptr) ==
        SQLITE_OK) {
      sqlite3_bind_text(s, 1, t.name, -1, SQLITE_STATIC);
      if (sqlite3_step(s) == SQLITE_ROW) {
        const unsigned char* text = sqlite3_column_text(s, 0);
        type = text != nullptr ? reinterpret_cast<const char*>(text) : "";
      }
    }
    sqlite3_finalize(s);
    // An empty type means no row was found or the query failed. A view named games gives "its
    // games is a view, not a table".
    if (type != "table") {
      return std::string("its ") + t.name +
             (type.empty() ? " table is missing" : " is a " + type + ", not a table");
    }
    std::set<std::string> have;
    const std::string info = std::string("PRAGMA table_info(") + t.name + ")";
    if (sqlite3_prepare_v2(db, info.c_str(), -1, &s, nullptr) == SQLITE_OK) {
      while (sqlite3_step(s) == SQLITE_ROW) {
        const unsigned char* text = sqlite3_column_text(s, 1);
        if (text != nullptr) have.insert(reinterpret_cast<const char*>(text));
      }
    }
    sqlite3_finalize(s);
    std::string missing;
    for (std::string_view c : t.columns) {
      // Extra columns are accepted. A facts table without asked and found gives "its facts table
      // lacks asked, found".
      if (have.count(std::string(c)) == 0)
        missing += (missing.empty() ? "" : ", ") + std::string(c);
    }
    if (!missing.empty()) return std::string("its ") + t.name + " table lacks " + missing;
  }
  return "";
}

}  // namespace gq
