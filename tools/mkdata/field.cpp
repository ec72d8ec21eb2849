/*
 * Draws the game's screen on a pixel map: text, the play field and ships with their problems.
 * Sprites and problem glyphs go through DrawMap, which either combines or overwrites pixels. A
 * ship is first composed in its own rectangle and then copied to the corner its lane and step
 * give; the same corner and FirePoint also serve the art checks.
 */
#include "field.h"

#include <cstdlib>
#include <stdexcept>
#include <vector>

#include "encode.h"
#include "platform/font8x8.h"
#include "resources/tables.h"

namespace gq::mkdata {

void DrawMap(PixelMap& canvas, const PixelMap& map, int x, int y, Mode mode,
             const std::string& label) {
  // Checked before the first pixel is set, so a drawing that does not fit leaves the canvas
  // unchanged.
  if (x < 0 || y < 0 || x + map.width > canvas.width || y + map.height > canvas.height) {
    throw std::runtime_error(label + ": drawn at (" + std::to_string(x) + ", " + std::to_string(y) +
                             ") its " + std::to_string(map.width) + "x" +
                             std::to_string(map.height) + " pixels leave the screen");
  }
  for (int j = 0; j < map.height; ++j) {
    for (int i = 0; i < map.width; ++i) {
      int s = map.At(i, j);
      canvas.Set(x + i, y + j, mode == Mode::Xor ? canvas.At(x + i, y + j) ^ s : s);
    }
  }
}

void DrawLine(PixelMap& canvas, int x1, int y1, int x2, int y2, int color) {
  auto clampX = [&](int v) { return v < 0 ? 0 : (v >= canvas.width ? canvas.width - 1 : v); };
  auto clampY = [&](int v) { return v < 0 ? 0 : (v >= canvas.height ? canvas.height - 1 : v); };
  // The ends are moved onto the canvas, not clipped along the line, so a line that leaves the
  // canvas changes its slope.
  x1 = clampX(x1), x2 = clampX(x2), y1 = clampY(y1), y2 = clampY(y2);
  const int dx = std::abs(x2 - x1), dy = std::abs(y2 - y1);
  const int sx = x2 >= x1 ? 1 : -1, sy = y2 >= y1 ? 1 : -1;
  const bool xMajor = dy < dx;
  const int major = xMajor ? dx : dy, minor = xMajor ? dy : dx;
  // Starting at half the longer distance centres the side steps: (0, 0) to (4, 2) starts with e =
  // 2 and sets (0, 0), (1, 1), (2, 1), (3, 2), (4, 2). With equal ends, major is 0 and one pixel
  // is set.
  int e = major / 2, x = x1, y = y1;
  for (int n = 0; n <= major; ++n) {
    canvas.Set(x, y, color);
    e += minor;
    if (e >= major) {
      e -= major;
      if (xMajor)
        y += sy;
      else
        x += sx;
    }
    if (xMajor)
      x += sx;
    else
      y += sy;
  }
}

void PrintText(PixelMap& canvas, int row, int column, std::string_view text) {
  for (size_t n = 0; n < text.size(); ++n) {
    // The table starts at the space, so characters below 32 must not be passed.
    const auto& glyph = kFont8x8[static_cast<unsigned char>(text[n]) - 32];
    const int left = 8 * (column - 1 + static_cast<int>(n)), top = 8 * (row - 1);
    for (int j = 0; j < 8; ++j) {
      for (int i = 0; i < 8; ++i) canvas.Set(left + i, top + j, (glyph[j] >> (7 - i)) & 1 ? 3 : 0);
    }
  }
}

Glyphs MakeGlyphs(const Art& art) {
  Glyphs glyphs;
  glyphs[' '] = PixelMap(7, 7);
  for (int d = 0; d <= 9; ++d) {
    // Zero is filed under the letter O, so a problem must spell ten as "1O"; DrawGlyphText finds
    // no glyph for the digit '0'.
    glyphs[d == 0 ? 'O' : static_cast<char>('0' + d)] = DecodeBlock(DigitGlyphs(d).words);
  }
  glyphs['X'] = art.sprites[kMultiplicationGlyph];
  glyphs['%'] = art.sprites[kDivisionGlyph];
  return glyphs;
}

void DrawGlyphText(PixelMap& canvas, const Glyphs& glyphs, std::string_view text, int x, int y) {
  for (size_t n = 0; n < text.size(); ++n) {
    auto it = glyphs.find(text[n]);
    // A character without a glyph draws nothing but still takes up its 8-pixel cell.
    if (it == glyphs.end()) continue;
    DrawMap(canvas, it->second, x + 8 * static_cast<int>(n), y, Mode::Copy,
            std::string("glyph '") + text[n] + "'");
  }
}

void DrawPlayField(PixelMap& canvas, const Art& art) {
  auto draw = [&](int index, Spot at) {
    // Xor mixes pixels where sprites meet (3 on 3 gives 0), so the picture is right only on a
    // blank canvas with sprites that share no pixel.
    DrawMap(canvas, art.sprites[index], at.x, at.y, Mode::Xor, art.spriteLabels[index]);
  };
  draw(kUpperScenery, kUpperSceneryAt);
  for (int b : {2, 1, 3}) {
    draw(kBuilding1 + b - 1, {BuildingArea[b].left, BuildingArea[b].top});
  }
  draw(kLowerScenery, kLowerSceneryAt);
  draw(kFiringHead, kFiringHeadAt);
}

Spot ShipCorner(int lane, int step) {
  return {ShipPathX[lane][step], ShipPathY[lane][step]};
}

Spot FirePoint(int lane, int step, int kind) {
  Spot c = ShipCorner(lane, step);
  return {c.x + FireOffsetX[kind] + 45, c.y + FireOffsetY[kind] + 15};
}

PixelMap ShipRectangle(const Art& art, const Glyphs& glyphs, const ShipOnField& ship) {
  const int k = ship.kind;
  PixelMap rect(kShipWidth, kShipHeight);
  DrawMap(rect, art.sprites[kShip1 + k - 1], 0, 0, Mode::Copy, art.spriteLabels[kShip1 + k - 1]);
  const int tx = TextOffsetX[k] + 13, ty = TextOffsetY[k] + 10;
  const int n = static_cast<int>(ship.first.size());
  DrawGlyphText(rect, glyphs, ship.first, tx, ty);
  // After a two-digit first number the sign starts at tx + 16, one pixel lower, and the second
  // number at tx + 25.
  DrawGlyphText(rect, glyphs, std::string(1, ship.sign), tx + 8 * n, ty + 1);
  DrawGlyphText(rect, glyphs, ship.second, tx + 8 * n + 9, ty);
  return rect;
}

void DrawShip(PixelMap& canvas, const Art& art, const Glyphs& glyphs, const ShipOnField& ship) {
  const Spot c = ShipCorner(ship.lane, ship.step);
  // Copy also writes the rectangle's 0 pixels, so a ship blanks whatever lay under its whole 56x27
  // area.
  DrawMap(canvas, ShipRectangle(art, glyphs, ship), c.x, c.y, Mode::Copy, "ship rectangle");
}

}  // namespace gq::mkdata
