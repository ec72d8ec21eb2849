#pragma once
#include <array>
#include <cstdint>
#include <span>

#include "platform/screen.h"

namespace gq {

// The standard 16-colour CGA set as 0xRRGGBB.
extern const std::array<uint32_t, 16> kCgaColors;

// The CGA colour numbers that show pixel values 0..3 under a colour state.
std::array<int, 4> ShownColors(const ColorState& c);

// Channel order of converted pixels: Argb8888 is one uint32 0xAARRGGBB a pixel (SDL's
// ARGB8888); Rgba8888 gives the bytes R, G, B, A in memory order (canvas ImageData, PNG).
enum class PixelFormat { Argb8888, Rgba8888 };

// Converts the 320x200 picture as shown (colour state applied) into out, row by row.
// out must hold 64,000 pixels. In text mode the picture is all background.
void ConvertToPixels(const Screen& s, std::span<uint32_t> out, PixelFormat format);

}  // namespace gq
