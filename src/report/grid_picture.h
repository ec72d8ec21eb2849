#pragma once
// grids.png: the multiplication and the division grid side by side, each cell in the colour of
// the fact's standing with its mark and the times it was asked, and a legend below.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "record/game_record.h"
#include "report/fact_standing.h"

namespace gq {

struct Picture {
  int width = 0;
  int height = 0;
  std::vector<Rgb> pixels;  // row by row
  Rgb& At(int x, int y) { return pixels[static_cast<std::size_t>(y) * width + x]; }
  const Rgb& At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

// Where a cell lies: its top-left corner; cells are kGridCell pixels square (a white line
// between them).
inline constexpr int kGridCell = 40;
struct PixelPoint {
  int x = 0, y = 0;
};
PixelPoint GridCellOrigin(Grid g, int row, int column);

Picture DrawGrids(const std::map<Fact, FactSummary>& facts);
// The picture as PNG bytes (8-bit RGB).
std::string EncodePng(const Picture& picture);

}  // namespace gq
