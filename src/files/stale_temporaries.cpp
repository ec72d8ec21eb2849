#include "files/stale_temporaries.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string_view>

namespace gq {
namespace {

constexpr std::string_view kMark = ".tmp-";
constexpr std::size_t kRandomLength = 6;  // mkstemp's XXXXXX
// Longer than any write of the program lasts without writing: a temporary file untouched this
// long is left over even when a process of its number runs (the number taken again since).
constexpr std::time_t kStaleAfter = 24 * 60 * 60;
// A file just written is left alone even when its process seems gone here: a folder shared over
// the network can hold the temporary file of a program running on another machine.
constexpr std::time_t kFreshFor = 60;
// A file name may be at most this long (NAME_MAX): a long NAME is cut in its temporary's name.
constexpr std::size_t kNameMax = 255;

std::string Folder(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

bool AllDigits(std::string_view s) {
  if (s.empty() || s.size() > 10) return false;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

bool AllLettersOrDigits(std::string_view s) {
  for (char c : s) {
    const bool ok = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    if (!ok) return false;
  }
  return true;
}

// The process id in a name of ours, ".NAME.tmp-PID-RANDOM"; 0 when the name is not one.
pid_t OwnerOf(std::string_view name) {
  if (name.size() < 2 || name[0] != '.' || name.size() < kRandomLength + 1) return 0;
  const std::string_view random = name.substr(name.size() - kRandomLength);
  name.remove_suffix(kRandomLength);
  if (!AllLettersOrDigits(random) || name.back() != '-') return 0;
  name.remove_suffix(1);
  const std::size_t mark = name.rfind(kMark);
  if (mark == std::string_view::npos || mark < 2) return 0;  // a NAME of one character at least
  const std::string_view pid = name.substr(mark + kMark.size());
  if (!AllDigits(pid)) return 0;
  const long number = std::strtol(std::string(pid).c_str(), nullptr, 10);
  return number > 0 && number <= 0x7fffffff ? static_cast<pid_t>(number) : 0;
}

bool Running(pid_t pid) {
  return ::kill(pid, 0) == 0 || errno != ESRCH;
}

}  // namespace

int RemoveStaleTemporaries(const std::string& folder, std::time_t now) {
  const int dirFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd < 0) return 0;
  DIR* dir = ::fdopendir(dirFd);
  if (dir == nullptr) {
    ::close(dirFd);
    return 0;
  }
  int removed = 0;
  while (const dirent* e = ::readdir(dir)) {
    const pid_t owner = OwnerOf(e->d_name);
    if (owner == 0 || owner == ::getpid()) continue;  // not ours, or a write of this program
    struct stat st {};
    // Only a regular file of this user, never what a link leads to.
    if (::fstatat(dirFd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode) ||
        st.st_uid != ::geteuid()) {
      continue;
    }
    const std::time_t age = now - st.st_mtime;
    if (age > kStaleAfter || (age > kFreshFor && !Running(owner))) {
      if (::unlinkat(dirFd, e->d_name, 0) == 0) ++removed;
    }
  }
  ::closedir(dir);
  return removed;
}

int CreateTemporaryBeside(const std::string& target, std::string* name) {
  const std::string folder = Folder(target);
  RemoveStaleTemporaries(folder, std::time(nullptr));
  const std::size_t slash = target.rfind('/');
  std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
  const std::string tail = std::string(kMark) + std::to_string(::getpid()) + "-XXXXXX";
  if (1 + base.size() + tail.size() > kNameMax) base.resize(kNameMax - 1 - tail.size());
  std::string pattern =
      (slash == std::string::npos ? "" : target.substr(0, slash + 1)) + "." + base + tail;
  const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
  if (fd >= 0) *name = pattern;
  return fd;
}

}  // namespace gq
