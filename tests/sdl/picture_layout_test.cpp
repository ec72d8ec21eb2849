/*
 * Checks the arithmetic that fits a 320 by 200 picture into a window, sets the window's starting
 * size and spots renderers that run on the CPU. LayoutPicture turns a window size and a pixel
 * shape into a centred rectangle and whole-number prescale factors, which an optional texture
 * limit can lower. Everything is called with plain values, so no window is opened.
 */
#include "host/sdl/picture_layout.h"

#include <gtest/gtest.h>

namespace gq {
namespace {

TEST(PictureLayoutTest, PictureIsCentredAtItsShapeWithWholeMultiplePrescale) {
  struct Case {
    int w, h;
    bool square;
    PictureLayout expected;
  };
  // The prescale is the picture size over 320 by 200, rounded up: 960x720 gives 3 and 3.6, so 3
  // and 4. A 1x1 window still gets factors of 1, not 0.
  const Case cases[] = {
      {960, 720, false, {0, 0, 960, 720, 3, 4}},     // the default window, exactly 4:3
      {1280, 720, false, {160, 0, 960, 720, 3, 4}},  // wide: bars left and right
      {800, 800, false, {0, 100, 800, 600, 3, 3}},   // tall: bars top and bottom
      {960, 600, true, {0, 0, 960, 600, 3, 3}},      // square pixels, exact: plain nearest
      {960, 720, true, {0, 60, 960, 600, 3, 3}},     // square pixels in a 4:3 window
      {320, 240, false, {0, 0, 320, 240, 1, 2}},     // the smallest window
      {3840, 2160, false, {480, 0, 2880, 2160, 9, 11}}, {1, 1, false, {0, 0, 1, 1, 1, 1}},
  };
  for (const Case& c : cases) {
    const PictureLayout l = LayoutPicture(c.w, c.h, c.square);
    SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << (c.square ? " square" : ""));
    EXPECT_EQ(l.x, c.expected.x);
    EXPECT_EQ(l.y, c.expected.y);
    EXPECT_EQ(l.w, c.expected.w);
    EXPECT_EQ(l.h, c.expected.h);
    EXPECT_EQ(l.scaleX, c.expected.scaleX);
    EXPECT_EQ(l.scaleY, c.expected.scaleY);
  }
}

TEST(PictureLayoutTest, PrescaleStaysWithinTheTextureLimit) {
  // Without the limit the factors are 9 and 11. Since 7 * 320 = 2240 and 11 * 200 = 2200 both
  // exceed 2048, each axis is lowered on its own.
  const PictureLayout l = LayoutPicture(3840, 2160, false, 2048);
  EXPECT_EQ(l.scaleX, 6);   // 1920 wide
  EXPECT_EQ(l.scaleY, 10);  // 2000 high
  EXPECT_EQ(l.w, 2880);     // the picture itself keeps its size
}

TEST(PictureLayoutTest, WindowSizes) {
  EXPECT_EQ(DefaultWindowSize(0, false).w, 960);
  EXPECT_EQ(DefaultWindowSize(0, false).h, 720);
  EXPECT_EQ(DefaultWindowSize(2, false).h, 480);
  EXPECT_EQ(DefaultWindowSize(4, true).w, 1280);
  EXPECT_EQ(DefaultWindowSize(4, true).h, 800);
}

TEST(PictureLayoutTest, CpuRasterisersAreRecognised) {
  EXPECT_TRUE(IsSoftwareRasteriser("llvmpipe (LLVM 15.0.6, 256 bits)"));
  EXPECT_TRUE(IsSoftwareRasteriser("softpipe"));
  EXPECT_TRUE(IsSoftwareRasteriser("Software Rasterizer"));
  EXPECT_TRUE(IsSoftwareRasteriser("Mesa X11 swrast"));
  EXPECT_FALSE(IsSoftwareRasteriser("Mesa Intel(R) UHD Graphics 620 (KBL GT2)"));
  // This name contains LLVM too, so that word alone must not mark a renderer as software.
  EXPECT_FALSE(IsSoftwareRasteriser("AMD Radeon RX 6600 (radeonsi, navi23, LLVM 15.0.6)"));
  EXPECT_FALSE(IsSoftwareRasteriser("NVIDIA GeForce GTX 1060/PCIe/SSE2"));
}

}  // namespace
}  // namespace gq
