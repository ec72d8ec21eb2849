/*
 * Paints the two grids and their legend into a picture in memory and encodes it as PNG. DrawGrids
 * sets the size and a white ground first, because all later drawing goes through Fill, which clips
 * to that size. Positions come from the layout constants, and GridCellOrigin turns a cell's row
 * and column values into pixels for cells and labels alike. EncodePng then hands the pixel rows to
 * libpng, which writes into a string.
 */
#include "report/grid_picture.h"

#include <png.h>

#include "platform/font8x8.h"

namespace gq {
namespace {

constexpr int kMargin = 16;
constexpr int kTitleHeight = 44;
constexpr int kLabelSize = 40;  // the row of column values, and the column of row values
constexpr int kGap = 40;        // between the two grids
constexpr int kLegendHeight = 56;
constexpr int kGridWidth = kLabelSize + kGridColumns * kGridCell;
// Ten rows are reserved for both grids, so the division grid with its nine leaves the last row's
// space empty. With 40-pixel cells this comes to 44 + 40 + 400 = 484.
constexpr int kGridHeight = kTitleHeight + kLabelSize + 10 * kGridCell;

constexpr Rgb kInk{32, 32, 32};
constexpr Rgb kPaper{255, 255, 255};
constexpr Rgb kRule{138, 138, 138};

int GridLeft(Grid g) {
  return kMargin + (g == Grid::Multiply ? 0 : kGridWidth + kGap);
}

// Clips to the picture, since At checks no bounds; whatever falls outside is dropped.
void Fill(Picture& p, int x0, int y0, int w, int h, Rgb c) {
  for (int y = std::max(0, y0); y < std::min(p.height, y0 + h); ++y) {
    for (int x = std::max(0, x0); x < std::min(p.width, x0 + w); ++x) p.At(x, y) = c;
  }
}

// Text in the PC font, each font pixel scale by scale.
void Text(Picture& p, int x, int y, const std::string& text, int scale, Rgb c) {
  for (char ch : text) {
    // Without the cast, bytes above 127 could be negative where char is signed. Characters outside
    // 32 to 126 draw nothing but still take up their width, so TextCentred can count 8 pixels for
    // each byte.
    const auto code = static_cast<unsigned char>(ch);
    if (code >= 32 && code <= 126) {
      const auto& glyph = kFont8x8[code - 32];
      for (int row = 0; row < 8; ++row) {
        for (int bit = 0; bit < 8; ++bit) {
          // The highest bit is the leftmost pixel of the glyph's row.
          if (glyph[row] & (0x80 >> bit))
            Fill(p, x + bit * scale, y + row * scale, scale, scale, c);
        }
      }
    }
    x += 8 * scale;
  }
}

void TextCentred(Picture& p, int cx, int cy, const std::string& text, int scale, Rgb c) {
  const int w = static_cast<int>(text.size()) * 8 * scale;
  Text(p, cx - w / 2, cy - 4 * scale, text, scale, c);
}

void DrawGrid(Picture& p, Grid g, const std::map<Fact, FactSummary>& facts) {
  const int left = GridLeft(g);
  const int top = kMargin;
  Text(p, left, top, g == Grid::Multiply ? "MULTIPLICATION" : "DIVISION", 2, kInk);
  Text(p, left, top + 22,
       g == Grid::Multiply ? "row x column" : "(row x column) / row: the column is the answer", 1,
       kInk);
  const int labelsTop = top + kTitleHeight;
  TextCentred(p, left + kLabelSize / 2, labelsTop + kLabelSize / 2, g == Grid::Multiply ? "x" : "/",
              2, kInk);
  for (int c = 0; c < kGridColumns; ++c) {
    const PixelPoint o = GridCellOrigin(g, GridFirstRow(g), c);
    TextCentred(p, o.x + kGridCell / 2, labelsTop + kLabelSize / 2, std::to_string(c), 2, kInk);
  }
  for (int r = GridFirstRow(g); r < GridFirstRow(g) + GridRows(g); ++r) {
    const PixelPoint o = GridCellOrigin(g, r, 0);
    TextCentred(p, left + kLabelSize / 2, o.y + kGridCell / 2, std::to_string(r), 2, kInk);
    for (int c = 0; c < kGridColumns; ++c) {
      const PixelPoint cell = GridCellOrigin(g, r, c);
      // A fact with no entry is drawn from an empty summary, so the grid is complete even when the
      // map is empty.
      const auto found = facts.find(GridFact(g, r, c));
      const FactSummary summary = found != facts.end() ? found->second : FactSummary{};
      const Standing s = StandingOf(summary);
      // The whole cell is filled with the rule colour, then its inside one pixel smaller on each
      // side. That leaves a frame, and neighbouring cells show a two-pixel line between them.
      Fill(p, cell.x, cell.y, kGridCell, kGridCell, kRule);
      Fill(p, cell.x + 1, cell.y + 1, kGridCell - 2, kGridCell - 2, StandingColour(s));
      if (s == Standing::NotAsked) continue;
      const Rgb ink = StandingInk(s);
      // The asterisk tells a fact judged from older games only. Even "K*" at scale 2 is 32 pixels
      // wide and fits the 40-pixel cell.
      const std::string mark = std::string(StandingMark(s)) + (summary.oldGamesOnly ? "*" : "");
      TextCentred(p, cell.x + kGridCell / 2, cell.y + 13, mark, 2, ink);
      if (const int n = CellNumber(summary); n >= 0) {
        TextCentred(p, cell.x + kGridCell / 2, cell.y + 31, std::to_string(n), 1, ink);
      }
    }
  }
}

void DrawLegend(Picture& p) {
  int x = kMargin;
  const int y = kMargin + kGridHeight + 20;
  for (Standing s : {Standing::NotKnown, Standing::Learning, Standing::Known, Standing::TooFew,
                     Standing::NotAsked}) {
    Fill(p, x, y, 20, 20, kRule);
    Fill(p, x + 1, y + 1, 18, 18, StandingColour(s));
    TextCentred(p, x + 10, y + 10, StandingMark(s), 1, StandingInk(s));
    const std::string label = StandingLabel(s);
    Text(p, x + 26, y + 6, label, 1, kInk);
    // The step follows the label's length: "not known" takes 26 + 72 + 22 = 120 pixels, so the
    // next swatch starts at 136.
    x += 26 + static_cast<int>(label.size()) * 8 + 22;
  }
  Text(p, kMargin, y + 30, "The letter: the fact's standing. The number: how often it was asked.",
       1, kInk);
}

// libpng hands over the file in pieces, in order; the io pointer is the string given to
// png_set_write_fn.
void WriteToString(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<std::string*>(png_get_io_ptr(png));
  out->append(reinterpret_cast<const char*>(data), length);
}

// Given explicitly because libpng replaces a null flush function with its own, which treats the io
// pointer as a FILE.
void FlushNothing(png_structp) {}

}  // namespace

// Row and column are the values on the labels, not indexes: division row 7, column 8 lies at x =
// 496 + 40 + 320 = 856 and y = 100 + 6 * 40 = 340.
PixelPoint GridCellOrigin(Grid g, int row, int column) {
  return {GridLeft(g) + kLabelSize + column * kGridCell,
          kMargin + kTitleHeight + kLabelSize + (row - GridFirstRow(g)) * kGridCell};
}

Picture DrawGrids(const std::map<Fact, FactSummary>& facts) {
  Picture p;
  p.width = kMargin + kGridWidth + kGap + kGridWidth + kMargin;
  p.height = kMargin + kGridHeight + kLegendHeight + kMargin;
  p.pixels.assign(static_cast<std::size_t>(p.width) * p.height, kPaper);
  DrawGrid(p, Grid::Multiply, facts);
  DrawGrid(p, Grid::Divide, facts);
  DrawLegend(p);
  return p;
}

// Returns an empty string on failure, never a partly written image.
std::string EncodePng(const Picture& picture) {
  std::string out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
  if (png == nullptr || info == nullptr) {
    png_destroy_write_struct(&png, &info);
    return "";
  }
  // Made before setjmp: an error in libpng jumps back there, and a vector built after that point
  // would be jumped over without its destructor running.
  std::vector<png_bytep> rows(static_cast<std::size_t>(picture.height));
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return "";
  }
  png_set_write_fn(png, &out, WriteToString, FlushNothing);
  png_set_IHDR(png, info, static_cast<png_uint_32>(picture.width),
               static_cast<png_uint_32>(picture.height), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  // The rows go to libpng as plain bytes, three to a pixel, so padding in Rgb would shift the
  // colours.
  static_assert(sizeof(Rgb) == 3);
  for (int y = 0; y < picture.height; ++y) {
    // The rows point into the picture's own pixels without a copy; the const_cast is there because
    // libpng's row pointers are not const.
    rows[static_cast<std::size_t>(y)] = reinterpret_cast<png_bytep>(
        const_cast<Rgb*>(&picture.pixels[static_cast<std::size_t>(y) * picture.width]));
  }
  png_write_image(png, rows.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

}  // namespace gq
