#pragma once
// The sharp scale done on the CPU, for the software renderer: the result of scaling the picture
// nearest-neighbour to whole multiples and then linearly to the final size, computed in one go
// (a pixel blends with its neighbour only where a picture pixel's edge falls inside it).
#include <cstdint>
#include <span>
#include <vector>

namespace gq {

// One output coordinate: source index i0, and the weight 0..256 of source index i0 + 1.
struct ScaleTap {
  int i0 = 0;
  int weight = 0;
};

// Taps for `out` output pixels from `in` source pixels prescaled by the whole multiple `scale`.
std::vector<ScaleTap> SharpScaleTaps(int in, int scale, int out);

struct SharpScaler {
  int srcW = 0, srcH = 0, dstW = 0, dstH = 0;
  std::vector<ScaleTap> columns, rows;
  std::vector<uint32_t> wideRows;  // each source row scaled across: srcH x dstW
};

void PrepareScaler(SharpScaler& s, int srcW, int srcH, int dstW, int dstH, int scaleX, int scaleY);
// Scales 0xAARRGGBB pixels, srcW x srcH, into dst (dstW x dstH, pitch in pixels).
void SharpScale(SharpScaler& s, std::span<const uint32_t> src, uint32_t* dst, int pitch);

}  // namespace gq
