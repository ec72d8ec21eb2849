#include "files/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "files/stale_temporaries.h"

namespace gq {
namespace {

// Written out in pieces of this size: few system calls for a long trace, little held back.
constexpr std::size_t kBufferSize = 64 * 1024;

std::string Directory(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

bool UnderDevOrProc(const std::string& path) {
  return path.rfind("/dev/", 0) == 0 || path.rfind("/proc/", 0) == 0;
}

// The rule the kernel keeps for links when fs.protected_symlinks is set, kept here whether or
// not it is: a link in a sticky folder that every user may write (a class share, /tmp) is
// followed only when it belongs to this user or to the folder's owner, so that another user's
// link cannot send a write to a file of theirs choosing. Returns the first link of path
// (absolute or relative to the working folder) that must not be followed, or "" (last: it is
// the path's last part).
std::string LinkNotToFollow(const std::string& path, bool* last) {
  std::string prefix = path[0] == '/' ? "" : ".";
  std::size_t pos = 0;
  while (pos < path.size()) {
    std::size_t next = path.find('/', pos);
    if (next == std::string::npos) next = path.size();
    const std::string part = path.substr(pos, next - pos);
    pos = next + 1;
    if (part.empty() || part == ".") continue;
    const std::string folder = prefix.empty() ? "/" : prefix;
    prefix += "/" + part;
    struct stat link {};
    if (::lstat(prefix.c_str(), &link) != 0) return "";
    if (!S_ISLNK(link.st_mode)) continue;
    struct stat dir {};
    if (::stat(folder.c_str(), &dir) != 0) return "";
    const bool shared = (dir.st_mode & S_ISVTX) != 0 && (dir.st_mode & S_IWOTH) != 0;
    if (shared && link.st_uid != ::geteuid() && link.st_uid != dir.st_uid) {
      *last = path.find_first_not_of('/', pos) == std::string::npos;
      return prefix;
    }
    // The rest of the path is checked from where the link leads.
    char resolved[PATH_MAX];
    if (::realpath(prefix.c_str(), resolved) == nullptr) return "";
    prefix = resolved;
    if (prefix == "/") prefix.clear();
  }
  return "";
}

}  // namespace

AtomicFile::AtomicFile(std::string path) : path_(std::move(path)) {
  if (path_.empty()) {
    Fail("cannot write", ENOENT);
    return;
  }
  bool last = false;
  if (const std::string link = LinkNotToFollow(path_, &last); !link.empty()) {
    if (!last) {
      Fail("cannot write " + path_ + ": the link " + link +
           " in a folder every user may write belongs to another user; not followed");
      return;
    }
    OpenTemporary(path_);  // the link itself is replaced, where the folder lets us
    return;
  }
  struct stat st {};
  if (::stat(path_.c_str(), &st) != 0) {
    OpenTemporary(path_);  // a new file (or a path that fails: mkstemp says why)
    return;
  }
  if (S_ISDIR(st.st_mode)) {
    Fail("cannot write", EISDIR);
  } else if (!S_ISREG(st.st_mode) || UnderDevOrProc(path_)) {
    OpenDirect();
  } else {
    // A symbolic link stays a link: the file it leads to is the one replaced.
    char resolved[PATH_MAX];
    OpenTemporary(::realpath(path_.c_str(), resolved) != nullptr ? resolved : path_);
    if (fd_ >= 0) ::fchmod(fd_, st.st_mode & 07777);
  }
}

AtomicFile::~AtomicFile() {
  if (!committed_) Abandon();
}

void AtomicFile::OpenTemporary(const std::string& target) {
  renameTo_ = target;
  fd_ = CreateTemporaryBeside(target, &temporary_);
  if (fd_ < 0) {
    Fail("cannot write", errno);
    return;
  }
  // mkstemp makes the file private; a finished file gets the usual permissions.
  const mode_t mask = umask(0);
  umask(mask);
  ::fchmod(fd_, 0666 & ~mask);
}

void AtomicFile::OpenDirect() {
  direct_ = true;
  struct stat st {};
  const bool regular = ::stat(path_.c_str(), &st) == 0 && S_ISREG(st.st_mode);
  // Without blocking: a pipe nobody reads is an error now, not a wait for ever.
  fd_ = ::open(path_.c_str(),
               O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | (regular ? O_APPEND : 0));
  if (fd_ < 0) {
    if (errno == ENXIO) {
      Fail("cannot write " + path_ + ": no program is reading the pipe");
    } else {
      Fail("cannot write", errno);
    }
    return;
  }
  const int flags = ::fcntl(fd_, F_GETFL);
  if (flags != -1) ::fcntl(fd_, F_SETFL, flags & ~O_NONBLOCK);
}

void AtomicFile::Fail(const char* what, int error) {
  Fail(std::string(what) + " " + path_ + ": " + std::strerror(error));
}

void AtomicFile::Fail(const std::string& message) {
  if (!error_.empty()) return;
  error_ = message;
  pending_.clear();
  stream_.setstate(std::ios::badbit);
  if (say_) say_(error_);
}

Status AtomicFile::Write(std::string_view data) {
  if (!ok() || fd_ < 0) return status();
  pending_.append(data);
  if (pending_.size() >= kBufferSize) return Flush();
  return {};
}

Status AtomicFile::Flush() {
  if (!ok() || fd_ < 0) return status();
  WriteOut(pending_);
  pending_.clear();
  return status();
}

bool AtomicFile::WriteOut(std::string_view data) {
  while (!data.empty()) {
    const ssize_t n = ::write(fd_, data.data(), data.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      Fail("cannot write", errno);
      return false;
    }
    data.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

Status AtomicFile::Commit() {
  if (Status flushed = Flush(); !flushed) return flushed;
  if (!direct_ && ::fsync(fd_) != 0 && errno != EINVAL && errno != EROFS) {
    Fail("cannot write", errno);
    return status();
  }
  const int closed = ::close(fd_);
  fd_ = -1;
  if (closed != 0) {
    Fail("cannot write", errno);
    return status();
  }
  if (direct_) {
    committed_ = true;
    return {};
  }
  if (std::rename(temporary_.c_str(), renameTo_.c_str()) != 0) {
    Fail("cannot replace", errno);
    return status();
  }
  committed_ = true;
  // The rename itself must reach the disk too.
  const int dir = ::open(Directory(renameTo_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return {};
}

void AtomicFile::Abandon() {
  pending_.clear();
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
  if (!temporary_.empty() && !committed_) ::unlink(temporary_.c_str());
  temporary_.clear();
}

AtomicFile::Buffer::int_type AtomicFile::Buffer::overflow(int_type c) {
  if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
  const char ch = traits_type::to_char_type(c);
  return file_.Write(std::string_view(&ch, 1)).ok() ? c : traits_type::eof();
}

std::streamsize AtomicFile::Buffer::xsputn(const char* s, std::streamsize n) {
  return file_.Write(std::string_view(s, static_cast<std::size_t>(n))).ok() ? n : 0;
}

int AtomicFile::Buffer::sync() {
  return file_.Flush().ok() ? 0 : -1;
}

Status WriteFileAtomically(const std::string& path, std::string_view contents) {
  AtomicFile file(path);
  if (Status written = file.Write(contents); !written) return written;
  return file.Commit();
}

}  // namespace gq
