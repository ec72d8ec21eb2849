#pragma once
#include <array>
#include <cstdint>

namespace gq {

// The glyph of a Latin-1 character (U+00A0..U+00FF) in the style of kFont8x8, or null for one
// not drawn: the accented letters of French, Spanish, German and Portuguese, their marks and
// quotation marks, and the middle dot.
const std::array<uint8_t, 8>* Latin1Glyph8x8(char32_t code);

}  // namespace gq
