#pragma once
// Reads printed text back from the frame buffer, for tests.
#include <string>

#include "platform/font8x8.h"
#include "platform/screen.h"

namespace gq::testing {

// The character whose glyph fills cell (row, column) in pixel value 3 on 0, or '?' when the
// cell holds anything else.
inline char CellChar(const Screen& s, int row, int column) {
  std::array<uint8_t, 8> bits{};
  for (int k = 0; k < 8; ++k) {
    for (int i = 0; i < 8; ++i) {
      const int p = GetPixel(s, 8 * (column - 1) + i, 8 * (row - 1) + k);
      if (p == 3) {
        bits[k] |= static_cast<uint8_t>(0x80 >> i);
      } else if (p != 0) {
        return '?';
      }
    }
  }
  for (int c = 32; c <= 126; ++c) {
    if (kFont8x8[c - 32] == bits) return static_cast<char>(c);
  }
  return '?';
}

// The text of cells column .. column + count - 1 of a row.
inline std::string RowText(const Screen& s, int row, int column = 1, int count = kTextColumns) {
  std::string text;
  for (int c = column; c < column + count; ++c) text += CellChar(s, row, c);
  return text;
}

}  // namespace gq::testing
