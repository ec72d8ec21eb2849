/*
 * Checks that a write through AtomicFile replaces its target whole or leaves it as it was. The
 * fixture gives each test a folder with one target of known contents. The tests write, then read
 * the target back and count the folder's entries, so that a temporary file left behind shows up as
 * a second one.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "files/atomic_file.h"

namespace gq {
namespace {

namespace fs = std::filesystem;

class AtomicFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process number and the test name keep tests that run at the same time out of each
    // other's folders.
    dir_ = fs::temp_directory_path() /
           ("gorbel-atomic-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    target_ = (dir_ / "out.txt").string();
    std::ofstream(target_) << "old contents\n";
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string Read() const {
    std::ifstream in(target_);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  std::size_t Entries() const {
    // A default-made iterator is the end of the folder; hidden files are counted too.
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(dir_), {}));
  }

  fs::path dir_;
  std::string target_;
};

TEST_F(AtomicFileTest, CommitReplacesTheFileWholeAndLeavesNothingElse) {
  AtomicFile file(target_);
  file.Stream() << "line " << 1 << "\n";
  EXPECT_TRUE(file.Write("line 2\n"));
  EXPECT_EQ(Read(), "old contents\n") << "the target changes only at the commit";
  EXPECT_TRUE(file.Commit()) << file.error();
  EXPECT_EQ(Read(), "line 1\nline 2\n");
  EXPECT_EQ(Entries(), 1u);
  struct stat st {};
  ASSERT_EQ(::stat(target_.c_str(), &st), 0);
  // The mask can only be read by setting it, so it is put back at once. With a mask of 022 the
  // file must have mode 0644.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask);
}

TEST_F(AtomicFileTest, WithoutACommitTheOldFileStays) {
  {
    // The inner block ends the file's life with no commit before the checks run.
    AtomicFile file(target_);
    EXPECT_TRUE(file.Write("half a "));
  }
  EXPECT_EQ(Read(), "old contents\n");
  EXPECT_EQ(Entries(), 1u) << "the temporary file is removed";
}

TEST_F(AtomicFileTest, AFailureNamesTheFileAndTheReasonAndStopsEveryStep) {
  const std::string missing = (dir_ / "no-such-folder" / "out.txt").string();
  AtomicFile file(missing);
  EXPECT_FALSE(file.ok());
  EXPECT_NE(file.error().find(missing), std::string::npos) << file.error();
  EXPECT_NE(file.error().find("No such file or directory"), std::string::npos) << file.error();
  EXPECT_FALSE(file.Write("x"));
  file.Stream() << "y";
  EXPECT_TRUE(file.Stream().bad());
  EXPECT_FALSE(file.Commit());
  EXPECT_EQ(WriteFileAtomically(missing, "z").error(), file.error());
  EXPECT_EQ(WriteFileAtomically(target_, "new\n").error(), "");
  EXPECT_EQ(Read(), "new\n");
}

}  // namespace
}  // namespace gq
