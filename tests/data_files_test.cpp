// The committed game files, read back through the game's own loaders, show exactly the art.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/errors.h"
#include "platform/screen.h"
#include "platform/sprite.h"
#include "resources/resource_files.h"

namespace gq {
namespace {

// A text pixel map of art/: one line a row, "." for 0 and "1".."3".
std::vector<std::string> ReadMap(const std::string& relativePath) {
  // A file that cannot be opened gives no rows and no error, so both tests check the row count
  // before they index the map.
  std::ifstream in(std::string(GORBEL_SOURCE_DIR) + "/art/" + relativePath);
  std::vector<std::string> rows;
  for (std::string line; std::getline(in, line);) rows.push_back(line);
  return rows;
}

// The row comes first, then the column, and neither is range-checked: x and y must lie inside the
// map. '2' gives 2 as its distance from '0'.
int MapPixel(const std::vector<std::string>& map, int x, int y) {
  char c = map[y][x];
  return c == '.' ? 0 : c - '0';
}

struct BlockSource {
  const char* file;
  int integers;
};

// The blocks of IMAGES.DAT in file order, with the game's container sizes.
const BlockSource kBlocks[] = {
    {"01_upper_scenery.txt", 486},
    {"02_building1.txt", 105},
    {"03_building2.txt", 147},
    {"04_building3.txt", 95},
    {"05_ship1.txt", 143},
    {"06_ship2.txt", 125},
    {"07_ship3.txt", 173},
    {"08_ship4.txt", 186},
    {"09_ship5.txt", 119},
    {"10_head1.txt", 137},
    {"11_head2.txt", 148},
    {"12_head3.txt", 236},
    {"13_firing_head.txt", 19},
    {"14_division_glyph.txt", 16},
    {"15_multiplication_glyph.txt", 17},
    {"16_lower_scenery.txt", 1259},
};

TEST(DataFiles, SpriteBlocksReadByTheGameDrawTheArt) {
  // One reader serves the whole loop, and each block is read where the one before it ended, so
  // kBlocks must keep the order of the file. Its sizes add up to 3,411, which is why one more
  // ReadInteger after the loop has to throw.
  SpriteDataReader reader = SpriteDataReader::Open(std::string(GORBEL_DATA_DIR) + "/IMAGES.DAT");
  for (const BlockSource& source : kBlocks) {
    SCOPED_TRACE(source.file);
    SpriteBlock block(source.integers);
    reader.ReadBlock(block);
    const std::vector<std::string> map = ReadMap(std::string("sprites/") + source.file);
    ASSERT_FALSE(map.empty());
    const int w = static_cast<int>(map[0].size()), h = static_cast<int>(map.size());
    // The width is counted in bits at two bits a pixel: a map 10 characters wide needs a block of
    // 20.
    ASSERT_EQ(block.WidthBits(), 2 * w);
    ASSERT_EQ(block.Height(), h);
    Screen screen;
    // Drawn at 0, 0 on a new screen, so that screen and map coordinates are the same.
    DrawSprite(screen, block, 0, 0, CombineMode::Copy);
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        ASSERT_EQ(GetPixel(screen, x, y), MapPixel(map, x, y))
            << "pixel (" << x << ", " << y << ")";
      }
    }
  }
  // Exactly the 3,411 integers the game reads.
  EXPECT_THROW(reader.ReadInteger(), RunTimeError);
}

TEST(DataFiles, PicturesLoadedByTheGameShowTheArt) {
  const std::pair<const char*, const char*> pictures[] = {
      {"GORBEL1.SCR", "pictures/loading1.txt"},
      {"GORBEL2.SCR", "pictures/loading2.txt"},
      {"GORBEL3.SCR", "pictures/title.txt"},
  };
  for (const auto& [file, source] : pictures) {
    SCOPED_TRACE(file);
    const std::vector<std::string> map = ReadMap(source);
    ASSERT_EQ(map.size(), 200u);
    Screen screen;
    screen.bytes.fill(0xFF);  // every byte the picture does not set shows up
    LoadScreenImage(screen, std::string(GORBEL_DATA_DIR) + "/" + file);
    for (int y = 0; y < 200; ++y) {
      for (int x = 0; x < 320; ++x) {
        ASSERT_EQ(GetPixel(screen, x, y), MapPixel(map, x, y))
            << "pixel (" << x << ", " << y << ")";
      }
    }
    // At two bits a pixel the picture takes 16,000 bytes, 8,000 in each of two banks that start at
    // 0 and 8192. These are the first and last bytes of the gap behind each bank; no pixel shows
    // them, and the load has to turn the 0xFF there into 0.
    for (int i : {8000, 8191, 16192, 16383}) EXPECT_EQ(screen.bytes[i], 0) << "byte " << i;
  }
}

}  // namespace
}  // namespace gq
