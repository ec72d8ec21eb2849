#pragma once
// A stand-in set of the four game files, made in memory: three full pictures and a sprite data
// text whose sixteen blocks are drawable rectangles at the places the game draws them. Used by
// the soak bot, the hostile-file tests and the fuzz seed corpora.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace gq::bot {

struct BlockShape {
  const char* name;
  int integers;  // the block's fixed count of integers in the file
  int pixels;    // width in pixels of the rectangle its header describes
  int rows;      // height
};

// The sixteen blocks in file order.
const std::array<BlockShape, 16>& SyntheticBlockShapes();

// The integers of the whole sprite data file (3411), block after block.
std::vector<int16_t> SyntheticSpriteIntegers();

// The integers written as text: `perLine` numbers a line, separated by commas, lines ended by
// `lineEnd` (the game's own files use "\r\n").
std::string FormatSpriteData(const std::vector<int16_t>& integers, int perLine = 16,
                             const std::string& lineEnd = "\r\n");

// A ScreenImage file: marker 253, segment B800, offset 0, the length, then `length` data bytes
// all of value `fill`.
std::string SyntheticPicture(uint8_t fill, int length = 16384);

// The fill bytes of GORBEL1.SCR, GORBEL2.SCR and GORBEL3.SCR, so a test can tell which one is
// on the screen.
inline constexpr uint8_t kPictureFill[3] = {0x11, 0x22, 0x33};

struct GameFile {
  std::string name;
  std::string bytes;
};
// The four files under their game names.
std::vector<GameFile> SyntheticGameFiles();

// Writes the files into dir (which must exist). Returns false and sets error on failure.
bool WriteGameFiles(const std::string& dir, const std::vector<GameFile>& files, std::string& error);

}  // namespace gq::bot
