/*
 * Scales a picture in two passes, across and then down, using tables worked out beforehand.
 * PrepareScaler must run before SharpScale and again whenever a size or multiple changes; after
 * that the tables serve any number of pictures. The scaler also owns the buffer between the
 * passes, so one scaler cannot serve two calls at once.
 */
#include "host/sdl/sharp_scale.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace gq {
namespace {

// a blended with b: weight/256 of b.
uint32_t Blend(uint32_t a, uint32_t b, int weight) {
  const auto w = static_cast<uint32_t>(weight);
  // Handles two channels per multiplication, 16 bits apart. The weights add up to 256, so a
  // channel reaches at most 255 * 256 = 65280 and cannot carry into its neighbour.
  const uint32_t rb = (((a & 0xFF00FFu) * (256 - w) + (b & 0xFF00FFu) * w) >> 8) & 0xFF00FFu;
  const uint32_t ag =
      ((((a >> 8) & 0xFF00FFu) * (256 - w) + ((b >> 8) & 0xFF00FFu) * w) >> 8) & 0xFF00FFu;
  return rb | (ag << 8);
}

}  // namespace

std::vector<ScaleTap> SharpScaleTaps(int in, int scale, int out) {
  std::vector<ScaleTap> taps(static_cast<std::size_t>(out));
  const int wide = in * scale;
  for (int o = 0; o < out; ++o) {
    // Centre of output pixel o in the prescaled image, as a linear filter samples it.
    const double u = std::clamp((o + 0.5) * wide / out - 0.5, 0.0, wide - 1.0);
    const int p0 = static_cast<int>(std::floor(u));
    const int p1 = std::min(p0 + 1, wide - 1);
    ScaleTap& t = taps[static_cast<std::size_t>(o)];
    t.i0 = p0 / scale;
    // Within one picture pixel both prescaled samples are the same colour.
    t.weight = p1 / scale == t.i0 ? 0 : static_cast<int>(std::lround((u - p0) * 256));
    // Rounding can reach a full 256; moving to the next source pixel turns that into a plain copy.
    if (t.weight == 256) {
      t.i0 += 1;
      t.weight = 0;
    }
  }
  return taps;
}

void PrepareScaler(SharpScaler& s, int srcW, int srcH, int dstW, int dstH, int scaleX, int scaleY) {
  s.srcW = srcW;
  s.srcH = srcH;
  s.dstW = dstW;
  s.dstH = dstH;
  s.columns = SharpScaleTaps(srcW, scaleX, dstW);
  s.rows = SharpScaleTaps(srcH, scaleY, dstH);
  s.wideRows.assign(static_cast<std::size_t>(srcH) * dstW, 0);
}

void SharpScale(SharpScaler& s, std::span<const uint32_t> src, uint32_t* dst, int pitch) {
  // Across first, so the horizontal blending is done once per source row, however tall the output.
  for (int y = 0; y < s.srcH; ++y) {
    const uint32_t* in = src.data() + static_cast<std::size_t>(y) * s.srcW;
    uint32_t* out = s.wideRows.data() + static_cast<std::size_t>(y) * s.dstW;
    for (int x = 0; x < s.dstW; ++x) {
      const ScaleTap& t = s.columns[static_cast<std::size_t>(x)];
      out[x] = t.weight == 0 ? in[t.i0] : Blend(in[t.i0], in[t.i0 + 1], t.weight);
    }
  }
  for (int y = 0; y < s.dstH; ++y) {
    const ScaleTap& t = s.rows[static_cast<std::size_t>(y)];
    const uint32_t* a = s.wideRows.data() + static_cast<std::size_t>(t.i0) * s.dstW;
    uint32_t* out = dst + static_cast<std::size_t>(y) * pitch;
    if (t.weight == 0) {
      std::memcpy(out, a, sizeof(uint32_t) * static_cast<std::size_t>(s.dstW));
    } else {
      // A nonzero weight implies that row i0 + 1 exists, since the taps clamp at the last sample.
      const uint32_t* b = a + s.dstW;
      for (int x = 0; x < s.dstW; ++x) out[x] = Blend(a[x], b[x], t.weight);
    }
  }
}

}  // namespace gq
