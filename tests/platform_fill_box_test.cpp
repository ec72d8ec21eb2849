// FillBox writes whole frame-buffer bytes where it can; the pixels that share its end bytes
// must keep their values.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/screen.h"

namespace gq {
namespace {

// Every pixel a different value from its neighbours, so a stray write shows.
Screen PatternScreen() {
  Screen s;
  SetGraphicsMode(s);
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) SetPixel(s, x, y, (x + 2 * y) % 4);
  }
  return s;
}

TEST(FillBoxBytesTest, ChangesExactlyTheBoxAtEveryByteAlignment) {
  struct Case {
    int left, right;
  };
  const Case cases[] = {
      {1, 2},      // inside one byte
      {0, 3},      // one whole byte
      {3, 4},      // the last pixel of one byte and the first of the next
      {2, 9},      // partial, whole, partial
      {4, 11},     // whole bytes only
      {0, 319},    // the full width
      {319, 319},  // the last pixel of a row
      {5, 190},    // the ship field's width from an odd column
  };
  for (const Case& c : cases) {
    for (int color = 0; color < 4; ++color) {
      Screen s = PatternScreen();
      const Screen before = s;
      FillBox(s, c.right, 7, c.left, 12, color);
      for (int y = 5; y <= 14; ++y) {
        for (int x = std::max(0, c.left - 5); x <= std::min(kScreenWidth - 1, c.right + 5); ++x) {
          const bool inside = x >= c.left && x <= c.right && y >= 7 && y <= 12;
          ASSERT_EQ(GetPixel(s, x, y), inside ? color : GetPixel(before, x, y))
              << "box " << c.left << ".." << c.right << " colour " << color << " at " << x << ","
              << y;
        }
      }
    }
  }
}

}  // namespace
}  // namespace gq
