#pragma once
// Numbers and the two signs drawn as 7x7 glyph sprites, 8 pixels apart.
#include <cstdint>
#include <string>
#include <string_view>

namespace gq {

struct Game;
struct SpriteBlock;

inline constexpr std::string_view kGlyphAlphabet = " O123456789X%";

// The number right-aligned in width characters, cut on the left, the digit 0 as the letter O.
std::string FormatGlyphNumber(int value, int width);

// The glyph block of a character, or null when the character has none.
const SpriteBlock* GlyphFor(const Game& g, char c);

void DrawGlyphText(Game& g, std::string_view text, int x, int y);
void DrawNumber(Game& g, int value, int width, int x, int y);

}  // namespace gq
