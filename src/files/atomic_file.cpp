#include "files/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace gq {
namespace {

std::string Directory(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

}  // namespace

AtomicFile::AtomicFile(std::string path) : path_(std::move(path)) {
  std::string pattern = path_ + ".XXXXXX";
  fd_ = mkstemp(pattern.data());
  if (fd_ < 0) {
    Fail("cannot write", errno);
    return;
  }
  temporary_ = pattern;
  // mkstemp makes the file private; a finished file gets the usual permissions.
  const mode_t mask = umask(0);
  umask(mask);
  fchmod(fd_, 0666 & ~mask);
}

AtomicFile::~AtomicFile() {
  if (!committed_) Abandon();
}

void AtomicFile::Fail(const char* what, int error) {
  if (!error_.empty()) return;
  error_ = std::string(what) + " " + path_ + ": " + std::strerror(error);
  stream_.setstate(std::ios::badbit);
}

bool AtomicFile::Write(std::string_view data) {
  if (!ok() || fd_ < 0) return false;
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

bool AtomicFile::Commit() {
  if (!ok() || fd_ < 0) return false;
  if (::fsync(fd_) != 0 && errno != EINVAL && errno != EROFS) {
    Fail("cannot write", errno);
    return false;
  }
  const int closed = ::close(fd_);
  fd_ = -1;
  if (closed != 0) {
    Fail("cannot write", errno);
    return false;
  }
  if (std::rename(temporary_.c_str(), path_.c_str()) != 0) {
    Fail("cannot replace", errno);
    return false;
  }
  committed_ = true;
  // The rename itself must reach the disk too.
  const int dir = ::open(Directory(path_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return true;
}

void AtomicFile::Abandon() {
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
  return file_.Write(std::string_view(&ch, 1)) ? c : traits_type::eof();
}

std::streamsize AtomicFile::Buffer::xsputn(const char* s, std::streamsize n) {
  return file_.Write(std::string_view(s, static_cast<std::size_t>(n))) ? n : 0;
}

std::string WriteFileAtomically(const std::string& path, std::string_view contents) {
  AtomicFile file(path);
  file.Write(contents);
  file.Commit();
  return file.error();
}

}  // namespace gq
