#pragma once
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "platform/screen.h"

namespace gq {

enum class CombineMode : int16_t { Xor = -1, Copy = 0, CopyInverted = 1, Or = 2, And = 3 };

// A rectangle of packed pixels kept in a container of 16-bit integers of fixed capacity.
// Integer 0 is the width in bits (two a pixel), integer 1 the height, then the row bytes, two
// to an integer, the earlier byte in the low half; each row is (width + 7) / 8 bytes.
struct SpriteBlock {
  std::vector<int16_t> words;

  SpriteBlock() = default;
  explicit SpriteBlock(std::size_t integerCount) : words(integerCount, 0) {}
  SpriteBlock(std::initializer_list<int16_t> w) : words(w) {}

  std::size_t CapacityBytes() const { return words.size() * 2; }
  int WidthBits() const { return words.empty() ? 0 : words[0]; }
  int Height() const { return words.size() < 2 ? 0 : words[1]; }
  // Byte i of the block layout (header included); 0 past the end of the container.
  uint8_t Byte(std::size_t i) const;
  void SetByte(std::size_t i, uint8_t value);
};

// Copies the screen rectangle with corners (x1, y1) and (x2, y2), both included, into block.
// "Illegal function call" when the rectangle leaves the screen or does not fit the container
// (the block is then unchanged).
void CaptureSprite(const Screen& s, int x1, int y1, int x2, int y2, SpriteBlock& block);

// Combines block into the screen with its top-left pixel at (x, y). "Illegal function call"
// when the far corner is off the screen, x or y is negative, the mode is unknown, or the
// block's header is not a drawable rectangle inside its container; nothing is drawn then.
void DrawSprite(Screen& s, const SpriteBlock& block, int x, int y,
                CombineMode mode = CombineMode::Xor);

// The pixel (i, j) of a block, 0..3; (i, j) must be inside the block's rectangle.
int SpritePixel(const SpriteBlock& block, int i, int j);

}  // namespace gq
