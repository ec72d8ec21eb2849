// The distribution tools' PNG writer for the node build of the icon tool (no libpng there).
#include <stdexcept>
#include <string_view>

#include "files/atomic_file.h"
#include "host/common/png_encode.h"
#include "png_io.h"

namespace gq::dist {

void WritePng(const std::string& path, const RgbaImage& image) {
  const std::vector<uint8_t> png = EncodeRgbaPng(image.width, image.height, image.bytes.data());
  const Status written = WriteFileAtomically(
      path, std::string_view(reinterpret_cast<const char*>(png.data()), png.size()));
  if (!written) throw std::runtime_error(written.error());
}

}  // namespace gq::dist
