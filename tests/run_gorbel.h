#pragma once
// The program run as a command for a test, and SQL run on a database file, for the tests that
// check what the program does with a record.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace gq::testing {

struct Shell {
  int status = -1;
  std::string out;  // standard output and error
};

// gorbel with args; env: variables set for the run ("NAME='value' ..."). A run that hangs is
// stopped after 30 seconds.
inline Shell Gorbel(const std::string& args, const std::string& env = "") {
  const std::string command = env + "timeout -s KILL 30 '" GORBEL_BINARY "' " + args + " 2>&1";
  Shell r;
  FILE* p = popen(command.c_str(), "r");
  if (p == nullptr) return r;
  char buffer[4096];
  std::size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0) r.out.append(buffer, n);
  const int raw = pclose(p);
  r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return r;
}

inline void Sql(const std::filesystem::path& db, const std::string& sql) {
  sqlite3* h = nullptr;
  ASSERT_EQ(sqlite3_open(db.c_str(), &h), SQLITE_OK);
  char* message = nullptr;
  EXPECT_EQ(sqlite3_exec(h, sql.c_str(), nullptr, nullptr, &message), SQLITE_OK)
      << (message != nullptr ? message : "");
  sqlite3_free(message);
  sqlite3_close(h);
}

}  // namespace gq::testing
