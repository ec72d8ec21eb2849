/*
 * Checks the emulated graphics screen from the layout of its bytes up to the colours finally
 * shown. Many of the tests start from GraphicsScreen, apply one operation and read the result back
 * as pixels, as text cells or as raw bytes. Pixels count from 0, while text rows and columns count
 * from 1, with 25 rows of 40 cells of 8 by 8 pixels. Besides the picture, the tests follow the
 * cursor, the colour state and the version number, which has to grow when an operation changes the
 * screen. Each test builds its own screens, so none depends on another having run.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <set>
#include <utility>
#include <vector>

#include "expect_error.h"
#include "platform/errors.h"
#include "platform/font8x8.h"
#include "platform/palette.h"
#include "platform/screen.h"
#include "screen_text.h"

namespace gq {
namespace {

using testing::CellChar;
using testing::RowText;
using PointSet = std::set<std::pair<int, int>>;

// Collects the coordinates of all pixels that are not 0. Comparing the whole set catches stray
// pixels as well as missing ones, but it needs a background of 0.
PointSet SetPixels(const Screen& s) {
  PointSet out;
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      if (GetPixel(s, x, y) != 0) out.insert({x, y});
    }
  }
  return out;
}

// Entering graphics mode leaves palette 1 and bright colours, so SetColors brings the colour state
// to background 0, palette 0 and not bright. Both calls may move the version number, so tests read
// it after this helper.
Screen GraphicsScreen() {
  Screen s;
  SetGraphicsMode(s);
  SetColors(s, 0, 0);
  return s;
}

// This reaches only the visible pixels. The buffer also has bytes that belong to no pixel, and a
// test that cares about those fills s.bytes directly.
void FillAll(Screen& s, int value) {
  FillBox(s, 0, 0, kScreenWidth - 1, kScreenHeight - 1, value);
}

// Even rows start at byte 0 and odd rows at byte 8192, each row taking 80 bytes of four pixels
// with the leftmost in the top two bits. For (5,3) that gives 8192 + 80 + 1 = 8273 and, as the
// second pixel of its byte, shift 4.
TEST(FrameBufferTest, PixelByteAndBitOrder) {
  struct Case {
    int x, y, byte, shift;
  };
  const Case cases[] = {
      {0, 0, 0, 6},    {1, 0, 0, 4},        {2, 0, 0, 2},         {3, 0, 0, 0},
      {4, 0, 1, 6},    {319, 0, 79, 0},     {0, 1, 8192, 6},      {0, 2, 80, 6},
      {5, 3, 8273, 4}, {319, 198, 7999, 0}, {319, 199, 16191, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PixelByte(c.x, c.y), c.byte) << c.x << "," << c.y;
    EXPECT_EQ(PixelShift(c.x), c.shift) << c.x;
  }

  Screen s;
  SetPixel(s, 1, 0, 2);
  SetPixel(s, 3, 0, 3);
  // Value 2 at shift 4 gives 0x20 and value 3 at shift 0 gives 0x03. Writing 0 to the first of
  // them afterwards must leave the other pixel's bits alone.
  EXPECT_EQ(s.bytes[0], 0x23);
  SetPixel(s, 1, 0, 0);
  EXPECT_EQ(s.bytes[0], 0x03);
  EXPECT_EQ(GetPixel(s, 3, 0), 3);
}

// A line takes one step per pixel along its longer axis and includes both end points. From (0,0)
// to (5,2) there are six pixels, and y moves on at x = 2 and x = 4.
TEST(DrawLineTest, SetsExactlyTheSteppedPixels) {
  struct Case {
    int x1, y1, x2, y2;
    PointSet pixels;
  };
  const Case cases[] = {
      {0, 0, 5, 2, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}, {5, 2}}},
      {0, 0, 2, 5, {{0, 0}, {0, 1}, {1, 2}, {1, 3}, {2, 4}, {2, 5}}},
      {10, 10, 14, 14, {{10, 10}, {11, 11}, {12, 12}, {13, 13}, {14, 14}}},
      {7, 9, 7, 9, {{7, 9}}},
      // Stepping backwards starts at the first point: not the mirror of (0,0)-(5,2).
      {5, 2, 0, 0, {{5, 2}, {4, 2}, {3, 1}, {2, 1}, {1, 0}, {0, 0}}},
      {5, 0, 0, 2, {{5, 0}, {4, 0}, {3, 1}, {2, 1}, {1, 2}, {0, 2}}},
      {318, 5, 319, 9, {{318, 5}, {318, 6}, {319, 7}, {319, 8}, {319, 9}}},
  };
  for (const Case& c : cases) {
    Screen s = GraphicsScreen();
    DrawLine(s, c.x1, c.y1, c.x2, c.y2, 2);
    EXPECT_EQ(SetPixels(s), c.pixels) << c.x1 << "," << c.y1 << "-" << c.x2 << "," << c.y2;
    for (const auto& [x, y] : c.pixels) EXPECT_EQ(GetPixel(s, x, y), 2);
  }
}

// The end points are moved onto the screen before the line is drawn, so its slope can change:
// (-5,250) becomes (0,199), and the result equals a line drawn from there.
TEST(DrawLineTest, ClampsEachCoordinateIntoTheScreen) {
  Screen clamped = GraphicsScreen();
  DrawLine(clamped, -5, 250, 10, 10, 3);
  Screen direct = GraphicsScreen();
  DrawLine(direct, 0, 199, 10, 10, 3);
  EXPECT_EQ(clamped.bytes, direct.bytes);
  EXPECT_EQ(GetPixel(clamped, 0, 199), 3);

  Screen far = GraphicsScreen();
  // Both y values become 0 and x runs from 0 to 319, which gives the 320 pixels.
  DrawLine(far, -100, -100, 1000, -3, 1);  // all along row 0
  EXPECT_EQ(SetPixels(far).size(), 320u);
}

TEST(DrawLineTest, RedrawInColourZeroRemovesTheLine) {
  Screen s = GraphicsScreen();
  // The box lies to the right of the line, which ends at x = 200. It must survive, and since the
  // line covers only zeros, redrawing in 0 gives back exactly the old bytes.
  FillBox(s, 250, 10, 260, 20, 1);
  const auto before = s.bytes;
  DrawLine(s, 3, 7, 200, 150, 2);
  EXPECT_EQ(GetPixel(s, 200, 150), 2);
  DrawLine(s, 3, 7, 200, 150, 0);
  EXPECT_EQ(s.bytes, before);
}

TEST(FillBoxTest, CornersInAnyOrderAndClamped) {
  Screen a = GraphicsScreen();
  FillBox(a, 39, 160, 47, 168, 3);
  Screen b = GraphicsScreen();
  FillBox(b, 47, 168, 39, 160, 3);
  EXPECT_EQ(a.bytes, b.bytes);
  const PointSet pixels = SetPixels(a);
  EXPECT_EQ(pixels.size(), 81u);
  EXPECT_TRUE(pixels.count({39, 160}) && pixels.count({47, 168}));

  Screen c = GraphicsScreen();
  FillBox(c, 2, 2, -10, -10, 1);
  // The corner at -10 is clamped to 0, leaving columns and rows 0 to 2, so 9 pixels. The next box
  // keeps only 318..319 by 198..199 and adds 4, which makes 13.
  EXPECT_EQ(SetPixels(c).size(), 9u);
  FillBox(c, 318, 198, 500, 500, 2);
  EXPECT_EQ(GetPixel(c, 319, 199), 2);
  EXPECT_EQ(SetPixels(c).size(), 13u);

  // Filling replaces, never combines.
  FillAll(c, 3);
  // Four pixels of 1 make the byte 0x55. If the fill were combined with the old 3s by OR, the byte
  // would stay 0xFF.
  FillBox(c, 0, 0, 3, 0, 1);
  EXPECT_EQ(c.bytes[0], 0x55);
}

TEST(ModeTest, SetGraphicsModeFromAnotherModeStartsClean) {
  for (DisplayMode from : {DisplayMode::Initial, DisplayMode::Text}) {
    Screen s;
    s.mode = from;
    // Every part of the state is given a value that differs from the clean one, so anything the
    // mode change fails to reset shows up.
    s.bytes.fill(0xAB);
    s.colors = {7, 0, false};
    s.cursorRow = 9;
    s.cursorColumn = 9;
    const uint64_t version = s.version;
    SetGraphicsMode(s);
    EXPECT_EQ(s.mode, DisplayMode::Graphics);
    EXPECT_EQ(s.bytes, decltype(s.bytes){});
    EXPECT_EQ(s.colors.background, 0);
    // Palette 1 with bright colours on background 0 is a state that SetColors cannot produce,
    // since there bright follows from the background argument.
    EXPECT_EQ(s.colors.palette, 1);
    EXPECT_TRUE(s.colors.bright);
    EXPECT_EQ(s.cursorRow, 1);
    EXPECT_EQ(s.cursorColumn, 1);
    EXPECT_GT(s.version, version);
  }
}

// Asking for the mode already in force must not clear the picture, reset the colours or home the
// cursor. The version stays the same too, as nothing visible has changed.
TEST(ModeTest, SetGraphicsModeInGraphicsModeChangesNothing) {
  Screen s = GraphicsScreen();
  SetColors(s, 15, 0);
  FillBox(s, 5, 5, 20, 20, 2);
  SetTextCursor(s, 12, 30);
  const Screen before = s;
  SetGraphicsMode(s);
  EXPECT_EQ(s.bytes, before.bytes);
  EXPECT_EQ(s.colors.background, 15);
  EXPECT_EQ(s.colors.palette, 0);
  EXPECT_EQ(s.cursorRow, 12);
  EXPECT_EQ(s.cursorColumn, 30);
  EXPECT_EQ(s.version, before.version);
}

// Clearing wipes every byte, including those that no pixel uses, and homes the cursor, but keeps
// the mode and colours. Switching to text mode wipes and homes in the same way.
TEST(ModeTest, TextModeAndClearScreen) {
  Screen s = GraphicsScreen();
  SetColors(s, 15, 0);
  s.bytes.fill(0xFF);  // hidden bytes included
  SetTextCursor(s, 10, 10);
  uint64_t version = s.version;
  ClearScreen(s);
  EXPECT_EQ(s.bytes, decltype(s.bytes){});
  EXPECT_EQ(s.colors.background, 15);
  EXPECT_EQ(s.mode, DisplayMode::Graphics);
  EXPECT_EQ(std::make_pair(s.cursorRow, s.cursorColumn), std::make_pair(1, 1));
  EXPECT_GT(s.version, version);

  FillAll(s, 2);
  SetTextCursor(s, 4, 4);
  version = s.version;
  SetTextMode(s);
  EXPECT_EQ(s.mode, DisplayMode::Text);
  EXPECT_EQ(s.bytes, decltype(s.bytes){});
  EXPECT_EQ(std::make_pair(s.cursorRow, s.cursorColumn), std::make_pair(1, 1));
  EXPECT_GT(s.version, version);
}

TEST(SetColorsTest, ColourStateFromArguments) {
  struct Case {
    int background, palette;
    ColorState want;
  };
  // The background keeps the low four bits of its argument and the palette the lowest bit, and
  // bright is set when the background is 8 or more. So 17 gives background 1 without bright, and
  // 254 gives palette 0.
  const Case cases[] = {
      {15, 0, {15, 0, true}}, {0, 0, {0, 0, false}},  {7, 1, {7, 1, false}},
      {8, 1, {8, 1, true}},   {17, 3, {1, 1, false}}, {255, 254, {15, 0, true}},
  };
  for (const Case& c : cases) {
    Screen s = GraphicsScreen();
    FillBox(s, 0, 0, 3, 3, 2);
    const auto pixels = s.bytes;
    const uint64_t version = s.version;
    SetColors(s, c.background, c.palette);
    EXPECT_EQ(s.colors.background, c.want.background) << c.background << "," << c.palette;
    EXPECT_EQ(s.colors.palette, c.want.palette) << c.background << "," << c.palette;
    EXPECT_EQ(s.colors.bright, c.want.bright) << c.background << "," << c.palette;
    // Colours are applied only when the picture is shown, so the stored pixel values must not
    // change.
    EXPECT_EQ(s.bytes, pixels);
    EXPECT_GT(s.version, version);
  }
}

// Both arguments may run from 0 to 255, and the bad values lie one step outside. A refused call
// must leave the previous colours in place.
TEST(SetColorsTest, OutOfRangeIsAnErrorAndKeepsTheColours) {
  const std::pair<int, int> bad[] = {{256, 0}, {-1, 0}, {0, 256}, {0, -1}};
  for (const auto& [b, p] : bad) {
    Screen s = GraphicsScreen();
    ExpectIllegalFunctionCall([&] { SetColors(s, b, p); });
    EXPECT_EQ(s.colors.background, 0);
    EXPECT_EQ(s.colors.palette, 0);
  }
}

// Rows 1 to 25 and columns 1 to 40 are accepted. A refused position leaves the cursor where it
// was, here in the last cell of the screen.
TEST(SetTextCursorTest, RangeChecked) {
  Screen s = GraphicsScreen();
  SetTextCursor(s, 25, 40);
  EXPECT_EQ(std::make_pair(s.cursorRow, s.cursorColumn), std::make_pair(25, 40));
  const std::pair<int, int> bad[] = {{0, 1}, {26, 1}, {1, 0}, {1, 41}};
  for (const auto& [r, c] : bad) {
    ExpectIllegalFunctionCall([&] { SetTextCursor(s, r, c); });
    EXPECT_EQ(std::make_pair(s.cursorRow, s.cursorColumn), std::make_pair(25, 40));
  }
}

TEST(PrintTextTest, DrawsGlyphsInThreeOnZero) {
  Screen s = GraphicsScreen();
  FillAll(s, 1);
  SetTextCursor(s, 3, 5);
  PrintText(s, "A", false);
  // The font table starts at the blank, character 32, so that is subtracted from the code. Each
  // glyph has eight row bytes with the leftmost pixel in bit 0x80.
  const auto& glyph = kFont8x8['A' - 32];
  for (int k = 0; k < 8; ++k) {
    for (int i = 0; i < 8; ++i) {
      const int want = (glyph[k] & (0x80 >> i)) ? 3 : 0;
      // Row 3, column 5 puts the cell's top left pixel at x = 4 * 8 = 32 and y = 2 * 8 = 16.
      // Pixels outside the glyph become 0, although the screen was filled with 1.
      EXPECT_EQ(GetPixel(s, 32 + i, 16 + k), want) << i << "," << k;
    }
  }
  // The neighbouring cells are untouched.
  EXPECT_EQ(GetPixel(s, 31, 16), 1);
  EXPECT_EQ(GetPixel(s, 40, 16), 1);
  EXPECT_EQ(GetPixel(s, 32, 15), 1);
  EXPECT_EQ(GetPixel(s, 32, 24), 1);
}

// Characters without a glyph still take up a cell: they wipe it to 0 and move the cursor on by
// one.
TEST(PrintTextTest, BlankAndUnprintableCharactersClearTheirCell) {
  for (char ch : {' ', '\x01', '\x7f', '\xe9'}) {
    Screen s = GraphicsScreen();
    FillAll(s, 2);
    PrintText(s, std::string(1, ch), false);
    for (int y = 0; y < 8; ++y) {
      for (int x = 0; x < 8; ++x) ASSERT_EQ(GetPixel(s, x, y), 0) << int(ch);
    }
    EXPECT_EQ(GetPixel(s, 8, 0), 2);
    EXPECT_EQ(s.cursorColumn, 2);
  }
}

TEST(PrintTextTest, StatusLineReplacesItsCellsOnly) {
  Screen s = GraphicsScreen();
  FillAll(s, 1);
  SetTextCursor(s, 24, 1);
  PrintText(s, "HITS   O      MISSES   O", false);
  EXPECT_EQ(RowText(s, 24, 1, 24), "HITS   O      MISSES   O");
  EXPECT_EQ(std::make_pair(s.cursorRow, s.cursorColumn), std::make_pair(24, 25));
  // Row 24 covers pixel rows 184 to 191, and the 24 characters reach x = 191. The rows just above
  // and below, and the rest of the text row, must keep the fill.
  for (int x = 0; x < kScreenWidth; ++x) {
    EXPECT_EQ(GetPixel(s, x, 183), 1);
    EXPECT_EQ(GetPixel(s, x, 192), 1);
    if (x >= 192) {
      EXPECT_EQ(GetPixel(s, x, 188), 1);
    }
  }
}

// Text longer than the room left in the row starts on a new row, unless it is too long for any
// row. Filling column 40 moves the cursor to the next row at once.
TEST(PrintTextTest, FitTestWrapAndLineEnd) {
  struct Case {
    int column;
    std::string text;
    bool lineEnd;
    int firstRow, firstColumn;  // where the text starts
    int endRow, endColumn;      // the cursor afterwards
  };
  const Case cases[] = {
      {35, "HELLO WORLD", false, 6, 1, 6, 12},  // 11 > 6 left: a new row first
      {35, "SIXSIX", false, 5, 35, 6, 1},       // exactly fits, then passes column 40
      {35, "FIVE5", false, 5, 35, 5, 40},
      {35, "FIVE5", true, 5, 35, 6, 1},
      {1, std::string(45, 'X'), false, 5, 1, 6, 6},  // too long for any row: wraps
      {35, "", true, 5, 35, 6, 1},
  };
  for (const Case& c : cases) {
    Screen s = GraphicsScreen();
    SetTextCursor(s, 5, c.column);
    PrintText(s, c.text, c.lineEnd);
    EXPECT_EQ(std::make_pair(s.cursorRow, s.cursorColumn), std::make_pair(c.endRow, c.endColumn))
        << c.text;
    if (!c.text.empty()) {
      // Only the part on the first row is compared, so 40 of the 45 characters in the wrapped
      // case.
      const int n = std::min<int>(c.text.size(), kTextColumns - c.firstColumn + 1);
      EXPECT_EQ(RowText(s, c.firstRow, c.firstColumn, n), c.text.substr(0, n)) << c.text;
    }
  }
}

// A number is printed as a minus or a blank, its digits and one more blank, so 7 takes three cells
// and -32768 takes seven.
TEST(PrintNumberTest, SignDigitsAndTrailingBlank) {
  struct Case {
    int16_t value;
    std::string form;
  };
  const Case cases[] = {
      {7, " 7 "}, {0, " 0 "}, {12, " 12 "}, {-5, "-5 "}, {32767, " 32767 "}, {-32768, "-32768 "},
  };
  for (const Case& c : cases) {
    Screen s = GraphicsScreen();
    FillAll(s, 1);
    SetTextCursor(s, 8, 2);
    PrintNumber(s, c.value);
    EXPECT_EQ(RowText(s, 8, 2, c.form.size()), c.form);
    EXPECT_EQ(s.cursorColumn, 2 + static_cast<int>(c.form.size()));
  }

  Screen s = GraphicsScreen();
  SetTextCursor(s, 8, 32);
  PrintNumber(s, 9);
  EXPECT_EQ(RowText(s, 8, 32, 3), " 9 ");
  EXPECT_EQ(s.cursorColumn, 35);

  // The fit test counts the trailing blank.
  SetTextCursor(s, 10, 38);
  // The three cells of this number exactly fill columns 38 to 40, so it stays on row 10 and only
  // the cursor passes to row 11. The 12 below needs four cells and is printed on row 11 as a
  // whole.
  PrintNumber(s, 7);
  EXPECT_EQ(std::make_pair(s.cursorRow, s.cursorColumn), std::make_pair(11, 1));
  SetTextCursor(s, 10, 38);
  PrintNumber(s, 12);
  EXPECT_EQ(RowText(s, 11, 1, 4), " 12 ");
  EXPECT_EQ(std::make_pair(s.cursorRow, s.cursorColumn), std::make_pair(11, 5));
}

TEST(PrintTabTest, PrintsBlanksToTheColumn) {
  Screen s = GraphicsScreen();
  FillAll(s, 1);
  SetTextCursor(s, 7, 6);
  PrintText(s, "1.  SKILL LEVEL 1..9", false);
  ASSERT_EQ(s.cursorColumn, 26);
  PrintTab(s, 32);
  // The text has 20 characters and ends with the cursor at column 26, so six blanks fill columns
  // 26 to 31 and the target column itself is left alone.
  EXPECT_EQ(RowText(s, 7, 26, 6), "      ");
  EXPECT_EQ(s.cursorColumn, 32);
  EXPECT_EQ(GetPixel(s, 8 * 31, 48), 1);  // column 32 not printed

  struct Case {
    int from, tab;
    int endRow, endColumn;
  };
  // Column 41 counts as 1, which is behind the cursor at 5 and so lands on the next row, and 45
  // counts as 5. Column 40 stays 40 and does not turn into 0.
  const Case cases[] = {
      {10, 10, 7, 10},  // already there: nothing printed
      {30, 10, 8, 10},  // behind the cursor: next row
      {5, 41, 8, 1},    // columns count modulo 40
      {5, 45, 7, 5},   {1, 40, 7, 40},
  };
  for (const Case& c : cases) {
    Screen t = GraphicsScreen();
    SetTextCursor(t, 7, c.from);
    PrintTab(t, c.tab);
    EXPECT_EQ(std::make_pair(t.cursorRow, t.cursorColumn), std::make_pair(c.endRow, c.endColumn))
        << c.from << " tab " << c.tab;
  }
}

TEST(EndLineTest, LastRowScrollsThePictureUp) {
  Screen s = GraphicsScreen();
  // Each row's line starts one pixel further right and in another colour than the row above, so a
  // scroll by a wrong number of rows cannot pass.
  for (int y = 0; y < kScreenHeight; ++y) DrawLine(s, y, y, y + 40, y, 1 + y % 3);
  const Screen before = s;

  SetTextCursor(s, 25, 17);
  const uint64_t version = s.version;
  EndLine(s);
  EXPECT_EQ(std::make_pair(s.cursorRow, s.cursorColumn), std::make_pair(25, 1));
  EXPECT_GT(s.version, version);
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      // The picture moves up by one text row of 8 pixel rows, and the 8 rows freed at the bottom
      // are filled with 0.
      const int want = y < 192 ? GetPixel(before, x, y + 8) : 0;
      ASSERT_EQ(GetPixel(s, x, y), want) << x << "," << y;
    }
  }

  // Elsewhere a line end only moves the cursor.
  Screen t = before;
  SetTextCursor(t, 24, 17);
  EndLine(t);
  EXPECT_EQ(std::make_pair(t.cursorRow, t.cursorColumn), std::make_pair(25, 1));
  EXPECT_EQ(t.bytes, before.bytes);
}

// The B fills the last cell of the last row, which ends the line and scrolls at once. The text is
// therefore found on row 24, and row 25 is blank again.
TEST(EndLineTest, PrintingPastTheLastCellScrolls) {
  Screen s = GraphicsScreen();
  SetTextCursor(s, 25, 39);
  PrintText(s, "AB", false);
  EXPECT_EQ(std::make_pair(s.cursorRow, s.cursorColumn), std::make_pair(25, 1));
  EXPECT_EQ(RowText(s, 24, 39, 2), "AB");
  EXPECT_EQ(RowText(s, 25, 39, 2), "  ");
}

TEST(ScreenVersionTest, EveryVisibleChangeBumpsIt) {
  // The screen is already blank here, so clearing it or printing blanks alters no pixel and must
  // still raise the version.
  const std::vector<std::pair<const char*, std::function<void(Screen&)>>> ops = {
      {"SetColors", [](Screen& s) { SetColors(s, 1, 1); }},
      {"ClearScreen", [](Screen& s) { ClearScreen(s); }},
      {"SetTextMode", [](Screen& s) { SetTextMode(s); }},
      {"PrintText", [](Screen& s) { PrintText(s, "X", false); }},
      {"PrintNumber", [](Screen& s) { PrintNumber(s, 3); }},
      {"PrintTab", [](Screen& s) { PrintTab(s, 5); }},
      {"DrawLine", [](Screen& s) { DrawLine(s, 0, 0, 9, 9, 2); }},
      {"FillBox", [](Screen& s) { FillBox(s, 0, 0, 9, 9, 2); }},
  };
  for (const auto& [name, op] : ops) {
    Screen s = GraphicsScreen();
    const uint64_t version = s.version;
    op(s);
    EXPECT_GT(s.version, version) << name;
  }
}

TEST(PaletteTest, ShownColours) {
  struct Case {
    ColorState colors;
    std::array<int, 4> shown;
  };
  // The first entry is the background. Palette 0 shows pixel values 1 to 3 as 2, 4 and 6, palette
  // 1 shows them as 3, 5 and 7, and bright adds 8 to each of these three.
  const Case cases[] = {
      {{15, 0, true}, {15, 10, 12, 14}},
      {{0, 0, false}, {0, 2, 4, 6}},
      {{0, 1, false}, {0, 3, 5, 7}},
      {{0, 1, true}, {0, 11, 13, 15}},  // graphics mode just entered
  };
  for (const Case& c : cases) EXPECT_EQ(ShownColors(c.colors), c.shown);
}

TEST(PaletteTest, ConvertToPixels) {
  Screen s = GraphicsScreen();
  SetColors(s, 15, 0);
  for (int v = 0; v < 4; ++v) SetPixel(s, v, 0, v);
  SetPixel(s, 5, 1, 2);  // an odd row, from the second bank
  SetPixel(s, 319, 199, 3);

  // One value is written per pixel, row by row, so the pixel at (x, y) is found at y * 320 + x,
  // whichever bank its row is stored in.
  std::vector<uint32_t> out(kScreenWidth * kScreenHeight);
  ConvertToPixels(s, out, PixelFormat::Argb8888);
  EXPECT_EQ(out[0], 0xFFFFFFFFu);
  EXPECT_EQ(out[1], 0xFF55FF55u);
  EXPECT_EQ(out[2], 0xFFFF5555u);
  EXPECT_EQ(out[3], 0xFFFFFF55u);
  EXPECT_EQ(out[4], 0xFFFFFFFFu);
  EXPECT_EQ(out[320 + 5], 0xFFFF5555u);
  EXPECT_EQ(out[320 + 4], 0xFFFFFFFFu);
  EXPECT_EQ(out.back(), 0xFFFFFF55u);

  SetColors(s, 0, 0);
  ConvertToPixels(s, out, PixelFormat::Rgba8888);
  // This format is defined by the order of its bytes in memory, red first, so the bytes are copied
  // out instead of comparing a number that would depend on the machine's byte order.
  uint8_t bytes[4];
  std::memcpy(bytes, &out[3], 4);  // brown AA5500
  EXPECT_EQ(bytes[0], 0xAA);
  EXPECT_EQ(bytes[1], 0x55);
  EXPECT_EQ(bytes[2], 0x00);
  EXPECT_EQ(bytes[3], 0xFF);

  // The mode is set directly, so the pixels drawn above are still in the buffer. In text mode they
  // must not show, and the whole picture takes the background colour.
  s.mode = DisplayMode::Text;
  SetColors(s, 1, 0);
  ConvertToPixels(s, out, PixelFormat::Argb8888);
  EXPECT_EQ(out[3], 0xFF0000AAu);
  EXPECT_EQ(out.back(), 0xFF0000AAu);

  // Before any mode is set the picture is black, although the background colour is still 1.
  s.mode = DisplayMode::Initial;
  ConvertToPixels(s, out, PixelFormat::Argb8888);
  EXPECT_EQ(out[3], 0xFF000000u);
  EXPECT_EQ(out.back(), 0xFF000000u);
}

}  // namespace
}  // namespace gq
