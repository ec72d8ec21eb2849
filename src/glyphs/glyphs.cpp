/*
 * Formats numbers as fixed-width text and draws text as sprites, one glyph per 8-pixel cell.
 */
#include "glyphs/glyphs.h"

#include <cstdlib>

#include "resources/tables.h"
#include "state/game.h"

namespace gq {

// Keeps the last width characters of eight spaces, a sign place and the digits: 105 in width 4
// gives " 1O5", while -12 in width 2 gives "12", its sign lost.
std::string FormatGlyphNumber(int value, int width) {
  std::string s(1, value < 0 ? '-' : ' ');
  s += std::to_string(std::abs(value));
  std::string t = std::string(8, ' ') + s;
  if (width <= 0) return "";
  if (static_cast<std::size_t>(width) < t.size()) t = t.substr(t.size() - width);
  for (char& c : t) {
    if (c == '0') c = 'O';
  }
  return t;
}

const SpriteBlock* GlyphFor(const Game& g, char c) {
  if (c >= '1' && c <= '9') return &DigitGlyphs(c - '0');
  switch (c) {
    case 'O':
      return &DigitGlyphs(0);
    case ' ':
      return &g.blankGlyph;
    case 'X':
      return &g.sprites.MultiplicationGlyph;
    case '%':
      return &g.sprites.DivisionGlyph;
    default:
      return nullptr;
  }
}

void DrawGlyphText(Game& g, std::string_view text, int x, int y) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A character without a glyph, such as '-', still takes its cell but leaves the pixels there
    // unchanged; a space draws the blank glyph.
    if (const SpriteBlock* block = GlyphFor(g, text[i])) {
      DrawSprite(g.pc.screen, *block, x + 8 * static_cast<int>(i), y, CombineMode::Copy);
    }
  }
}

void DrawNumber(Game& g, int value, int width, int x, int y) {
  DrawGlyphText(g, FormatGlyphNumber(value, width), x, y);
}

}  // namespace gq
