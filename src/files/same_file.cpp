/*
 * Compares what two paths lead to, by device and inode when both exist and by resolved name when
 * neither does.
 */
#include "files/same_file.h"

#include <sys/stat.h>

#include <filesystem>

namespace gq {

bool WouldOverwrite(const std::string& a, const std::string& b) {
  struct stat sa {};
  struct stat sb {};
  const bool hasA = ::stat(a.c_str(), &sa) == 0, hasB = ::stat(b.c_str(), &sb) == 0;
  if (hasA && hasB) return S_ISREG(sa.st_mode) && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
  if (hasA != hasB) return false;
  std::error_code ea, eb;
  const std::filesystem::path ca = std::filesystem::weakly_canonical(a, ea);
  const std::filesystem::path cb = std::filesystem::weakly_canonical(b, eb);
  // A path that cannot be resolved counts as no clash.
  return !ea && !eb && ca == cb;
}

}  // namespace gq
