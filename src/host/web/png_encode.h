#pragma once
// PNG files for the builds without libpng (the browser and node builds): 8-bit RGBA, the image
// data in stored (uncompressed) deflate blocks, which every reader takes.
#include <cstdint>
#include <vector>

namespace gq {

// rgba: width x height pixels, row by row from the top, four bytes each (R, G, B, A).
std::vector<uint8_t> EncodeRgbaPng(int width, int height, const uint8_t* rgba);

}  // namespace gq
