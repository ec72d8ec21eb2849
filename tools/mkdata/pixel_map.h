#pragma once
// A pixel map read from an art source: one text line a row, one character a pixel, "." for
// pixel value 0 and "1", "2", "3" for the others.
#include <cstdint>
#include <string>
#include <vector>

namespace gq::mkdata {

struct PixelMap {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> pixels;  // row by row, top row first

  PixelMap() = default;
  PixelMap(int w, int h) : width(w), height(h), pixels(static_cast<size_t>(w) * h, 0) {}
  int At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
  void Set(int x, int y, int v) {
    pixels[static_cast<size_t>(y) * width + x] = static_cast<uint8_t>(v);
  }
  bool Inside(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
};

// Parses the text of a map. `label` names the map in error messages (std::runtime_error):
// a ragged map, a character other than . 1 2 3, or an empty map.
PixelMap ParsePixelMap(const std::string& text, const std::string& label);

// Reads and parses a map file; a missing file is an error naming it.
PixelMap ReadPixelMap(const std::string& path, const std::string& label);

}  // namespace gq::mkdata
