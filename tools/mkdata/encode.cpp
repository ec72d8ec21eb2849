/*
 * Packs pixel maps into the game's two data formats and unpacks sprite blocks. Both formats put
 * four 2-bit pixels in a byte, the leftmost highest. A block carries its own size and becomes
 * integers that SpriteDataText prints in decimal; a picture has a fixed size and interleaved rows.
 */
#include "encode.h"

#include <stdexcept>

namespace gq::mkdata {

int BlockBytes(int widthPixels, int height) {
  // Rounds each row up to whole bytes: 7 pixels are 14 bits, so 2 bytes, and a 7x7 block takes 4 +
  // 2 * 7 = 18.
  return 4 + ((2 * widthPixels + 7) / 8) * height;
}

std::vector<int16_t> EncodeBlock(const PixelMap& map, int integers, const std::string& label) {
  const int needed = BlockBytes(map.width, map.height);
  if (needed > 2 * integers) {
    throw std::runtime_error(label + ": " + std::to_string(map.width) + "x" +
                             std::to_string(map.height) + " pixels need " + std::to_string(needed) +
                             " bytes, its container holds " + std::to_string(2 * integers) + " (" +
                             std::to_string(integers) + " integers)");
  }
  std::vector<uint8_t> bytes(2 * static_cast<size_t>(integers), 0);
  const int widthBits = 2 * map.width;
  bytes[0] = static_cast<uint8_t>(widthBits & 0xFF);
  bytes[1] = static_cast<uint8_t>(widthBits >> 8);
  bytes[2] = static_cast<uint8_t>(map.height & 0xFF);
  bytes[3] = static_cast<uint8_t>(map.height >> 8);
  const int rowBytes = (widthBits + 7) / 8;
  for (int y = 0; y < map.height; ++y) {
    for (int x = 0; x < map.width; ++x) {
      // Pixel 5 goes into the row's byte 1, shifted left by 4. Values must be 0..3, or the OR
      // could change neighbouring pixels.
      bytes[4 + y * rowBytes + x / 4] |= static_cast<uint8_t>(map.At(x, y) << (6 - 2 * (x % 4)));
    }
  }
  std::vector<int16_t> words(integers);
  for (int k = 0; k < integers; ++k) {
    words[k] = static_cast<int16_t>(bytes[2 * k] | (bytes[2 * k + 1] << 8));
  }
  return words;
}

PixelMap DecodeBlock(const std::vector<int16_t>& words) {
  auto byte = [&](size_t i) -> int {
    if (i / 2 >= words.size()) return 0;
    return (static_cast<uint16_t>(words[i / 2]) >> (8 * (i % 2))) & 0xFF;
  };
  // The header's width is in bits, so it is halved: bytes 128 and 2 mean 640 bits, and 64 + 256 =
  // 320 pixels.
  PixelMap map(byte(0) / 2 + byte(1) * 128, byte(2) | (byte(3) << 8));
  const int rowBytes = (2 * map.width + 7) / 8;
  for (int y = 0; y < map.height; ++y) {
    for (int x = 0; x < map.width; ++x) {
      map.Set(x, y, (byte(4 + y * rowBytes + x / 4) >> (6 - 2 * (x % 4))) & 3);
    }
  }
  return map;
}

std::string ScreenImageFile(const PixelMap& picture, const std::string& label) {
  if (picture.width != 320 || picture.height != 200) {
    throw std::runtime_error(label + ": a picture is 320x200 pixels, this map is " +
                             std::to_string(picture.width) + "x" + std::to_string(picture.height));
  }
  std::string file = {
      static_cast<char>(253), 0x00, static_cast<char>(0xB8), 0x00, 0x00, 0x00, 0x40};
  std::string frame(16384, '\0');
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) {
      // Even rows start at byte 0 and odd rows at 8192, 80 bytes a row: pixel (5, 3) is in byte
      // 8192 + 80 + 1 = 8273.
      size_t i = 8192 * (y % 2) + 80 * (y / 2) + x / 4;
      frame[i] = static_cast<char>(static_cast<uint8_t>(frame[i]) |
                                   (picture.At(x, y) << (6 - 2 * (x % 4))));
    }
  }
  return file + frame;
}

std::string SpriteDataText(const std::vector<std::vector<int16_t>>& blocks) {
  std::string text;
  for (const auto& block : blocks) {
    for (size_t i = 0; i < block.size(); ++i) {
      text += std::to_string(block[i]);
      // A block of exactly 16 integers gets one line end, with no empty line after it.
      text += (i % 16 == 15 || i + 1 == block.size()) ? "\r\n" : ",";
    }
  }
  return text;
}

}  // namespace gq::mkdata
