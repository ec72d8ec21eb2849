/*
 * Checks how screenshots are named and written, using real files in a temporary folder made for
 * each test and removed after it. ScreenshotPath picks a free name from a folder and a time;
 * SavePicture and SaveGamePicture write a PNG and return its path or an error. The sizes are read
 * back from the file's bytes, so the check does not lean on the code that wrote them.
 */
#include "host/sdl/screenshot.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <utility>
#include <vector>

namespace gq {
namespace {

class ScreenshotTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // File names use local time, so the zone is pinned before a name is made; tzset makes the C
    // library take up the new TZ.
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
  // Creating the file is what takes the name, so the next call for the same second has to add -2.
  std::ofstream(first) << "x";
  const std::string second = ScreenshotPath(dir.string(), when);
  EXPECT_EQ(second, (dir / "gorbel-2026-12-20-101530-2.png").string());
  std::ofstream(second) << "x";
  EXPECT_EQ(ScreenshotPath(dir.string(), when), (dir / "gorbel-2026-12-20-101530-3.png").string());
}

// The PNG's width and height, from its header.
std::pair<int, int> PngSize(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  unsigned char head[24] = {};
  in.read(reinterpret_cast<char*>(head), sizeof head);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(head) + 1, 3), "PNG") << path;
  // PNG stores numbers high byte first, with the width at byte 16 and the height at byte 20: the
  // bytes 0, 0, 3, 192 give 3 * 256 + 192 = 960.
  auto word = [&](int at) {
    return head[at] << 24 | head[at + 1] << 16 | head[at + 2] << 8 | head[at + 3];
  };
  return {word(16), word(20)};
}

TEST_F(ScreenshotTest, SavesThePictureAsShownOrAsTheGameHasIt) {
  const std::vector<uint32_t> shown(960 * 720, 0xFF55FF55u);
  EXPECT_EQ(PngSize(*SavePicture(dir.string(), shown, 960, 720)), std::make_pair(960, 720));
  // Both saves can fall within the same second, so the count of two below also shows that the
  // second did not replace the first.
  EXPECT_EQ(PngSize(*SaveGamePicture(dir.string(), Screen{})), std::make_pair(320, 200));
  // Nothing is left behind but the two pictures.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 2);
}

TEST_F(ScreenshotTest, AFolderItCannotWriteIsNamedInTheError) {
  const std::string folder = (dir / "missing" / "folder").string();
  const Result<std::string> saved = SaveGamePicture(folder, Screen{});
  ASSERT_FALSE(saved) << "no error";
  EXPECT_NE(saved.error().find(folder), std::string::npos) << saved.error();
}

}  // namespace
}  // namespace gq
