/*
 * Moves rectangles of two-bit pixels between the frame buffer and packed sprite blocks.
 * CaptureSprite shifts each screen row left so that its first pixel starts a byte. DrawSprite
 * checks the block and its position, then DrawRows shifts the rows right to the target column and
 * merges them under a mask with the chosen combine mode. Pixel data starts at byte 4 of a block,
 * after the two header integers, and both directions must agree on the row length in bytes.
 */
#include "platform/sprite.h"

#include <algorithm>
#include <array>
#include <stdexcept>

#include "platform/errors.h"

namespace gq {

// Even bytes are the low half of an integer, odd bytes the high half. Going through uint16_t keeps
// the sign out of the shift: -256 is 0xFF00, so its byte 0 is 0 and its byte 1 is 0xFF.
uint8_t SpriteBlock::Byte(std::size_t i) const {
  const std::size_t w = i / 2;
  if (w >= words.size()) return 0;
  const auto v = static_cast<uint16_t>(words[w]);
  return static_cast<uint8_t>((i & 1) ? v >> 8 : v & 0xFF);
}

// Replaces one half of the integer and keeps the other. Unlike Byte, which reads 0 past the end, a
// write there throws.
void SpriteBlock::SetByte(std::size_t i, uint8_t value) {
  const std::size_t w = i / 2;
  if (w >= words.size()) throw std::out_of_range("SpriteBlock::SetByte past the container");
  auto v = static_cast<uint16_t>(words[w]);
  v = (i & 1) ? static_cast<uint16_t>((v & 0x00FF) | (value << 8))
              : static_cast<uint16_t>((v & 0xFF00) | value);
  words[w] = static_cast<int16_t>(v);
}

namespace {

constexpr int kMaxRowBytes = kScreenWidth / 4;

// Mask of the pixels a row's last byte really holds (the rest is filler).
uint8_t LastByteMask(int pixels, int rowBytes) {
  // Five pixels take 2 bytes, leaving 1 pixel in the last: the mask is 0xC0. A width of 9 bits
  // gives 4 pixels but 2 bytes, so the last byte is all filler and its mask is 0.
  const int inLast = pixels - 4 * (rowBytes - 1);  // 0..4
  return static_cast<uint8_t>((0xFF << (8 - 2 * inLast)) & 0xFF);
}

// o is the screen byte, s the sprite byte and m the bits the sprite owns. In every mode a bit with
// m at 0 keeps its screen value. Xor with the same s and m twice restores o.
template <CombineMode M>
uint8_t Combine(uint8_t o, uint8_t s, uint8_t m) {
  switch (M) {
    case CombineMode::Xor:
      return o ^ (s & m);
    case CombineMode::Copy:
      return (o & ~m) | (s & m);
    case CombineMode::CopyInverted:
      return (o & ~m) | (~s & m);
    case CombineMode::Or:
      return o | (s & m);
    case CombineMode::And:
      return o & (s | ~m);
  }
  return o;
}

// Holds values DrawSprite has already checked, since DrawRows tests nothing itself. The references
// tie it to that one call.
struct DrawJob {
  Screen& screen;
  const SpriteBlock& block;
  int x, y, pixels, height, rowBytes;
};

template <CombineMode M>
void DrawRows(const DrawJob& job) {
  // At x = 6 the row starts 2 pixels into a byte, so shift is 4. Five pixels then span 7 pixel
  // places, which touch 2 screen bytes.
  const int shift = 2 * (job.x % 4);
  const int screenBytes = (job.x % 4 + job.pixels + 3) / 4;
  const uint8_t lastMask = LastByteMask(job.pixels, job.rowBytes);
  // Room for the widest drawable row (641 bits: 81 bytes) and the byte a shift spills into.
  std::array<uint8_t, kMaxRowBytes + 4> src{};
  std::array<uint8_t, kMaxRowBytes + 4> mask{};
  // The mask, shifted along with the pixels, keeps the filler bits and the neighbours sharing
  // a screen byte out of every combine.
  std::fill(mask.begin(), mask.begin() + job.rowBytes - 1, 0xFF);
  mask[job.rowBytes - 1] = lastMask;
  // A shifted row can reach one screen byte more than it has block bytes. The zeros let that last
  // step take only the bits left over from the byte before.
  mask[job.rowBytes] = 0;
  src[job.rowBytes] = 0;

  std::size_t at = 4;
  for (int j = 0; j < job.height; ++j) {
    for (int k = 0; k < job.rowBytes; ++k) src[k] = job.block.Byte(at++);
    // The address is worked out afresh for each row because the rows alternate between banks: row
    // 0 starts at byte 0, row 1 at 8192, row 2 at 80.
    uint8_t* dst = job.screen.bytes.data() + PixelByte(job.x, job.y + j);
    unsigned prevS = 0;
    unsigned prevM = 0;
    for (int k = 0; k < screenBytes; ++k) {
      // Bits pushed out of one byte enter the next from the left. With shift 4, the bytes 0xAB
      // 0xCD become 0x0A 0xBC 0xD0. With shift 0 the previous byte moves up by 8 and the cast
      // drops it.
      const auto s = static_cast<uint8_t>((prevS << (8 - shift)) | (src[k] >> shift));
      const auto m = static_cast<uint8_t>((prevM << (8 - shift)) | (mask[k] >> shift));
      dst[k] = Combine<M>(dst[k], s, m);
      prevS = src[k];
      prevM = mask[k];
    }
  }
}

}  // namespace

// The corners may come in either order. Both checks run before the header is written, which is
// what leaves the block unchanged on an error.
void CaptureSprite(const Screen& s, int x1, int y1, int x2, int y2, SpriteBlock& block) {
  const int left = std::min(x1, x2);
  const int right = std::max(x1, x2);
  const int top = std::min(y1, y2);
  const int bottom = std::max(y1, y2);
  if (left < 0 || right >= kScreenWidth || top < 0 || bottom >= kScreenHeight) {
    RaiseError(kIllegalFunctionCall, "CaptureSprite");
  }
  const int pixels = right - left + 1;
  const int height = bottom - top + 1;
  const int rowBytes = (2 * pixels + 7) / 8;
  if (4 + static_cast<std::size_t>(rowBytes) * height > block.CapacityBytes()) {
    RaiseError(kIllegalFunctionCall, "CaptureSprite");
  }

  block.words[0] = static_cast<int16_t>(2 * pixels);
  block.words[1] = static_cast<int16_t>(height);
  const int shift = 2 * (left % 4);
  const int available = kScreenWidth / 4 - left / 4;  // screen bytes from left to the row's end
  const uint8_t lastMask = LastByteMask(pixels, rowBytes);
  std::size_t at = 4;
  for (int y = top; y <= bottom; ++y) {
    const uint8_t* src = s.bytes.data() + PixelByte(left, y);
    for (int k = 0; k < rowBytes; ++k) {
      unsigned b = static_cast<unsigned>(src[k]) << shift;
      // The following byte supplies the low bits, but not beyond the row's end, where the bytes
      // belong to another row or lie outside the buffer. With left = 318 available is 1, so no
      // neighbour is read.
      if (shift != 0 && k + 1 < available) b |= src[k + 1] >> (8 - shift);
      b &= 0xFF;
      // Pixels to the right of the rectangle share this byte and must not end up in the block.
      if (k == rowBytes - 1) b &= lastMask;
      block.SetByte(at++, static_cast<uint8_t>(b));
    }
  }
}

void DrawSprite(Screen& s, const SpriteBlock& block, int x, int y, CombineMode mode) {
  const int widthBits = block.WidthBits();
  const int height = block.Height();
  const int pixels = widthBits / 2;
  const int64_t rowBytes = (static_cast<int64_t>(widthBits) + 7) / 8;
  const int code = static_cast<int>(mode);
  // The sums use 64 bits so that a huge x or y cannot overflow and pass as on screen. The mode is
  // checked as a number because the enum can hold values that name no mode.
  const bool drawable = widthBits >= 2 && height >= 1 &&
                        4 + rowBytes * height <= static_cast<int64_t>(block.CapacityBytes()) &&
                        x >= 0 && y >= 0 && static_cast<int64_t>(x) + pixels - 1 < kScreenWidth &&
                        static_cast<int64_t>(y) + height - 1 < kScreenHeight && code >= -1 &&
                        code <= 3;
  if (!drawable) RaiseError(kIllegalFunctionCall, "DrawSprite");

  const DrawJob job{s, block, x, y, pixels, height, static_cast<int>(rowBytes)};
  switch (mode) {
    case CombineMode::Xor:
      DrawRows<CombineMode::Xor>(job);
      break;
    case CombineMode::Copy:
      DrawRows<CombineMode::Copy>(job);
      break;
    case CombineMode::CopyInverted:
      DrawRows<CombineMode::CopyInverted>(job);
      break;
    case CombineMode::Or:
      DrawRows<CombineMode::Or>(job);
      break;
    case CombineMode::And:
      DrawRows<CombineMode::And>(job);
      break;
  }
  MarkChanged(s);
}

// Rows follow each other without gaps, and a block byte orders its pixels as a screen byte does,
// so PixelShift works for both.
int SpritePixel(const SpriteBlock& block, int i, int j) {
  const std::size_t rowBytes = (static_cast<std::size_t>(block.WidthBits()) + 7) / 8;
  const uint8_t b = block.Byte(4 + j * rowBytes + i / 4);
  return (b >> PixelShift(i)) & 3;
}

}  // namespace gq
