#pragma once
// Where the 320x200 picture goes in the window, and how it is scaled there: nearest-neighbour
// to whole multiples first, then one linear pass to the final size (sharp, but no uneven
// pixel widths).
#include <string_view>

namespace gq {

struct PictureLayout {
  int x = 0, y = 0, w = 0, h = 0;  // destination in drawable pixels, centred, letterboxed
  int scaleX = 1, scaleY = 1;      // whole-multiple prescale: 320*scaleX x 200*scaleY
};

// squareAspect: square pixels (320x200 shape); otherwise the 4:3 shape of a PC monitor, each
// pixel 1.2 times as tall as wide. maxTexture limits the prescaled size (0: no limit).
PictureLayout LayoutPicture(int drawableW, int drawableH, bool squareAspect, int maxTexture = 0);

// The size of a window `scale` picture widths wide (0: the default size).
struct WindowSize {
  int w = 0, h = 0;
};
WindowSize DefaultWindowSize(int scale, bool squareAspect);

// Whether an OpenGL renderer string names a CPU rasteriser (llvmpipe, softpipe, swrast), on
// which SDL's own software renderer costs far less.
bool IsSoftwareRasteriser(std::string_view glRenderer);

}  // namespace gq
