// The program's outputs under faults (a full disk, /dev/full, a folder it cannot write, a pipe
// nobody reads, an output that is one of its inputs) and its inputs when they are not plain
// files. A failed output is said on standard error with the file's name and makes the exit status
// non-zero; nothing is left behind cut, and no input is ever overwritten.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "files/atomic_file.h"
#include "game_fixture.h"
#include "host/common/script.h"

namespace gq::testing {
namespace {

namespace fs = std::filesystem;

// Five seconds of title, then a game for twenty: a trace of some kilobytes.
constexpr const char* kScript = "1000 key space\n25000 end\n";
constexpr const char* kOld = "the old contents\n";

struct ProgramRun {
  int status = -1;
  std::string errors;
};

// The program in dir with the arguments (a shell word list), at most 20 s.
ProgramRun RunIn(const fs::path& dir, const std::string& args,
                 const fs::path& binary = GORBEL_BINARY) {
  const std::string command = "cd '" + dir.string() + "' && timeout 20 '" + binary.string() + "' " +
                              args + " 2> stderr.txt </dev/null";
  const int raw = std::system(command.c_str());
  ProgramRun r;
  r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  r.errors = ReadFile(dir / "stderr.txt");
  return r;
}

const char* const kGameFiles[] = {"GORBEL1.SCR", "GORBEL2.SCR", "GORBEL3.SCR", "IMAGES.DAT"};

// A copy, so that a fault in the program could never touch the source tree's files.
void CopyGameFiles(const fs::path& to) {
  fs::create_directories(to);
  for (const char* f : kGameFiles) fs::copy_file(fs::path(GORBEL_DATA_DIR) / f, to / f);
}

// A small tmpfs mounted for the test (only root may mount; skipped otherwise).
class SmallDisk {
 public:
  SmallDisk(const fs::path& at, const char* options) : at_(at) {
    fs::create_directories(at_);
    mounted_ = ::mount("tmpfs", at_.c_str(), "tmpfs", 0, options) == 0;
  }
  ~SmallDisk() {
    if (mounted_) ::umount2(at_.c_str(), MNT_DETACH);
  }
  bool mounted() const { return mounted_; }

 private:
  fs::path at_;
  bool mounted_ = false;
};

// The small disks of a case, unmounted at its end.
struct Mounts {
  bool Mount(const fs::path& at, const char* options) {
    disks.push_back(std::make_unique<SmallDisk>(at, options));
    return disks.back()->mounted();
  }
  std::vector<std::unique_ptr<SmallDisk>> disks;
};

struct OutputFault {
  const char* name;
  // Makes the fault in dir and returns the arguments that meet it; "" to skip the case.
  std::function<std::string(const fs::path& dir, Mounts& mounts)> make;
  int status;             // 1: the run went on and failed at the end; 2: refused at the start
  const char* says;       // on standard error
  const char* untouched;  // a file (relative to dir) that must keep kOld; null for none
};

const std::string kHeadless = "--headless --script script.txt --data data ";

std::vector<OutputFault> Faults() {
  return {
      {"dev_full", [](const fs::path&, Mounts&) { return kHeadless + "--trace /dev/full"; }, 1,
       "cannot write /dev/full: No space left on device", nullptr},
      {"full_disk",
       [](const fs::path& dir, Mounts& mounts) -> std::string {
         // Two pages: the old trace and one page of the new, a few times too small for it.
         if (!mounts.Mount(dir / "disk", "size=8k")) return "";
         std::ofstream(dir / "disk/trace.jsonl") << kOld;
         return kHeadless + "--trace disk/trace.jsonl";
       },
       1, "disk/trace.jsonl: No space left on device", "disk/trace.jsonl"},
      {"read_only_folder",
       [](const fs::path& dir, Mounts& mounts) -> std::string {
         // Read-only even for root.
         if (!mounts.Mount(dir / "ro", "size=16k,mode=0755")) return "";
         std::ofstream(dir / "ro/trace.jsonl") << kOld;
         ::mount(nullptr, (dir / "ro").c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr);
         return kHeadless + "--trace ro/trace.jsonl";
       },
       2, "ro/trace.jsonl: Read-only file system", "ro/trace.jsonl"},
      {"folder_that_is_a_file",
       [](const fs::path& dir, Mounts&) {
         std::ofstream(dir / "plain") << kOld;
         return kHeadless + "--trace plain/trace.jsonl";
       },
       2, "plain/trace.jsonl: Not a directory", "plain"},
      {"trace_is_a_folder",
       [](const fs::path& dir, Mounts&) {
         fs::create_directory(dir / "folder");
         return kHeadless + "--trace folder";
       },
       2, "folder: Is a directory", nullptr},
      {"pipe_nobody_reads",
       [](const fs::path& dir, Mounts&) {
         ::mkfifo((dir / "pipe").c_str(), 0600);
         return kHeadless + "--trace pipe";
       },
       2, "no program is reading the pipe", nullptr},
      {"trace_is_the_script",
       [](const fs::path&, Mounts&) { return kHeadless + "--trace script.txt"; }, 2,
       "is the script: refusing to overwrite it", nullptr},
      {"trace_is_a_game_file",
       [](const fs::path&, Mounts&) { return kHeadless + "--trace ./data/IMAGES.DAT"; }, 2,
       "is the game file IMAGES.DAT", nullptr},
      {"trace_is_a_link_to_the_script",
       [](const fs::path& dir, Mounts&) {
         fs::create_symlink("script.txt", dir / "link");
         return kHeadless + "--trace link";
       },
       2, "is the script", nullptr},
      {"screenshot_is_the_script",
       [](const fs::path& dir, Mounts&) {
         std::ofstream(dir / "shots.txt") << "1000 screenshot shots.txt\n2000 end\n";
         return std::string("--headless --script shots.txt --data data");
       },
       2, "shots.txt:1: the screenshot", nullptr},
      {"dump_is_the_trace",
       [](const fs::path& dir, Mounts&) {
         std::ofstream(dir / "shots.txt") << "1000 dump out.jsonl\n2000 end\n";
         return std::string("--headless --script shots.txt --data data --trace out.jsonl");
       },
       2, "is the trace", nullptr},
      {"dump_into_dev_full",
       [](const fs::path& dir, Mounts&) {
         std::ofstream(dir / "shots.txt") << "1000 dump /dev/full\n2000 end\n";
         return std::string("--headless --script shots.txt --data data");
       },
       1, "cannot write /dev/full", nullptr},
      {"screenshot_on_a_full_disk",
       [](const fs::path& dir, Mounts& mounts) -> std::string {
         // One page, taken by the old screenshot.
         if (!mounts.Mount(dir / "disk", "size=4k")) return "";
         std::ofstream(dir / "disk/shot.png") << kOld;
         std::ofstream(dir / "shots.txt") << "1000 screenshot disk/shot.png\n2000 end\n";
         return std::string("--headless --script shots.txt --data data");
       },
       1, "disk/shot.png: No space left on device", "disk/shot.png"},
  };
}

void PrintTo(const OutputFault& f, std::ostream* os) {
  *os << f.name;
}

class OutputFaults : public ::testing::TestWithParam<OutputFault> {};

TEST_P(OutputFaults, SaidWithTheFileNonZeroAndNothingLeftCut) {
  const OutputFault& f = GetParam();
  TempDir dir;
  CopyGameFiles(dir.path() / "data");
  std::ofstream(dir.path() / "script.txt") << kScript;
  Mounts mounts;
  const std::string args = f.make(dir.path(), mounts);
  if (args.empty()) GTEST_SKIP() << "cannot mount a tmpfs here";
  const ProgramRun r = RunIn(dir.path(), args);
  EXPECT_EQ(r.status, f.status) << r.errors;
  EXPECT_NE(r.errors.find(f.says), std::string::npos) << r.errors;
  EXPECT_EQ(ReadFile(dir.path() / "script.txt"), kScript);
  if (f.untouched != nullptr) {
    EXPECT_EQ(ReadFile(dir.path() / f.untouched), kOld);
  }
  // No temporary file is left anywhere the run wrote.
  for (const auto& e : fs::recursive_directory_iterator(dir.path(), fs::directory_options::none)) {
    if (e.is_symlink()) continue;
    EXPECT_EQ(e.path().filename().string().find(".jsonl."), std::string::npos) << e.path();
    EXPECT_EQ(e.path().filename().string().find(".png."), std::string::npos) << e.path();
  }
}

INSTANTIATE_TEST_SUITE_P(Table, OutputFaults, ::testing::ValuesIn(Faults()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Outputs, ATraceReplacesAnOldOneOnlyWhenCompleteAndALinkStaysALink) {
  TempDir dir;
  CopyGameFiles(dir.path() / "data");
  std::ofstream(dir.path() / "script.txt") << kScript;
  std::ofstream(dir.path() / "real.jsonl") << kOld;
  fs::create_symlink("real.jsonl", dir.path() / "trace.jsonl");
  const ProgramRun r = RunIn(dir.path(), kHeadless + "--trace trace.jsonl");
  EXPECT_EQ(r.status, 0) << r.errors;
  EXPECT_TRUE(fs::is_symlink(dir.path() / "trace.jsonl"));
  const std::string trace = ReadFile(dir.path() / "real.jsonl");
  EXPECT_NE(trace.find("\"ev\":\"exit\",\"status\":0}\n"), std::string::npos) << trace;
  // A device is written as it is.
  EXPECT_EQ(RunIn(dir.path(), kHeadless + "--trace /dev/null").status, 0);
}

// In a sticky folder every user may write (a class share), a link of another user is not
// followed: the link is replaced, not the file it leads to. Elsewhere, and for the user's own
// links or the folder owner's, links are followed as always. Needs a second user to own links.
TEST(Outputs, ALinkOfAnotherUserInASharedFolderIsNotFollowed) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to make a link owned by another user";
  constexpr uid_t kOther = 65534;
  const struct {
    const char* name;
    mode_t folderMode;
    uid_t folderOwner, linkOwner;
    bool followed;
  } cases[] = {
      {"another user's link in a shared folder", 01777, 0, kOther, false},
      {"my own link in a shared folder", 01777, 0, 0, true},
      {"the shared folder's owner's link", 01777, kOther, kOther, true},
      {"another user's link in a folder without the sticky bit", 0777, 0, kOther, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const fs::path shared = dir.path() / "share", victim = dir.path() / "victim.txt";
    fs::create_directory(shared);
    ASSERT_EQ(chmod(shared.c_str(), c.folderMode), 0);
    ASSERT_EQ(chown(shared.c_str(), c.folderOwner, 0), 0);
    std::ofstream(victim) << kOld;
    const fs::path link = shared / "report.html";
    fs::create_symlink(victim, link);
    ASSERT_EQ(lchown(link.c_str(), c.linkOwner, 0), 0);
    EXPECT_EQ(WriteFileAtomically(link.string(), "new\n").error(), "");
    EXPECT_EQ(ReadFile(victim), c.followed ? "new\n" : kOld);
    EXPECT_EQ(fs::is_symlink(link), c.followed);
    EXPECT_EQ(ReadFile(link), "new\n");
  }
  // A link on the way to the file is not followed either; the write is refused.
  TempDir dir;
  const fs::path shared = dir.path() / "share";
  fs::create_directories(dir.path() / "elsewhere");
  fs::create_directory(shared);
  ASSERT_EQ(chmod(shared.c_str(), 01777), 0);
  fs::create_directory_symlink(dir.path() / "elsewhere", shared / "out");
  ASSERT_EQ(lchown((shared / "out").c_str(), kOther, 0), 0);
  const std::string error =
      WriteFileAtomically((shared / "out" / "report.html").string(), "x").error();
  EXPECT_NE(error.find("belongs to another user; not followed"), std::string::npos) << error;
  EXPECT_TRUE(fs::is_empty(dir.path() / "elsewhere"));
}

// Scripts that are neither regular files nor pipes being written, or that never end a line, are
// refused at once.
TEST(ScriptInputs, NotARegularFileOrNoLineEndIsRefusedAtOnce) {
  TempDir dir;
  ASSERT_EQ(::mkfifo((dir.path() / "pipe").c_str(), 0600), 0);
  {
    std::ofstream(dir.path() / "huge").close();
    fs::resize_file(dir.path() / "huge", std::uintmax_t{4} << 30);  // zero bytes, sparse
    std::ofstream(dir.path() / "long") << "1000 key space # " << std::string(10000, 'x') << "\n";
  }
  const struct {
    std::string path;
    const char* says;
  } cases[] = {
      {"/dev/zero", "is a device"},
      {(dir.path() / "pipe").string(), "is a pipe that ended before its first event"},
      {dir.path().string(), "is a folder"},
      {(dir.path() / "huge").string(), ":1: a line longer than 4096 characters"},
      {(dir.path() / "long").string(), ":1: a line longer than 4096 characters"},
      {(dir.path() / "missing").string(), "No such file or directory"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    try {
      ScriptFile file(c.path);
      ADD_FAILURE() << "read";
    } catch (const ScriptError& e) {
      const std::string what = e.what();
      EXPECT_NE(what.find(c.says), std::string::npos) << what;
      EXPECT_LT(what.size(), c.path.size() + 120) << "the quote is short";
    }
  }
  // The program says it and ends with status 2, not an abort.
  const ProgramRun r = RunIn(dir.path(), "--headless --script /dev/zero");
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.errors.find("/dev/zero: is a device"), std::string::npos) << r.errors;
}

TEST(ScriptInputs, ABadLineIsQuotedShortWithItsControlBytesEscaped) {
  const std::string line = "1000 key \x01\x1b[2J" + std::string(200, 'y');
  try {
    ParseScript(line, "s.txt");
    ADD_FAILURE() << "parsed";
  } catch (const ScriptError& e) {
    const std::string what = e.what();
    EXPECT_EQ(what.rfind("s.txt:1: unknown key name '\\x01\\x1B[2Jyyyy", 0), 0u) << what;
    EXPECT_EQ(what.find('\x1b'), std::string::npos);
    EXPECT_LT(what.size(), 80u) << what;
  }
}

// Streamed, the script is the same script: events, times, lines and ticks.
TEST(ScriptInputs, AFileReadAsAStreamGivesTheSameEvents) {
  TempDir dir;
  std::string text = "# ticks 77\n";
  for (int i = 0; i < 20000; ++i)
    text += std::to_string(i) + " key a  # " + std::to_string(i) + "\n";
  text += "20000.5 end";
  std::ofstream(dir.path() / "s.txt") << text;
  const Script whole = ParseScript(text, "s");
  ScriptFile file((dir.path() / "s.txt").string());
  EXPECT_EQ(file.ticks(), 77u);
  std::size_t n = 0;
  while (std::optional<ScriptEvent> ev = file.Next()) {
    ASSERT_LT(n, whole.events.size());
    EXPECT_EQ(ev->t, whole.events[n].t);
    EXPECT_EQ(ev->line, whole.events[n].line);
    EXPECT_EQ(ev->kind, whole.events[n].kind);
    ++n;
  }
  EXPECT_EQ(n, whole.events.size());
}

// Without --data the installed files are taken only for a folder with none of the four. The
// program is copied into a tree of the test's own, with the game files in data/ beside its
// folder, so that what it finds does not hang on where the build folder is.
TEST(DataFolder, AFolderWithSomeGameFilesIsTheGamesFolder) {
  TempDir some, none, tree;
  fs::create_directories(tree.path() / "bin");
  const fs::path binary = tree.path() / "bin" / "gorbel";
  fs::copy_file(GORBEL_BINARY, binary);
  CopyGameFiles(tree.path() / "data");
  for (int i = 0; i < 3; ++i) {
    fs::copy_file(fs::path(GORBEL_DATA_DIR) / kGameFiles[i], some.path() / kGameFiles[i]);
  }
  for (const TempDir* d : {&some, &none}) {
    std::ofstream(d->path() / "script.txt") << "1000 key space\n3000 end\n";
  }
  const ProgramRun partial = RunIn(some.path(), "--headless --script script.txt", binary);
  EXPECT_EQ(partial.status, 1);
  EXPECT_NE(partial.errors.find("File not found"), std::string::npos) << partial.errors;
  const ProgramRun empty = RunIn(none.path(), "--headless --script script.txt", binary);
  EXPECT_EQ(empty.status, 0) << empty.errors;
}

}  // namespace
}  // namespace gq::testing
