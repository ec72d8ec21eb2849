#pragma once
// The two file formats: sprite blocks as 16-bit integers and ScreenImage pictures.
#include <cstdint>
#include <string>
#include <vector>

#include "pixel_map.h"

namespace gq::mkdata {

// Bytes a block of this many pixels takes: a 4-byte header, then (2w + 7) / 8 bytes a row.
int BlockBytes(int widthPixels, int height);

// The block of a map in a container of `integers` 16-bit integers: width in bits, height, the
// packed rows (leftmost pixel in the high bits, filler bits 0), two bytes an integer with the
// earlier byte in the low half, padded with 0. Fails, naming `label`, when it does not fit.
std::vector<int16_t> EncodeBlock(const PixelMap& map, int integers, const std::string& label);

// The pixels of a block given as integers (the inverse of EncodeBlock).
PixelMap DecodeBlock(const std::vector<int16_t>& words);

// A ScreenImage file of a 320x200 map: marker 253, segment 0xB800, offset 0, length 16384,
// then the frame buffer in the adapter's byte order with the unshown bytes 0.
std::string ScreenImageFile(const PixelMap& picture, const std::string& label);

// The sprite data text: each block from a new line, 16 integers a line, comma-separated,
// every line ending in carriage return and line feed.
std::string SpriteDataText(const std::vector<std::vector<int16_t>>& blocks);

}  // namespace gq::mkdata
