/*
 * Turns the frame buffer's two-bit pixels into 32-bit colours for display. ShownColors picks four
 * of the sixteen colours from the colour state, Encode puts them in the wanted channel order, and
 * ConvertToPixels expands them into a table that turns each byte into four pixels by one lookup.
 */
#include "platform/palette.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace gq {

const std::array<uint32_t, 16> kCgaColors = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

std::array<int, 4> ShownColors(const ColorState& c) {
  // Palette 0 shows green, red, brown; palette 1 cyan, magenta, light grey; bright adds 8.
  const int first = (c.palette & 1) ? 3 : 2;
  // Only the three foreground colours are raised: bright palette 1 gives 11, 13 and 15 beside the
  // background.
  const int bright = c.bright ? 8 : 0;
  return {c.background & 15, first + bright, first + 2 + bright, first + 4 + bright};
}

namespace {

uint32_t Encode(uint32_t rgb, PixelFormat format) {
  if (format == PixelFormat::Argb8888) return 0xFF000000u | rgb;
  const uint8_t bytes[4] = {static_cast<uint8_t>(rgb >> 16), static_cast<uint8_t>(rgb >> 8),
                            static_cast<uint8_t>(rgb), 0xFF};
  // Copying the bytes keeps R, G, B, A in memory order whatever the machine's byte order.
  uint32_t out;
  std::memcpy(&out, bytes, sizeof out);
  return out;
}

}  // namespace

void ConvertToPixels(const Screen& s, std::span<uint32_t> out, PixelFormat format) {
  constexpr std::size_t kPixels = kScreenWidth * kScreenHeight;
  if (out.size() < kPixels) throw std::invalid_argument("ConvertToPixels: output too small");

  const std::array<int, 4> shown = ShownColors(s.colors);
  if (s.mode != DisplayMode::Graphics) {
    // Any mode other than graphics and text comes out black.
    const uint32_t rgb = s.mode == DisplayMode::Text ? kCgaColors[shown[0]] : 0;
    std::fill(out.begin(), out.begin() + kPixels, Encode(rgb, format));
    return;
  }

  uint32_t value[4];
  for (int v = 0; v < 4; ++v) value[v] = Encode(kCgaColors[shown[v]], format);
  // Four output pixels for every possible frame-buffer byte.
  std::array<std::array<uint32_t, 4>, 256> table;
  // The highest two bits are the leftmost pixel: byte 0x1B gives values 0, 1, 2, 3.
  for (int b = 0; b < 256; ++b) {
    for (int p = 0; p < 4; ++p) table[b][p] = value[(b >> (6 - 2 * p)) & 3];
  }

  // Eight bytes (32 pixels) at a time: 80 bytes a row.
  uint32_t* __restrict dst = out.data();
  for (int y = 0; y < kScreenHeight; ++y) {
    // Rows are not stored one after another, so each start is looked up, while dst simply runs on.
    const uint8_t* src = s.bytes.data() + PixelByte(0, y);
    for (int i = 0; i < kScreenWidth / 4; i += 8, dst += 32) {
      for (int k = 0; k < 8; ++k) std::memcpy(dst + 4 * k, table[src[i + k]].data(), 16);
    }
  }
}

}  // namespace gq
