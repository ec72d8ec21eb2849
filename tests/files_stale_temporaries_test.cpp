/*
 * Checks which leftover temporary files RemoveStaleTemporaries deletes and which it must leave
 * alone. Each row of the table describes one leftover by name, owner, age and kind; the test makes
 * it in a fresh folder, sets its times back, runs the removal once and compares both the returned
 * count and what is left on disk. A last test reaches the same clearing through AtomicFile, whose
 * own open temporary file must survive it.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>

#include "files/atomic_file.h"
#include "files/stale_temporaries.h"

namespace gq {
namespace {

namespace fs = std::filesystem;

constexpr std::time_t kMinute = 60;
constexpr std::time_t kDay = 24 * 60 * kMinute;

// A process number no process has: a child that has ended and been waited for.
pid_t GonePid() {
  const pid_t child = ::fork();
  // _exit skips the exit handlers and the flushing of buffered output that the child copied from
  // the test.
  if (child == 0) ::_exit(0);
  int status = 0;
  ::waitpid(child, &status, 0);
  return child;
}

fs::path FreshFolder(const std::string& what) {
  const fs::path dir =
      fs::temp_directory_path() / ("gorbel-stale-" + std::to_string(::getpid()) + "-" + what);
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

// Sets access and modification time to age seconds before now. Without AT_SYMLINK_NOFOLLOW a
// link's target would be aged and the link itself would stay new. Call it after the last write,
// which would set the time forward again.
void Age(const fs::path& p, std::time_t now, std::time_t age) {
  const timespec times[2] = {{now - age, 0}, {now - age, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, p.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << p;
}

enum class Owner { Gone, Running };
enum class Kind { File, Folder, Link, OtherUsersFile };

// One row of the table. The rows mostly differ from a removable one in a single point, so a
// failure tells which rule broke: ProcessGone at two minutes goes, the same file at age 0 stays.
struct Leftover {
  const char* what;
  std::string name;  // "{pid}" stands for the owner's process number
  Owner owner;
  std::time_t age;
  Kind kind;
  bool removed;
};

void PrintTo(const Leftover& l, std::ostream* os) {
  *os << l.what;
}

class StaleTemporaries : public ::testing::TestWithParam<Leftover> {};

TEST_P(StaleTemporaries, OnlyOursAndStaleAreRemoved) {
  const Leftover& l = GetParam();
  if (l.kind == Kind::OtherUsersFile && ::geteuid() != 0) {
    GTEST_SKIP() << "only root can make another user's file here";
  }
  const fs::path dir = FreshFolder("table");
  // The parent stands for a running owner that is not the test process itself.
  const pid_t pid = l.owner == Owner::Gone ? GonePid() : ::getppid();
  std::string name = l.name;
  // A name without the mark, as in the NotANumber row, is used as it stands.
  if (const std::size_t at = name.find("{pid}"); at != std::string::npos) {
    name.replace(at, 5, std::to_string(pid));
  }
  const fs::path p = dir / name;
  switch (l.kind) {
    case Kind::File:
    case Kind::OtherUsersFile:
      // The unnamed stream closes at the end of this statement, so the contents are on file before
      // Age sets the times.
      std::ofstream(p) << "half a trace";
      if (l.kind == Kind::OtherUsersFile) {
        ASSERT_EQ(::chown(p.c_str(), 65534, 65534), 0);
      }
      break;
    case Kind::Folder:
      fs::create_directory(p);
      break;
    case Kind::Link:
      std::ofstream(dir / "target") << "someone's file";
      fs::create_symlink(dir / "target", p);
      break;
  }
  const std::time_t now = std::time(nullptr);
  Age(p, now, l.age);

  // The same now that aged the file is passed in, so the age is exact however slowly the test
  // runs.
  const int removed = RemoveStaleTemporaries(dir.string(), now);
  EXPECT_EQ(removed, l.removed ? 1 : 0);
  // symlink_status looks at the link itself, where a plain exists would answer for its target.
  EXPECT_EQ(fs::exists(fs::symlink_status(p)), !l.removed);
  if (l.kind == Kind::Link) {
    EXPECT_TRUE(fs::exists(dir / "target")) << "a link is never followed";
  }
  fs::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(
    Leftovers, StaleTemporaries,
    ::testing::Values(
        Leftover{"ProcessGone", ".trace.jsonl.tmp-{pid}-a1B2c3", Owner::Gone, 2 * kMinute,
                 Kind::File, true},
        Leftover{"ProcessGoneButJustWritten", ".trace.jsonl.tmp-{pid}-a1B2c3", Owner::Gone, 0,
                 Kind::File, false},
        Leftover{"ProcessRunning", ".rec.txt.tmp-{pid}-a1B2c3", Owner::Running, 2 * kMinute,
                 Kind::File, false},
        Leftover{"ProcessRunningButUntouchedForTwoDays", ".rec.txt.tmp-{pid}-a1B2c3",
                 Owner::Running, 2 * kDay, Kind::File, true},
        Leftover{"NotHidden", "trace.jsonl.tmp-{pid}-a1B2c3", Owner::Gone, 2 * kDay, Kind::File,
                 false},
        Leftover{"ShortRandomPart", ".trace.jsonl.tmp-{pid}-a1B2c", Owner::Gone, 2 * kDay,
                 Kind::File, false},
        Leftover{"NotANumber", ".trace.jsonl.tmp-12a4-a1B2c3", Owner::Gone, 2 * kDay, Kind::File,
                 false},
        Leftover{"NoName", ".tmp-{pid}-a1B2c3", Owner::Gone, 2 * kDay, Kind::File, false},
        Leftover{"OldStyleName", "settings.conf.a1B2c3", Owner::Gone, 2 * kDay, Kind::File, false},
        Leftover{"AFolder", ".report.html.tmp-{pid}-a1B2c3", Owner::Gone, 2 * kDay, Kind::Folder,
                 false},
        Leftover{"ALink", ".report.html.tmp-{pid}-a1B2c3", Owner::Gone, 2 * kDay, Kind::Link,
                 false},
        Leftover{"AnotherUsersFile", ".report.html.tmp-{pid}-a1B2c3", Owner::Gone, 2 * kDay,
                 Kind::OtherUsersFile, false}),
    [](const ::testing::TestParamInfo<Leftover>& info) { return std::string(info.param.what); });

// A write names its temporary file so, and clears the folder of stale ones first; a name as long
// as a folder allows still gets one.
TEST(StaleTemporariesOfAWrite, TheNextWriteToTheFolderClearsThem) {
  const fs::path dir = FreshFolder("write");
  const std::time_t now = std::time(nullptr);
  const fs::path left = dir / (".shot.png.tmp-" + std::to_string(GonePid()) + "-Zz9Zz9");
  std::ofstream(left) << "half a picture";
  Age(left, now, 2 * kMinute);

  // File names commonly end at 255 bytes. These 250 with the leading dot, ".tmp-", the process
  // number and the random part would go past that, so the temporary name cannot hold the whole
  // target name.
  const std::string target = (dir / std::string(250, 'n')).string();
  AtomicFile file(target);
  // Opening alone must have cleared the folder: the checks up to the commit run while the new
  // temporary file is still there.
  ASSERT_TRUE(file.ok()) << file.error();
  EXPECT_FALSE(fs::exists(left)) << "the stale temporary file of a killed program is removed";
  int ours = 0;
  for (const auto& e : fs::directory_iterator(dir)) {
    const std::string name = e.path().filename().string();
    const std::string mark = ".tmp-" + std::to_string(::getpid()) + "-";
    EXPECT_EQ(name[0], '.') << name;
    EXPECT_NE(name.find(mark), std::string::npos) << name;
    ++ours;
  }
  EXPECT_EQ(ours, 1);
  // Two days without a change are enough to remove a running process's file in the table above,
  // but not one that carries the caller's own number.
  EXPECT_EQ(RemoveStaleTemporaries(dir.string(), now + 2 * kDay), 0)
      << "a write of the program itself is never taken for stale";
  ASSERT_TRUE(file.Commit()) << file.error();
  EXPECT_TRUE(fs::exists(target));
  fs::remove_all(dir);
}

}  // namespace
}  // namespace gq
