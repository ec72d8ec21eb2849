#include <cstdio>
#include <memory>

#include "host/common/png.h"
#include "resources/resource_files.h"

namespace gq {

bool WriteScreenDump(const std::string& path, const Screen& screen, std::string* error) {
  struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
  };
  std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "wb"));
  const unsigned char header[kScreenImageHeaderSize] = {
      kScreenImageMarker, 0x00, 0xB8, 0, 0, 0x00, 0x40};
  const bool ok =
      file && std::fwrite(header, 1, sizeof header, file.get()) == sizeof header &&
      std::fwrite(screen.bytes.data(), 1, screen.bytes.size(), file.get()) == screen.bytes.size() &&
      std::fflush(file.get()) == 0;
  if (!ok && error) *error = "cannot write " + path;
  return ok;
}

}  // namespace gq
