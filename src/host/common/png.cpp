#include "host/common/png.h"

#include <string>
#include <string_view>
#include <vector>

#include "files/atomic_file.h"
#include "host/common/png_encode.h"
#include "platform/palette.h"

namespace gq {
namespace {

bool Fail(std::string* error, const std::string& message) {
  if (error) *error = message;
  return false;
}

}  // namespace

bool WritePng(const std::string& path, const Screen& screen, std::string* error) {
  std::vector<uint32_t> pixels(kScreenWidth * kScreenHeight);
  ConvertToPixels(screen, pixels, PixelFormat::Rgba8888);
  const std::vector<uint8_t> png =
      EncodeRgbaPng(kScreenWidth, kScreenHeight, reinterpret_cast<const uint8_t*>(pixels.data()));
  if (png.empty()) return Fail(error, "cannot write " + path + ": out of memory");
  const std::string failure = WriteFileAtomically(
      path, std::string_view(reinterpret_cast<const char*>(png.data()), png.size()));
  return failure.empty() ? true : Fail(error, failure);
}

}  // namespace gq
