#pragma once
// Reading and writing 8-bit RGBA PNG files for the distribution tools.
#include <cstdint>
#include <string>
#include <vector>

namespace gq::dist {

// Row by row, top row first, four bytes a pixel: R, G, B, A.
struct RgbaImage {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> bytes;
};

// Both throw std::runtime_error naming the file when it cannot be read or written.
RgbaImage ReadPng(const std::string& path);
void WritePng(const std::string& path, const RgbaImage& image);

// Each pixel becomes a factor x factor square.
RgbaImage ScaleNearest(const RgbaImage& image, int factor);

}  // namespace gq::dist
