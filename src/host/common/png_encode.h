#pragma once
// The PNG encoder behind WritePng, one of two by build: libpng's (png_encode_libpng.cpp, the
// desktop) or 8-bit RGBA with the image data in stored (uncompressed) deflate blocks, which
// every reader takes (png_encode_stored.cpp, the browser and node builds, without libpng).
#include <cstdint>
#include <vector>

namespace gq {

// rgba: width x height pixels, row by row from the top, four bytes each (R, G, B, A). Empty
// when the encoder runs out of memory.
std::vector<uint8_t> EncodeRgbaPng(int width, int height, const uint8_t* rgba);

}  // namespace gq
