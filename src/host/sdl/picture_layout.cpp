/*
 * Works out, in whole numbers, the centred rectangle of the picture's shape that fits the
 * drawable, and the prescale for it. The same shape rule gives the default window size, and a name
 * search tells CPU rasterisers apart.
 */
#include "host/sdl/picture_layout.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "platform/screen.h"

namespace gq {
namespace {

int CeilDiv(int a, int b) {
  return (a + b - 1) / b;
}

}  // namespace

PictureLayout LayoutPicture(int drawableW, int drawableH, bool squareAspect, int maxTexture) {
  // The picture's shape as width:height.
  const int shapeW = kScreenWidth;
  const int shapeH = squareAspect ? kScreenHeight : kScreenWidth * 3 / 4;
  PictureLayout l;
  drawableW = std::max(drawableW, 1);
  drawableH = std::max(drawableH, 1);
  // Cross-multiplied to compare the shapes without division. For 1920x1080 at 4:3, 460800 >
  // 345600, so the height fills: h = 1080, w = 1440, x = 240.
  if (static_cast<long>(drawableW) * shapeH > static_cast<long>(drawableH) * shapeW) {
    l.h = drawableH;
    l.w = std::max(1,
                   static_cast<int>((static_cast<long>(drawableH) * shapeW + shapeH / 2) / shapeH));
  } else {
    l.w = drawableW;
    l.h = std::max(1,
                   static_cast<int>((static_cast<long>(drawableW) * shapeH + shapeW / 2) / shapeW));
  }
  l.x = (drawableW - l.w) / 2;
  l.y = (drawableH - l.h) / 2;
  // Rounded up, so that unless maxTexture lowers it the linear pass never enlarges: 1440 / 320
  // gives 5, 1080 / 200 gives 6.
  l.scaleX = std::max(1, CeilDiv(l.w, kScreenWidth));
  l.scaleY = std::max(1, CeilDiv(l.h, kScreenHeight));
  if (maxTexture > 0) {
    l.scaleX = std::max(1, std::min(l.scaleX, maxTexture / kScreenWidth));
    l.scaleY = std::max(1, std::min(l.scaleY, maxTexture / kScreenHeight));
  }
  return l;
}

WindowSize DefaultWindowSize(int scale, bool squareAspect) {
  if (scale <= 0) scale = 3;
  return {kScreenWidth * scale, (squareAspect ? kScreenHeight : kScreenWidth * 3 / 4) * scale};
}

bool IsSoftwareRasteriser(std::string_view glRenderer) {
  std::string lower;
  // tolower is undefined for negative values, which a plain char may hold.
  for (char c : glRenderer) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (std::string_view name : {"llvmpipe", "softpipe", "swrast", "software rasterizer"}) {
    if (lower.find(name) != std::string::npos) return true;
  }
  return false;
}

}  // namespace gq
