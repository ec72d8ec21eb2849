/*
 * Encodes the screen fully in memory before any file is touched, so a failed encoding leaves an
 * existing file at path as it was.
 */
#include "host/common/png.h"

#include <string>
#include <string_view>
#include <vector>

#include "files/atomic_file.h"
#include "host/common/png_encode.h"
#include "platform/palette.h"

namespace gq {

Status WritePng(const std::string& path, const Screen& screen) {
  std::vector<uint32_t> pixels(kScreenWidth * kScreenHeight);
  ConvertToPixels(screen, pixels, PixelFormat::Rgba8888);
  const std::vector<uint8_t> png =
      EncodeRgbaPng(kScreenWidth, kScreenHeight, reinterpret_cast<const uint8_t*>(pixels.data()));
  // An empty result is the encoder's only sign of failure.
  if (png.empty()) return Error{"cannot write " + path + ": out of memory"};
  return WriteFileAtomically(
      path, std::string_view(reinterpret_cast<const char*>(png.data()), png.size()));
}

}  // namespace gq
