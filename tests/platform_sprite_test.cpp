/*
 * Checks how sprite blocks are stored, drawn onto the graphics screen and captured from it. A
 * block is a list of 16-bit words: the width in bits, the height in rows, then rows of 2-bit
 * pixels, each starting on a new byte. CaptureSprite fills such a block from a screen rectangle
 * and DrawSprite combines one with the screen, so several tests feed the first into the second.
 * Others compare against hand-written pixel strings or a slow pixel-by-pixel drawing. Refused
 * calls must leave their target as it was, which is checked by comparing it with a copy taken
 * before.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "expect_error.h"
#include "platform/errors.h"
#include "platform/screen.h"
#include "platform/sprite.h"

namespace gq {
namespace {

// Tests rely on all pixels being 0 here, since several compare untouched pixels with 0.
Screen GraphicsScreen() {
  Screen s;
  SetGraphicsMode(s);
  SetColors(s, 0, 0);
  return s;
}

// Fills the whole screen memory, including bytes that no visible row uses, so a comparison of all
// bytes also catches stray writes there. A fixed seed makes a failure repeatable.
void FillRandom(Screen& s, unsigned seed) {
  std::mt19937 rng(seed);
  for (uint8_t& b : s.bytes) b = static_cast<uint8_t>(rng());
}

// A block of the given pixel rows (each a string of digits 0..3), packed as the game packs them.
SpriteBlock BlockOf(const std::vector<std::string>& rows, std::size_t extraWords = 0) {
  // The first row sets the width, so all rows must be equally long. Seven pixels are 14 bits and
  // take (14 + 7) / 8 = 2 bytes.
  const int pixels = static_cast<int>(rows[0].size());
  const int rowBytes = (2 * pixels + 7) / 8;
  // Parentheses give a word count, while braces would list the words themselves. The four header
  // bytes and the rows are rounded up to whole words: 7x2 pixels need 8 bytes, or 4 words.
  SpriteBlock b((4 + rowBytes * rows.size() + 1) / 2 + extraWords);
  b.words[0] = static_cast<int16_t>(2 * pixels);
  b.words[1] = static_cast<int16_t>(rows.size());
  for (std::size_t j = 0; j < rows.size(); ++j) {
    for (int i = 0; i < pixels; ++i) {
      // Four pixels share a byte: in a 7-pixel block, pixel 5 of row 1 is in byte 4 + 2 + 1 = 7.
      // ORing the digit in works because the byte starts at zero.
      const std::size_t at = 4 + j * rowBytes + i / 4;
      b.SetByte(at, static_cast<uint8_t>(b.Byte(at) | ((rows[j][i] - '0') << PixelShift(i))));
    }
  }
  return b;
}

// Turns a run of pixels into digits, so that a failure prints both rows readably.
std::string RowPixels(const Screen& s, int y, int x, int count) {
  std::string out;
  for (int i = 0; i < count; ++i) out += static_cast<char>('0' + GetPixel(s, x + i, y));
  return out;
}

TEST(SpriteBlockTest, BytesLiveInTheIntegersLowHalfFirst) {
  // The glyph "O": -16369 is 0xC00F, the row bytes 0F then C0.
  SpriteBlock b{14, 1, -16369};
  EXPECT_EQ(b.WidthBits(), 14);
  EXPECT_EQ(b.Height(), 1);
  EXPECT_EQ(b.Byte(0), 14);
  EXPECT_EQ(b.Byte(1), 0);
  EXPECT_EQ(b.Byte(4), 0x0F);
  EXPECT_EQ(b.Byte(5), 0xC0);
  EXPECT_EQ(b.Byte(6), 0);  // past the container
  std::string pixels;
  // Bytes 0F C0 are the bit pairs 00 00 11 11 11 00 00 00. The first seven are the pixels, and the
  // eighth is filler.
  for (int i = 0; i < 7; ++i) pixels += static_cast<char>('0' + SpritePixel(b, i, 0));
  EXPECT_EQ(pixels, "0033300");

  b.SetByte(5, 0xAB);
  EXPECT_EQ(static_cast<uint16_t>(b.words[2]), 0xAB0F);
  b.SetByte(4, 0x12);
  EXPECT_EQ(static_cast<uint16_t>(b.words[2]), 0xAB12);
  // Reading past the end gives 0, but writing there throws. The two lines below rely on the
  // lenient read: a header word that is missing counts as 0.
  EXPECT_THROW(b.SetByte(6, 1), std::out_of_range);
  EXPECT_EQ(SpriteBlock{}.WidthBits(), 0);
  EXPECT_EQ(SpriteBlock{4}.Height(), 0);
}

// The 16 pixels cover every pair of block and screen values. At i = 6, s is 1 and o is 2, so Xor
// gives 3, Copy 1, CopyInverted 2, Or 3 and And 0.
TEST(DrawSpriteTest, CombineModes) {
  // Block pixel s = i / 4 against screen pixel o = i % 4, drawn at an odd column.
  const SpriteBlock block = BlockOf({"0000111122223333"});
  struct Case {
    CombineMode mode;
    std::string want;
  };
  const Case cases[] = {
      {CombineMode::Xor, "0123103223013210"},          {CombineMode::Copy, "0000111122223333"},
      {CombineMode::CopyInverted, "3333222211110000"}, {CombineMode::Or, "0123113323233333"},
      {CombineMode::And, "0000010100220123"},
  };
  for (const Case& c : cases) {
    Screen s = GraphicsScreen();
    for (int i = 0; i < 16; ++i) SetPixel(s, 5 + i, 9, i % 4);
    // Pixels 4 and 21 border the 16 drawn ones and share bytes with them, so they show whether the
    // edge masks are right.
    SetPixel(s, 4, 9, 3);
    SetPixel(s, 21, 9, 3);
    DrawSprite(s, block, 5, 9, c.mode);
    EXPECT_EQ(RowPixels(s, 9, 4, 18), "3" + c.want + "3") << static_cast<int>(c.mode);
  }
}

TEST(DrawSpriteTest, XorTwiceRestoresAndOrThenXorClearsTheBlocksBits) {
  Screen s = GraphicsScreen();
  FillRandom(s, 1);
  Screen blockSource = GraphicsScreen();
  FillRandom(blockSource, 2);
  SpriteBlock block(402);
  CaptureSprite(blockSource, 3, 5, 58, 31, block);  // 56x27, as the ships
  const Screen before = s;

  // Columns 0 to 3 cover each position within a byte, and 264 is the last where 56 pixels fit. The
  // first draw omits the mode to check that Xor is the default.
  for (int x : {0, 1, 2, 3, 101, 264}) {
    DrawSprite(s, block, x, 40);
    DrawSprite(s, block, x, 40, CombineMode::Xor);
    ASSERT_EQ(s.bytes, before.bytes) << x;
  }

  // Or sets the block's bits and Xor then clears them, leaving o & ~s. For o = 3 and s = 1: 3 | 1
  // = 3, then 3 ^ 1 = 2.
  DrawSprite(s, block, 77, 50, CombineMode::Or);
  DrawSprite(s, block, 77, 50, CombineMode::Xor);
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      const bool inside = x >= 77 && x < 77 + 56 && y >= 50 && y < 50 + 27;
      const int o = GetPixel(before, x, y);
      const int want = inside ? o & ~SpritePixel(block, x - 77, y - 50) & 3 : o;
      ASSERT_EQ(GetPixel(s, x, y), want) << x << "," << y;
    }
  }
}

// A value XORed with itself is 0, so drawing a capture back in place must blank exactly its
// rectangle. Both corners belong to it: 41 to 96 is 56 columns.
TEST(DrawSpriteTest, CaptureThenXorClearsTheRectangle) {
  Screen s = GraphicsScreen();
  FillRandom(s, 3);
  const Screen before = s;
  SpriteBlock block(402);
  CaptureSprite(s, 41, 17, 96, 43, block);
  DrawSprite(s, block, 41, 17, CombineMode::Xor);
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      const bool inside = x >= 41 && x <= 96 && y >= 17 && y <= 43;
      ASSERT_EQ(GetPixel(s, x, y), inside ? 0 : GetPixel(before, x, y)) << x << "," << y;
    }
  }
}

TEST(DrawSpriteTest, NeighboursSharingAByteKeepTheirPixels) {
  const SpriteBlock block = BlockOf({"3333333", "3333333"});
  Screen s = GraphicsScreen();
  FillBox(s, 0, 0, 319, 199, 1);
  // Column 230 is the third pixel of its byte, so 228 and 229 share that byte and must stay 1. At
  // the other end, 237 to 239 share a byte with the last drawn pixel.
  DrawSprite(s, block, 230, 20, CombineMode::Copy);
  for (int y : {20, 21}) EXPECT_EQ(RowPixels(s, y, 228, 12), "113333333111");
  EXPECT_EQ(RowPixels(s, 19, 228, 12), "111111111111");
  EXPECT_EQ(RowPixels(s, 22, 228, 12), "111111111111");

  // The blank glyph copied sets a 7x7 square to 0 and nothing around it.
  Screen t = GraphicsScreen();
  FillBox(t, 0, 0, 319, 199, 2);
  // A 7x7 block needs 4 + 7 * 2 = 18 bytes, exactly 9 words.
  SpriteBlock blank(9);
  Screen empty = GraphicsScreen();
  CaptureSprite(empty, 0, 0, 6, 6, blank);
  DrawSprite(t, blank, 101, 60, CombineMode::Copy);
  for (int y = 59; y <= 67; ++y) {
    const std::string want = (y >= 60 && y <= 66) ? "200000002" : "222222222";
    EXPECT_EQ(RowPixels(t, y, 100, 9), want) << y;
  }
}

TEST(DrawSpriteTest, FillerBitsAreNeverDrawn) {
  // 7 pixels a row with the filler bits of the last byte set.
  SpriteBlock block{14, 1, static_cast<int16_t>(0xFFFF)};
  Screen s = GraphicsScreen();
  DrawSprite(s, block, 2, 0, CombineMode::Copy);
  EXPECT_EQ(RowPixels(s, 0, 0, 12), "003333333000");
}

TEST(DrawSpriteTest, FarCornerMustBeOnTheScreen) {
  SpriteBlock block(18);
  Screen source = GraphicsScreen();
  FillBox(source, 0, 0, 6, 6, 3);
  CaptureSprite(source, 0, 0, 6, 6, block);

  Screen s = GraphicsScreen();
  // 313 + 6 = 319 and 193 + 6 = 199, so this is the last position that fits. One step further
  // right or down is refused, not clipped.
  DrawSprite(s, block, 313, 193);
  EXPECT_EQ(GetPixel(s, 319, 199), 3);
  EXPECT_EQ(GetPixel(s, 313, 193), 3);

  for (auto [x, y] : {std::pair{314, 193}, std::pair{313, 194}, std::pair{-1, 0}, std::pair{0, -1},
                      std::pair{100000, 0}}) {
    Screen t = GraphicsScreen();
    const Screen before = t;
    ExpectIllegalFunctionCall([&] { DrawSprite(t, block, x, y); });
    EXPECT_EQ(t.bytes, before.bytes);
    // The version has to stay too, so the position must be checked before the screen is touched.
    EXPECT_EQ(t.version, before.version);
  }
}

// Each case breaks one rule. Eight bits by 5 rows need 4 + 5 = 9 bytes and get 8. The huge header
// asks for 4096 * 32767 + 4 bytes, far past 16 bits, so the size must be computed in a wider type.
// The last two blocks are valid, so only the mode can be refused.
TEST(DrawSpriteTest, BadBlocksAndModesAreRefused) {
  struct Case {
    const char* what;
    SpriteBlock block;
    CombineMode mode;
  };
  const Case cases[] = {
      {"empty container", SpriteBlock{}, CombineMode::Xor},
      {"no height", SpriteBlock{2}, CombineMode::Xor},
      {"width 1 bit", SpriteBlock{1, 1, 0}, CombineMode::Xor},
      {"width 0", SpriteBlock{0, 1, 0}, CombineMode::Xor},
      {"negative width", SpriteBlock{-8, 1, 0}, CombineMode::Xor},
      {"height 0", SpriteBlock{8, 0, 0}, CombineMode::Xor},
      {"negative height", SpriteBlock{8, -3, 0}, CombineMode::Xor},
      {"rows past the container", SpriteBlock{14, 7, 0, 0, 0, 0, 0, 0}, CombineMode::Xor},
      {"one byte short", SpriteBlock{8, 5, 0, 0}, CombineMode::Copy},
      {"huge header", SpriteBlock{32767, 32767, 0}, CombineMode::Copy},
      {"mode 4", SpriteBlock{8, 1, -1}, static_cast<CombineMode>(4)},
      {"mode -2", SpriteBlock{8, 1, -1}, static_cast<CombineMode>(-2)},
  };
  for (const Case& c : cases) {
    Screen s = GraphicsScreen();
    FillRandom(s, 4);
    const Screen before = s;
    ExpectIllegalFunctionCall([&] { DrawSprite(s, c.block, 0, 0, c.mode); });
    EXPECT_EQ(s.bytes, before.bytes) << c.what;
  }

  // Just fits: 4 + 2 * 7 = 18 bytes.
  Screen s = GraphicsScreen();
  DrawSprite(s, SpriteBlock{14, 7, 0, 0, 0, 0, 0, 0, 0}, 0, 0);
  // An odd width draws its whole pixels only: 3 bits are one pixel.
  DrawSprite(s, SpriteBlock{3, 1, static_cast<int16_t>(0xFFFF)}, 9, 0, CombineMode::Copy);
  EXPECT_EQ(RowPixels(s, 0, 8, 4), "0300");
}

// A block row may be one byte longer than the 80-byte screen row, as (641 + 7) / 8 = 81. That
// extra byte must be skipped and not spill into the memory that follows.
TEST(DrawSpriteTest, WidestRowsStayInsideTheScreenRow) {
  // 641 bits: 320 pixels in 81 bytes a row, the last all filler.
  SpriteBlock block(2 + 81);
  block.words[0] = 641;
  block.words[1] = 2;
  for (std::size_t i = 4; i < block.CapacityBytes(); ++i) block.SetByte(i, 0xFF);
  Screen s = GraphicsScreen();
  DrawSprite(s, block, 0, 198, CombineMode::Copy);
  EXPECT_EQ(GetPixel(s, 319, 198), 3);
  EXPECT_EQ(GetPixel(s, 319, 199), 3);
  EXPECT_EQ(GetPixel(s, 0, 197), 0);
  EXPECT_EQ(s.bytes[8000], 0);  // the hidden bytes after row 198
  // Odd rows start at byte 8192, so row 199 ends at 16191 and this is the first byte after it.
  EXPECT_EQ(s.bytes[16192], 0);
}

// DrawSprite pixel by pixel, to compare the byte-wise drawing with.
void ReferenceDraw(Screen& s, const SpriteBlock& b, int x, int y, CombineMode mode) {
  // Nothing is checked here, so the caller must pass a block that fits at x, y. Halving the width
  // drops an odd last bit.
  for (int j = 0; j < b.Height(); ++j) {
    for (int i = 0; i < b.WidthBits() / 2; ++i) {
      const int sp = SpritePixel(b, i, j);
      const int o = GetPixel(s, x + i, y + j);
      int v = 0;
      switch (mode) {
        case CombineMode::Xor:
          v = o ^ sp;
          break;
        case CombineMode::Copy:
          v = sp;
          break;
        case CombineMode::CopyInverted:
          // Inverts both bits of the pixel, so 1 becomes 2 and 0 becomes 3.
          v = 3 - sp;
          break;
        case CombineMode::Or:
          v = o | sp;
          break;
        case CombineMode::And:
          v = o & sp;
          break;
      }
      SetPixel(s, x + i, y + j, v);
    }
  }
}

TEST(DrawSpriteTest, MatchesPixelByPixelDrawingAtAnyColumn) {
  std::mt19937 rng(5);
  const CombineMode modes[] = {CombineMode::Xor, CombineMode::Copy, CombineMode::CopyInverted,
                               CombineMode::Or, CombineMode::And};
  for (int round = 0; round < 300; ++round) {
    const int pixels = 1 + static_cast<int>(rng() % 40);
    const int height = 1 + static_cast<int>(rng() % 6);
    const int rowBytes = (2 * pixels + 7) / 8;
    SpriteBlock block(2 + (rowBytes * height + 1) / 2);
    block.words[0] = static_cast<int16_t>(2 * pixels);
    block.words[1] = static_cast<int16_t>(height);
    // Starts at 4 to keep the header. Filler bits get random values as well, so drawing them by
    // mistake would show up in the comparison.
    for (std::size_t i = 4; i < block.CapacityBytes(); ++i) block.SetByte(i, rng() & 0xFF);
    // The range ends at the last column where the block fits, so no round is refused: 40 pixels
    // allow 0 to 280.
    const int x = static_cast<int>(rng() % (kScreenWidth - pixels + 1));
    const int y = static_cast<int>(rng() % (kScreenHeight - height + 1));
    const CombineMode mode = modes[rng() % 5];

    Screen s = GraphicsScreen();
    FillRandom(s, round);
    Screen want = s;
    DrawSprite(s, block, x, y, mode);
    ReferenceDraw(want, block, x, y, mode);
    ASSERT_EQ(s.bytes, want.bytes) << pixels << "x" << height << " at " << x << "," << y;
  }
}

TEST(CaptureSpriteTest, OddColumnsPackWithZeroFiller) {
  Screen s = GraphicsScreen();
  FillBox(s, 0, 0, 319, 199, 1);
  const std::string row = "3210123012";
  // The tenth pixel, a 2 at column 48, lies just right of the captured area. If it leaked into the
  // filler, byte 6 would not be 01000000.
  for (int i = 0; i < 10; ++i) SetPixel(s, 39 + i, 160, row[i] - '0');

  // The nonzero pattern tells filler that was written as 0 from bytes that were not touched.
  auto prefilled = [] {
    SpriteBlock b(16);
    for (auto& w : b.words) w = 0x7777;
    return b;
  };
  SpriteBlock block = prefilled();
  CaptureSprite(s, 39, 160, 47, 168, block);  // the option marker: 9x9 in 31 of 32 bytes
  EXPECT_EQ(block.words[0], 18);
  EXPECT_EQ(block.words[1], 9);
  // 3 bytes a row: 3210 1230 1 and 6 filler bits.
  EXPECT_EQ(block.Byte(4), 0b11100100);
  EXPECT_EQ(block.Byte(5), 0b01101100);
  EXPECT_EQ(block.Byte(6), 0b01000000);
  EXPECT_EQ(block.Byte(7), 0b01010101);  // the next row starts on a new byte
  EXPECT_EQ(block.Byte(30), 0b01000000);
  EXPECT_EQ(block.Byte(31), 0x77);  // after the rows: kept

  // Any two opposite corners describe the same rectangle, in whatever order they are given.
  SpriteBlock reversed = prefilled();
  CaptureSprite(s, 47, 168, 39, 160, reversed);
  EXPECT_EQ(reversed.words, block.words);
  SpriteBlock mixed = prefilled();
  CaptureSprite(s, 47, 160, 39, 168, mixed);
  EXPECT_EQ(mixed.words, block.words);
}

TEST(CaptureSpriteTest, RoundTripsThroughDrawAtAnotherColumn) {
  Screen s = GraphicsScreen();
  FillRandom(s, 6);
  SpriteBlock block(402);
  CaptureSprite(s, 263, 172, 318, 198, block);  // up to the last byte of a row
  Screen t = GraphicsScreen();
  DrawSprite(t, block, 7, 3, CombineMode::Copy);
  for (int j = 0; j < 27; ++j) {
    for (int i = 0; i < 56; ++i) {
      ASSERT_EQ(GetPixel(t, 7 + i, 3 + j), GetPixel(s, 263 + i, 172 + j)) << i << "," << j;
      // Checks the captured block directly, so a failure can be traced to the capture or to the
      // draw.
      ASSERT_EQ(SpritePixel(block, i, j), GetPixel(s, 263 + i, 172 + j));
    }
  }
  SpriteBlock corner(4);
  CaptureSprite(s, 319, 199, 319, 199, corner);
  EXPECT_EQ(corner.words[0], 2);
  // A single pixel goes in the top two bits of its byte, and the six filler bits below it are 0.
  EXPECT_EQ(corner.Byte(4), GetPixel(s, 319, 199) << 6);
}

// Nine rows of 3 bytes plus the header are 31 bytes against 30 given, and 27 rows of 14 plus 4 are
// 382 against 380. The off-screen cases have ample room, so only their position can cause the
// refusal.
TEST(CaptureSpriteTest, RefusalsLeaveTheBlockUnchanged) {
  struct Case {
    const char* what;
    int x1, y1, x2, y2;
    std::size_t words;
  };
  const Case cases[] = {
      {"9x9 needs 31 bytes", 39, 160, 47, 168, 15}, {"56x27 needs 382 bytes", 0, 0, 55, 26, 190},
      {"right of the screen", 315, 0, 320, 0, 100}, {"below the screen", 0, 195, 0, 200, 100},
      {"left of the screen", -1, 0, 3, 0, 100},     {"above the screen", 0, -1, 0, 3, 100},
      {"empty container", 0, 0, 0, 0, 0},
  };
  Screen s = GraphicsScreen();
  FillRandom(s, 7);
  for (const Case& c : cases) {
    SpriteBlock block(c.words);
    for (auto& w : block.words) w = 0x1234;
    const SpriteBlock before = block;
    ExpectIllegalFunctionCall([&] { CaptureSprite(s, c.x1, c.y1, c.x2, c.y2, block); });
    EXPECT_EQ(block.words, before.words) << c.what;
  }
  SpriteBlock exact(191);  // 382 bytes: fits
  CaptureSprite(s, 0, 0, 55, 26, exact);
  EXPECT_EQ(exact.words[1], 27);
}

}  // namespace
}  // namespace gq
