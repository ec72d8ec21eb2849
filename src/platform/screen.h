#pragma once
#include <array>
#include <cstdint>
#include <string_view>

namespace gq {

inline constexpr int kScreenWidth = 320;
inline constexpr int kScreenHeight = 200;
inline constexpr int kFrameBufferSize = 16384;
inline constexpr int kTextRows = 25;
inline constexpr int kTextColumns = 40;

enum class DisplayMode { Initial, Graphics, Text };

// How pixel values 0..3 look: background colour 0..15 for value 0, palette 0 or 1 for 1..3.
struct ColorState {
  int background = 0;
  int palette = 1;  // the adapter's default palette until SetColors
  bool bright = false;
};

// The CGA display: 16,384 frame-buffer bytes in the adapter's byte order (two banks of
// interleaved rows, four pixels a byte, leftmost in the high bits), the colour state, the
// display mode and the text cursor. `version` changes whenever what is shown may change.
struct Screen {
  std::array<uint8_t, kFrameBufferSize> bytes{};
  ColorState colors;
  DisplayMode mode = DisplayMode::Initial;
  int cursorRow = 1;
  int cursorColumn = 1;
  uint64_t version = 0;
};

// Frame-buffer byte of pixel (x, y) and the shift of its two bits in that byte.
constexpr int PixelByte(int x, int y) {
  return 8192 * (y % 2) + 80 * (y / 2) + x / 4;
}
constexpr int PixelShift(int x) {
  return 6 - 2 * (x % 4);
}

// Raw pixel access; (x, y) must be on the screen.
inline int GetPixel(const Screen& s, int x, int y) {
  return (s.bytes[PixelByte(x, y)] >> PixelShift(x)) & 3;
}
inline void SetPixel(Screen& s, int x, int y, int value) {
  uint8_t& b = s.bytes[PixelByte(x, y)];
  b = static_cast<uint8_t>((b & ~(3 << PixelShift(x))) | ((value & 3) << PixelShift(x)));
}
inline void MarkChanged(Screen& s) {
  ++s.version;
}

void SetGraphicsMode(Screen& s);
void SetTextMode(Screen& s);
void SetColors(Screen& s, int background, int palette);
void ClearScreen(Screen& s);
void SetTextCursor(Screen& s, int row, int column);
void PrintText(Screen& s, std::string_view text, bool lineEnd);
void PrintNumber(Screen& s, int16_t value);
void PrintTab(Screen& s, int column);
void DrawLine(Screen& s, int x1, int y1, int x2, int y2, int color);
void FillBox(Screen& s, int x1, int y1, int x2, int y2, int color);

// The text of a line end, used by the run-time error output: the cursor moves to column 1 of
// the next row (it stays on row 25 there rather than leave the grid).
void EndLine(Screen& s);

}  // namespace gq
