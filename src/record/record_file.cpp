#include "record/record_file.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <map>
#include <mutex>
#include <thread>
#include <utility>

namespace gq {
namespace {

// How often a lock held by another program is tried again.
constexpr std::chrono::milliseconds kLockPoll{10};

// The program's shared holds: one descriptor a file, with the number of holds using it.
struct SharedHold {
  int fd = -1;
  int users = 0;
};
std::mutex gHoldsMutex;
std::map<std::pair<dev_t, ino_t>, SharedHold>& Holds() {
  static std::map<std::pair<dev_t, ino_t>, SharedHold> holds;
  return holds;
}

// Renames from to to, failing with EEXIST when to exists, even if another program makes it at
// the same moment. Where the file system cannot rename that way, a hard link (which never
// replaces) and an unlink do the same; where it has no hard links either, the name is checked
// first, which the lock held by the caller keeps safe from other copies of this program.
int RenameWithoutReplacing(const char* from, const char* to) {
  if (::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) return -1;
  if (::link(from, to) == 0) return ::unlink(from);
  if (errno == EEXIST) return -1;
  struct stat st {};
  if (::lstat(to, &st) == 0) {
    errno = EEXIST;
    return -1;
  }
  return std::rename(from, to);
}

bool Locked(const std::string& path, off_t start, off_t length) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return false;
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  lock.l_start = start;
  lock.l_len = length;
  const bool locked = ::fcntl(fd, F_GETLK, &lock) == 0 && lock.l_type != F_UNLCK;
  ::close(fd);
  return locked;
}

}  // namespace

FileIdentity IdentityAt(const std::string& path) {
  FileIdentity id;
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return id;
  id.exists = true;
  id.regular = S_ISREG(st.st_mode);
  id.device = st.st_dev;
  id.inode = st.st_ino;
  id.size = st.st_size;
  return id;
}

RecordHold::~RecordHold() {
  Release();
}

void RecordHold::Release() {
  if (fd_ >= 0 && shared_) {
    const std::lock_guard<std::mutex> lock(gHoldsMutex);
    auto it = Holds().find({identity_.device, identity_.inode});
    if (it != Holds().end() && it->second.fd == fd_) {
      if (--it->second.users > 0) {
        fd_ = -1;
        shared_ = false;
        return;
      }
      Holds().erase(it);
    }
  }
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  shared_ = false;
}

Status RecordHold::Take(const std::string& path, bool exclusive, std::chrono::milliseconds wait) {
  Release();
  if (!exclusive) {
    const FileIdentity at = IdentityAt(path);
    const std::lock_guard<std::mutex> lock(gHoldsMutex);
    auto it = Holds().find({at.device, at.inode});
    if (at.exists && it != Holds().end()) {
      ++it->second.users;
      fd_ = it->second.fd;
      shared_ = true;
      identity_ = at;
      return {};
    }
  }
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  struct stat st {};
  if (fd < 0 || ::fstat(fd, &st) != 0) {
    const Error cannot{std::string("cannot open it: ") + std::strerror(errno)};
    if (fd >= 0) ::close(fd);
    return cannot;
  }
  const auto deadline = std::chrono::steady_clock::now() + wait;
  while (::flock(fd, (exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB) != 0) {
    if ((errno != EWOULDBLOCK && errno != EINTR) || std::chrono::steady_clock::now() >= deadline) {
      const Error cannot{errno == EWOULDBLOCK
                             ? "another program keeps it locked"
                             : std::string("cannot lock it: ") + std::strerror(errno)};
      ::close(fd);
      return cannot;
    }
    std::this_thread::sleep_for(kLockPoll);
  }
  fd_ = fd;
  identity_ = {true, S_ISREG(st.st_mode), st.st_dev, st.st_ino, st.st_size};
  if (!exclusive) {
    const std::lock_guard<std::mutex> lock(gHoldsMutex);
    if (Holds().emplace(std::make_pair(st.st_dev, st.st_ino), SharedHold{fd, 1}).second) {
      shared_ = true;
    }
  }
  return {};
}

bool RecordHold::StillAt(const std::string& path) const {
  return fd_ >= 0 && IdentityAt(path).SameFile(identity_);
}

bool DatabaseInUse(const std::string& path) {
  // The whole database file (SQLite locks bytes past the first gigabyte), and the "-shm"'s
  // bytes that open connections lock.
  return Locked(path, 0, 0) || Locked(path + "-shm", 0, 0);
}

bool StartsAsDatabase(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return false;
  char header[16] = {};
  const ssize_t n = ::pread(fd, header, sizeof header, 0);
  ::close(fd);
  return n == static_cast<ssize_t>(sizeof header) &&
         std::memcmp(header, "SQLite format 3", 16) == 0;
}

bool FolderWritable(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? "."
                             : slash == 0               ? "/"
                                                        : path.substr(0, slash);
  struct statvfs disk {};
  if (::statvfs(folder.c_str(), &disk) == 0 && (disk.f_flag & ST_RDONLY) != 0) return false;
  return ::access(folder.c_str(), W_OK) == 0;
}

bool LooksLikeDatabaseOf(const std::string& path, int applicationId) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return false;
  unsigned char header[72] = {};
  const ssize_t n = ::pread(fd, header, sizeof header, 0);
  ::close(fd);
  if (n != static_cast<ssize_t>(sizeof header)) return false;
  if (std::memcmp(header, "SQLite format 3", 16) != 0) return false;
  const uint32_t id = (uint32_t{header[68]} << 24) | (uint32_t{header[69]} << 16) |
                      (uint32_t{header[70]} << 8) | uint32_t{header[71]};
  if (id == static_cast<uint32_t>(applicationId)) return true;
  return id == 0 && IdentityAt(path + "-wal").size > 0;
}

Result<std::string> MoveAsideUnderNewName(const std::string& path) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  for (int n = 0; n < 1000; ++n) {
    std::string aside = path + ".unreadable-" + stamp;
    if (n > 0) aside += "-" + std::to_string(n);
    if (RenameWithoutReplacing(path.c_str(), aside.c_str()) != 0) {
      if (errno == EEXIST) continue;
      return Error{std::string("cannot move it aside: ") + std::strerror(errno)};
    }
    // Its log and journal go with it (a name free beside the new one); nobody has it open, so
    // its shared-memory index is stale and would mislead the next record at the path.
    for (const char* part : {"-wal", "-journal"}) {
      RenameWithoutReplacing((path + part).c_str(), (aside + part).c_str());
    }
    ::unlink((path + "-shm").c_str());
    return aside;
  }
  return Error{"cannot move it aside: no free name"};
}

}  // namespace gq
