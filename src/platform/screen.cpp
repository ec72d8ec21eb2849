/*
 * Draws text, lines and boxes into the emulated PC's frame buffer, four pixels to a byte, and
 * keeps its mode, colours and text cursor. Printed text goes character by character through
 * OutputChar, which draws a cell, moves the cursor and, past the last column, ends the line; on
 * the last row that scrolls the picture. The cursor counts from 1, pixels from 0. Functions that
 * alter the picture or its colours call MarkChanged, but DrawCell and OutputChar leave that to
 * their callers.
 */
#include "platform/screen.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/errors.h"
#include "platform/font8x8.h"

namespace gq {
namespace {

// The second bank starts at 8192 although only 8000 bytes of each are visible, so 192 bytes
// between them are never shown.
constexpr int kBankOffset = 8192;
constexpr int kBytesPerRow = 80;
constexpr int kBankVisibleBytes = 8000;

// The two frame-buffer bytes of an 8-pixel glyph row: each set bit becomes pixel value 3.
constexpr uint8_t WidenNibble(int nibble) {
  // The highest bit is the leftmost pixel: nibble 1010 gives 0xCC.
  uint8_t out = 0;
  for (int bit = 0; bit < 4; ++bit) {
    if (nibble & (8 >> bit)) out |= static_cast<uint8_t>(3 << (6 - 2 * bit));
  }
  return out;
}

void DrawCell(Screen& s, int row, int column, unsigned char ch) {
  static const std::array<uint8_t, 8> kBlank{};
  const std::array<uint8_t, 8>& glyph = (ch >= 32 && ch <= 126) ? kFont8x8[ch - 32] : kBlank;
  const int x = 8 * (column - 1);
  const int top = 8 * (row - 1);
  for (int k = 0; k < 8; ++k) {
    const int at = PixelByte(x, top + k);
    s.bytes[at] = WidenNibble(glyph[k] >> 4);
    s.bytes[at + 1] = WidenNibble(glyph[k] & 0x0F);
  }
}

// Scrolls the picture up by one text row (8 pixel rows); the last text row becomes 0.
// Each bank holds every other pixel row, so 8 pixel rows are 4 rows of 80 bytes in each.
void ScrollUp(Screen& s) {
  constexpr int kShift = 4 * kBytesPerRow;
  for (int bank = 0; bank < 2; ++bank) {
    uint8_t* base = s.bytes.data() + bank * kBankOffset;
    // Source and target overlap, so this must be memmove: 7680 bytes move up by 320.
    std::memmove(base, base + kShift, kBankVisibleBytes - kShift);
    std::memset(base + kBankVisibleBytes - kShift, 0, kShift);
  }
  MarkChanged(s);
}

// The line ends as soon as its last column is filled, so a character in the bottom right cell
// scrolls at once.
void OutputChar(Screen& s, unsigned char ch) {
  DrawCell(s, s.cursorRow, s.cursorColumn, ch);
  if (++s.cursorColumn > kTextColumns) EndLine(s);
}

int ClampX(int x) {
  return std::clamp(x, 0, kScreenWidth - 1);
}
int ClampY(int y) {
  return std::clamp(y, 0, kScreenHeight - 1);
}

}  // namespace

void SetGraphicsMode(Screen& s) {
  // Already in graphics mode, the picture, colours and cursor all stay as they are.
  if (s.mode == DisplayMode::Graphics) return;
  s.mode = DisplayMode::Graphics;
  s.bytes.fill(0);
  s.colors = ColorState{0, 1, true};
  s.cursorRow = 1;
  s.cursorColumn = 1;
  MarkChanged(s);
}

// Unlike SetGraphicsMode it clears even when the mode is already set, and it leaves the colours
// alone.
void SetTextMode(Screen& s) {
  s.mode = DisplayMode::Text;
  s.bytes.fill(0);
  s.cursorRow = 1;
  s.cursorColumn = 1;
  MarkChanged(s);
}

void SetColors(Screen& s, int background, int palette) {
  if (background < 0 || background > 255 || palette < 0 || palette > 255) {
    RaiseError(kIllegalFunctionCall, "SetColors");
  }
  // The background also decides brightness: 24 becomes 8 and turns the bright colours on, 7 turns
  // them off.
  s.colors.background = background % 16;
  s.colors.bright = s.colors.background >= 8;
  s.colors.palette = palette % 2;
  MarkChanged(s);
}

void ClearScreen(Screen& s) {
  s.bytes.fill(0);
  s.cursorRow = 1;
  s.cursorColumn = 1;
  MarkChanged(s);
}

void SetTextCursor(Screen& s, int row, int column) {
  if (row < 1 || row > kTextRows || column < 1 || column > kTextColumns) {
    RaiseError(kIllegalFunctionCall, "SetTextCursor");
  }
  s.cursorRow = row;
  s.cursorColumn = column;
}

void EndLine(Screen& s) {
  s.cursorColumn = 1;
  if (s.cursorRow < kTextRows) {
    ++s.cursorRow;
  } else {
    s.cursorRow = kTextRows;
    ScrollUp(s);
  }
}

// A text too long for the rest of the line starts on the next one, unless the cursor is in column
// 1; there it wraps wherever the line ends. A text that fills the last column has already moved
// the cursor down, so lineEnd moves it one row more.
void PrintText(Screen& s, std::string_view text, bool lineEnd) {
  const auto columnsLeft = static_cast<std::size_t>(kTextColumns - s.cursorColumn + 1);
  if (s.cursorColumn != 1 && text.size() > columnsLeft) EndLine(s);
  for (char ch : text) OutputChar(s, static_cast<unsigned char>(ch));
  if (!text.empty()) MarkChanged(s);
  if (lineEnd) EndLine(s);
}

void PrintNumber(Screen& s, int16_t value) {
  // Widened to int so that the absolute value of -32768 fits. 7 prints as " 7 " and -7 as "-7 ".
  const int v = value;
  std::string form = v < 0 ? "-" : " ";
  form += std::to_string(std::abs(v));
  form += ' ';
  PrintText(s, form, false);
}

// Moves right by printing blanks, which erase the cells passed. A target behind the cursor is
// reached on the next line: from column 10 to column 5, the line ends and four blanks follow.
void PrintTab(Screen& s, int column) {
  // Columns below 1 act as column 1.
  const int target = (std::max(column, 1) - 1) % kTextColumns;
  const int current = s.cursorColumn - 1;
  int blanks = target - current;
  if (target < current) {
    EndLine(s);
    blanks = target;
  }
  for (int i = 0; i < blanks; ++i) OutputChar(s, ' ');
  if (blanks > 0) MarkChanged(s);
}

void DrawLine(Screen& s, int x1, int y1, int x2, int y2, int color) {
  // The end points are clamped, not clipped, so a line that leaves the screen changes its slope.
  x1 = ClampX(x1);
  x2 = ClampX(x2);
  y1 = ClampY(y1);
  y2 = ClampY(y2);
  const int dx = std::abs(x2 - x1);
  const int dy = std::abs(y2 - y1);
  const int stepX = x2 >= x1 ? 1 : -1;
  const int stepY = y2 >= y1 ? 1 : -1;
  const bool xMajor = dy < dx;
  const int major = xMajor ? dx : dy;
  const int minor = xMajor ? dy : dx;
  // Starting at half places the minor steps evenly: (0,0) to (4,2) draws (0,0), (1,1), (2,1),
  // (3,2), (4,2). Both ends are drawn, and a single point gives one pixel.
  int e = major / 2;
  int x = x1;
  int y = y1;
  for (int i = 0; i <= major; ++i) {
    SetPixel(s, x, y, color);
    e += minor;
    if (e >= major) {
      e -= major;
      if (xMajor) {
        y += stepY;
      } else {
        x += stepX;
      }
    }
    if (xMajor) {
      x += stepX;
    } else {
      y += stepY;
    }
  }
  MarkChanged(s);
}

// Takes the corners in any order and fills up to and including both.
void FillBox(Screen& s, int x1, int y1, int x2, int y2, int color) {
  const int left = std::min(ClampX(x1), ClampX(x2));
  const int right = std::max(ClampX(x1), ClampX(x2));
  const int top = std::min(ClampY(y1), ClampY(y2));
  const int bottom = std::max(ClampY(y1), ClampY(y2));
  // A byte at a time: the whole bytes of each row at once, the two end bytes masked so that
  // their pixels outside the box keep their values.
  const auto pattern = static_cast<uint8_t>((color & 3) * 0x55);
  const int first = left / 4;
  const int last = right / 4;
  // For left = 5 the mask is 0x3F, which spares the byte's first pixel; for right = 6 the other is
  // 0xFC, which spares its last.
  const auto firstMask = static_cast<uint8_t>(0xFF >> (2 * (left % 4)));
  const auto lastMask = static_cast<uint8_t>(0xFF << (6 - 2 * (right % 4)));
  auto blend = [pattern](uint8_t& b, uint8_t mask) {
    b = static_cast<uint8_t>((b & ~mask) | (pattern & mask));
  };
  for (int y = top; y <= bottom; ++y) {
    uint8_t* row = s.bytes.data() + PixelByte(0, y);
    // A box inside one byte needs both masks together, 0x3C for pixels 5 to 6; below, the memset
    // length would be -1.
    if (first == last) {
      blend(row[first], firstMask & lastMask);
      continue;
    }
    blend(row[first], firstMask);
    std::memset(row + first + 1, pattern, last - first - 1);
    blend(row[last], lastMask);
  }
  MarkChanged(s);
}

}  // namespace gq
