/*
 * Joins a fixed header and the screen's raw bytes in memory and writes the result as one whole,
 * passing back the status of that write.
 */
#include "files/atomic_file.h"
#include "host/common/png.h"
#include "resources/resource_files.h"

namespace gq {

Status WriteScreenDump(const std::string& path, const Screen& screen) {
  const unsigned char header[kScreenImageHeaderSize] = {
      kScreenImageMarker, 0x00, 0xB8, 0, 0, 0x00, 0x40};
  std::string bytes(reinterpret_cast<const char*>(header), sizeof header);
  bytes.append(reinterpret_cast<const char*>(screen.bytes.data()), screen.bytes.size());
  return WriteFileAtomically(path, bytes);
}

}  // namespace gq
