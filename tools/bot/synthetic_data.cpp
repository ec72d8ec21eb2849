/*
 * Builds the game's data files in memory from one fixed table and writes them to disk. Each shape
 * becomes a header and pseudo-random pixel bytes, packed into 16-bit integers and then printed as
 * text, while a picture is a header plus one repeated byte. The generator restarts from the same
 * seed on each call, so the results are repeatable.
 */
#include "synthetic_data.h"

#include <fstream>

namespace gq::bot {

const std::array<BlockShape, 16>& SyntheticBlockShapes() {
  // Each rectangle fits its count of integers and stays on the screen where the game draws it.
  static const std::array<BlockShape, 16> kShapes = {{
      {"UpperScenerySprite", 486, 128, 30},
      {"BuildingSprite1", 105, 24, 27},
      {"BuildingSprite2", 147, 24, 38},
      {"BuildingSprite3", 95, 28, 22},
      {"ShipSprite1", 143, 40, 27},
      {"ShipSprite2", 125, 40, 24},
      {"ShipSprite3", 173, 40, 27},
      {"ShipSprite4", 186, 40, 27},
      {"ShipSprite5", 119, 40, 23},
      {"GorbelHead1", 137, 40, 27},
      {"GorbelHead2", 148, 40, 27},
      {"GorbelHead3", 236, 48, 39},
      {"GorbelFiringHead", 19, 8, 17},
      {"DivisionGlyph", 16, 7, 7},
      {"MultiplicationGlyph", 17, 7, 7},
      {"LowerScenerySprite", 1259, 128, 78},
  }};
  return kShapes;
}

std::vector<int16_t> SyntheticSpriteIntegers() {
  std::vector<int16_t> all;
  uint32_t x = 12345;
  for (const BlockShape& b : SyntheticBlockShapes()) {
    std::vector<uint8_t> bytes(static_cast<std::size_t>(b.integers) * 2, 0);
    // The width is stored in bits, two per pixel, low byte first: 128 pixels give 256, stored as 0
    // and 1.
    bytes[0] = static_cast<uint8_t>(2 * b.pixels);
    bytes[1] = static_cast<uint8_t>((2 * b.pixels) >> 8);
    bytes[2] = static_cast<uint8_t>(b.rows);
    bytes[3] = static_cast<uint8_t>(b.rows >> 8);
    // Rows are padded to whole bytes: 7 pixels are 14 bits, so 2 bytes. The header's 4 bytes plus
    // all rows must fit in integers * 2, or the loop writes past the vector; GorbelHead3 fills it
    // exactly, 4 + 12 * 39 = 472. Bytes left over stay zero.
    const std::size_t rowBytes = (2 * static_cast<std::size_t>(b.pixels) + 7) / 8;
    for (std::size_t i = 0; i < rowBytes * static_cast<std::size_t>(b.rows); ++i) {
      x = x * 1103515245u + 12345u;
      bytes[4 + i] = static_cast<uint8_t>(x >> 16);
    }
    for (std::size_t k = 0; k < bytes.size(); k += 2) {
      all.push_back(static_cast<int16_t>(bytes[k] | (bytes[k + 1] << 8)));
    }
  }
  return all;
}

std::string FormatSpriteData(const std::vector<int16_t>& integers, int perLine,
                             const std::string& lineEnd) {
  std::string text;
  for (std::size_t i = 0; i < integers.size(); ++i) {
    text += std::to_string(integers[i]);
    const bool lineDone = (i + 1) % static_cast<std::size_t>(perLine) == 0;
    // The last number ends its line even when the line is short: 3411 numbers at 16 a line leave 3
    // on the last.
    if (lineDone || i + 1 == integers.size()) {
      text += lineEnd;
    } else {
      text += ',';
    }
  }
  return text;
}

std::string SyntheticPicture(uint8_t fill, int length) {
  std::string s;
  s += static_cast<char>(0xFD);
  s += '\x00';
  s += static_cast<char>(0xB8);
  s += '\x00';
  s += '\x00';
  // Low byte first: 16384 is 0x4000, stored as 00 40. Two bytes can describe at most 65535.
  s += static_cast<char>(length & 0xFF);
  s += static_cast<char>((length >> 8) & 0xFF);
  s.append(static_cast<std::size_t>(length), static_cast<char>(fill));
  return s;
}

std::vector<GameFile> SyntheticGameFiles() {
  return {{"GORBEL1.SCR", SyntheticPicture(kPictureFill[0])},
          {"GORBEL2.SCR", SyntheticPicture(kPictureFill[1])},
          {"GORBEL3.SCR", SyntheticPicture(kPictureFill[2])},
          {"IMAGES.DAT", FormatSpriteData(SyntheticSpriteIntegers())}};
}

bool WriteGameFiles(const std::string& dir, const std::vector<GameFile>& files,
                    std::string& error) {
  for (const GameFile& f : files) {
    const std::string path = dir + "/" + f.name;
    // Binary mode keeps the line ends and picture bytes exactly as built on every platform.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(f.bytes.data(), static_cast<std::streamsize>(f.bytes.size()));
    // A failed open is caught here too, since writing leaves the stream failed. Files written
    // earlier in the loop stay in place.
    if (!out) {
      error = "cannot write " + path;
      return false;
    }
  }
  return true;
}

}  // namespace gq::bot
