#pragma once
#include <array>
#include <cstdint>

namespace gq {

// Glyphs for the printable codes 32..126; kFont8x8[c - 32] is the glyph of code c.
extern const std::array<std::array<uint8_t, 8>, 95> kFont8x8;

}  // namespace gq
