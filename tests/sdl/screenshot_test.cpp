#include "host/sdl/screenshot.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace gq {
namespace {

class ScreenshotTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("TZ", "UTC", 1);
    tzset();
    dir = std::filesystem::temp_directory_path() /
          ("gorbel-shot-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
           "-" + std::to_string(reinterpret_cast<uintptr_t>(this)));
    std::filesystem::create_directories(dir);
  }
  void TearDown() override { std::filesystem::remove_all(dir); }
  std::filesystem::path dir;
};

TEST_F(ScreenshotTest, NamedByLocalTimeAndNeverOverwritten) {
  const std::time_t when = 1797761730;  // 2026-12-20 10:15:30 UTC
  const std::string first = ScreenshotPath(dir.string(), when);
  EXPECT_EQ(first, (dir / "gorbel-2026-12-20-101530.png").string());
  std::ofstream(first) << "x";
  const std::string second = ScreenshotPath(dir.string(), when);
  EXPECT_EQ(second, (dir / "gorbel-2026-12-20-101530-2.png").string());
  std::ofstream(second) << "x";
  EXPECT_EQ(ScreenshotPath(dir.string(), when), (dir / "gorbel-2026-12-20-101530-3.png").string());
}

TEST_F(ScreenshotTest, SavesAPngAndReportsAFolderItCannotWrite) {
  Screen s;
  const std::string path = SaveGamePicture(dir.string(), s);
  std::ifstream in(path, std::ios::binary);
  char magic[8] = {};
  in.read(magic, 8);
  EXPECT_EQ(std::string(magic + 1, 3), "PNG");
  EXPECT_THROW(SaveGamePicture((dir / "missing" / "folder").string(), s), std::runtime_error);
}

}  // namespace
}  // namespace gq
