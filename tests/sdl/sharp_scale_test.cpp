#include "host/sdl/sharp_scale.h"

#include <gtest/gtest.h>

#include <vector>

namespace gq {
namespace {

constexpr int kW = 320, kH = 200;

uint32_t Channel(uint32_t p, int shift) {
  return (p >> shift) & 0xFF;
}

std::vector<uint32_t> Scale(const std::vector<uint32_t>& src, int w, int h, int sx, int sy) {
  SharpScaler s;
  PrepareScaler(s, kW, kH, w, h, sx, sy);
  std::vector<uint32_t> out(static_cast<std::size_t>(w) * h);
  SharpScale(s, src, out.data(), w);
  return out;
}

// Every pixel its own colour, so that any mixing shows.
std::vector<uint32_t> Distinct() {
  std::vector<uint32_t> src(kW * kH);
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW; ++x) {
      src[y * kW + x] = 0xFF000000u | static_cast<uint32_t>(x % 256) << 16 |
                        static_cast<uint32_t>(y) << 8 | static_cast<uint32_t>((x * 7 + y) % 256);
    }
  }
  return src;
}

TEST(SharpScaleTest, WholeMultiplesAreExactlyNearestNeighbour) {
  const std::vector<uint32_t> src = Distinct();
  const std::vector<uint32_t> out = Scale(src, 960, 600, 3, 3);
  for (int y = 0; y < 600; ++y) {
    for (int x = 0; x < 960; ++x) {
      ASSERT_EQ(out[y * 960 + x], src[(y / 3) * kW + x / 3]) << x << "," << y;
    }
  }
}

// At 4:3 each picture row covers 3.6 window rows: rows inside one picture row are exact, and a
// window row that straddles two picture rows mixes those two only, none from further away.
TEST(SharpScaleTest, FractionalScaleBlendsOnlyAcrossPixelEdges) {
  std::vector<uint32_t> src(kW * kH);
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW; ++x) src[y * kW + x] = (y % 2) ? 0xFFFFFFFFu : 0xFF000000u;
  }
  const std::vector<uint32_t> out = Scale(src, 960, 720, 3, 4);
  int blended = 0;
  for (int y = 0; y < 720; ++y) {
    const uint32_t p = out[y * 960];
    const double centre = (y + 0.5) * kH / 720.0;  // in picture rows
    const int row = static_cast<int>(centre);
    const uint32_t own = src[row * kW];
    if (p != own) {
      ++blended;
      // Only next to an edge of the picture row, and grey, not some other colour.
      const double fromEdge = std::min(centre - row, row + 1 - centre);
      EXPECT_LT(fromEdge, 0.5 * kH / 720.0 + 1e-9) << y;
      EXPECT_EQ(Channel(p, 16), Channel(p, 8)) << y;
      EXPECT_EQ(Channel(p, 24), 0xFFu) << y;
    }
    for (int x = 1; x < 960; ++x) ASSERT_EQ(out[y * 960 + x], p) << x << "," << y;
  }
  EXPECT_GT(blended, 100);
  EXPECT_LT(blended, 250);  // about one window row in 3.6
}

TEST(SharpScaleTest, UniformPictureStaysUniform) {
  const std::vector<uint32_t> src(kW * kH, 0xFFAA5500u);
  for (auto [w, h, sx, sy] : {std::tuple{1000, 750, 4, 4}, std::tuple{641, 481, 3, 3}}) {
    for (uint32_t p : Scale(src, w, h, sx, sy)) ASSERT_EQ(p, 0xFFAA5500u);
  }
}

TEST(SharpScaleTest, TapsStayInsideThePicture) {
  for (int out : {320, 333, 640, 720, 960, 1000, 2160}) {
    for (int scale : {1, 2, 3, 4, 7}) {
      for (const ScaleTap& t : SharpScaleTaps(kH, scale, out)) {
        ASSERT_GE(t.i0, 0);
        ASSERT_LT(t.i0 + (t.weight > 0 ? 1 : 0), kH) << out << " " << scale;
        ASSERT_GE(t.weight, 0);
        ASSERT_LT(t.weight, 256);
      }
    }
  }
}

}  // namespace
}  // namespace gq
