#include "resources/resource_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "platform/errors.h"

namespace gq {
namespace {

[[noreturn]] void RaiseOpenError(int error, std::string_view where) {
  const bool missing = error == ENOENT || error == ENOTDIR || error == ENAMETOOLONG;
  if (missing) RaiseError(kFileNotFound, where);
  RaiseError(kDiskMediaError, where, std::strerror(error));
}

// Says in plain words which game file failed, in which folder (the current one, where the game
// reads its files) and why.
void ExplainFileError(RunTimeError& e, const std::string& fileName, bool sprites) {
  std::error_code ec;
  const std::string folder = std::filesystem::current_path(ec).string();
  const std::string file = "The game file " + fileName + " in the folder " + folder;
  const std::string_view m = e.what();
  const std::string why = e.detail().empty() ? "" : " (" + e.detail() + ")";
  if (m == kFileNotFound) {
    e.SetPlain("The game file " + fileName + " is not in the folder " + folder + ".");
  } else if (m == kDiskMediaError) {
    e.SetPlain(file + " cannot be read" + why + ".");
  } else if (m == kInputPastEnd) {
    e.SetPlain(file + " is cut short.");
  } else if (m == kBadFileMode && !sprites) {
    e.SetPlain(file + " is not a picture of this game.");
  } else {
    e.SetPlain(file + " is damaged" + why + ".");
  }
}

const char* KindOfFile(mode_t mode) {
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISFIFO(mode)) return "a pipe";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  return "a socket";
}

// Opened without blocking (a pipe would wait for a writer for ever) and taken only when it is a
// regular file: a device such as /dev/zero would never end.
std::FILE* OpenForReading(const std::string& fileName, std::string_view where) {
  const int fd = ::open(fileName.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) RaiseOpenError(errno, where);
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    ::close(fd);
    RaiseError(kDiskMediaError, where);
  }
  if (!S_ISREG(st.st_mode)) {
    ::close(fd);
    RaiseError(kDiskMediaError, where,
               fileName + " is " + KindOfFile(st.st_mode) + ", not a regular file");
  }
  std::FILE* f = ::fdopen(fd, "rb");
  if (f == nullptr) {
    ::close(fd);
    RaiseError(kDiskMediaError, where);
  }
  return f;
}

// Next byte of a file, or -1 at its end; a read failure (such as reading a directory) is a
// disk error.
int FileByte(std::FILE* f, std::string_view where) {
  const int c = std::getc(f);
  if (c == EOF) {
    if (std::ferror(f)) RaiseError(kDiskMediaError, where, std::strerror(errno));
    return -1;
  }
  return c;
}

struct FileSource {
  std::FILE* f;
  int Get() { return FileByte(f, "LoadScreenImage"); }
};

struct MemorySource {
  std::string_view bytes;
  std::size_t pos = 0;
  int Get() { return pos < bytes.size() ? static_cast<uint8_t>(bytes[pos++]) : -1; }
};

template <typename Source>
void LoadScreenImageFrom(Screen& s, Source& in) {
  constexpr std::string_view kWhere = "LoadScreenImage";
  const int marker = in.Get();
  if (marker == -1) RaiseError(kInputPastEnd, kWhere);
  if (marker != kScreenImageMarker) RaiseError(kBadFileMode, kWhere);
  int header[kScreenImageHeaderSize - 1];
  for (int& b : header) {
    b = in.Get();
    if (b == -1) RaiseError(kInputPastEnd, kWhere);
  }
  // Bytes 0..3 are the stored segment and offset: the picture always goes to byte 0.
  // A length of 0 copies nothing, and a length past the frame buffer is cut to it.
  int length = header[4] | (header[5] << 8);
  if (length > kFrameBufferSize) length = kFrameBufferSize;

  int copied = 0;
  try {
    for (; copied < length; ++copied) {
      const int b = in.Get();
      if (b == -1) RaiseError(kInputPastEnd, kWhere);
      s.bytes[copied] = static_cast<uint8_t>(b);
    }
  } catch (...) {
    // The bytes copied so far stay on the screen.
    if (copied > 0) MarkChanged(s);
    throw;
  }
  MarkChanged(s);
}

constexpr int kCtrlZ = 26;
constexpr int kEnd = -1;
constexpr int kNothingPeeked = -2;
// Longer than any way of writing a number of -32768..32767 (leading zeros and all).
constexpr int kLongestField = 64;

bool IsBlank(int c) {
  return c == ' ' || c == '\t';
}

}  // namespace

void LoadScreenImage(Screen& s, const std::string& fileName) {
  try {
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(OpenForReading(fileName, "LoadScreenImage"),
                                                      &std::fclose);
    FileSource in{f.get()};
    LoadScreenImageFrom(s, in);
  } catch (RunTimeError& e) {
    ExplainFileError(e, fileName, false);
    throw;
  }
}

void LoadScreenImageBytes(Screen& s, std::string_view bytes) {
  MemorySource in{bytes};
  LoadScreenImageFrom(s, in);
}

void SpriteDataReader::FileCloser::operator()(std::FILE* f) const {
  if (f != nullptr) std::fclose(f);
}

SpriteDataReader SpriteDataReader::Open(const std::string& fileName) {
  SpriteDataReader r;
  try {
    r.file_.reset(OpenForReading(fileName, "SpriteDataReader::Open"));
  } catch (RunTimeError& e) {
    ExplainFileError(e, fileName, true);
    throw;
  }
  r.name_ = fileName;
  return r;
}

SpriteDataReader SpriteDataReader::FromBytes(std::string bytes) {
  SpriteDataReader r;
  r.bytes_ = std::move(bytes);
  return r;
}

SpriteDataReader::SpriteDataReader(SpriteDataReader&&) noexcept = default;
SpriteDataReader& SpriteDataReader::operator=(SpriteDataReader&&) noexcept = default;
SpriteDataReader::~SpriteDataReader() = default;

// The end of the data, once seen, is kept in peeked_: nothing is read after it.
int SpriteDataReader::Peek() {
  if (peeked_ != kNothingPeeked) return peeked_;
  int c;
  if (file_) {
    c = FileByte(file_.get(), "SpriteDataReader::ReadInteger");
  } else {
    c = pos_ < bytes_.size() ? static_cast<uint8_t>(bytes_[pos_++]) : kEnd;
  }
  // Ctrl-Z is the DOS end-of-file mark.
  peeked_ = c == kCtrlZ ? kEnd : c;
  return peeked_;
}

int SpriteDataReader::Get() {
  const int c = Peek();
  if (c == kEnd) return c;
  peeked_ = kNothingPeeked;
  // A CR, an LF, or a CR with its LF each end a line.
  if (c == '\r' || (c == '\n' && last_ != '\r')) ++line_;
  last_ = c;
  return c;
}

std::string SpriteDataReader::At(std::string_view what) const {
  return name_ + " line " + std::to_string(line_) + ": " + std::string(what);
}

int16_t SpriteDataReader::ReadInteger() {
  constexpr std::string_view kWhere = "SpriteDataReader::ReadInteger";
  // Blanks and line ends before a number, blank lines too, are no field.
  while (IsBlank(Peek()) || Peek() == '\r' || Peek() == '\n') Get();
  if (Peek() == kEnd) RaiseError(kInputPastEnd, kWhere);
  if (Peek() == ',') RaiseError(kBadFileMode, kWhere, At("an empty field before a comma"));

  // The field runs to the next blank, comma, line end or the end of the data.
  bool negative = false;
  bool wellFormed = true;
  int length = 0;
  int digits = 0;
  int magnitude = 0;  // held at 32769 once past the range, so long fields cannot overflow
  for (int c = Peek(); c != kEnd && !IsBlank(c) && c != ',' && c != '\r' && c != '\n'; c = Peek()) {
    if (length == kLongestField) {
      if (wellFormed && digits > 0) RaiseError(kOverflow, kWhere, At("a number far too long"));
      RaiseError(kBadFileMode, kWhere, At("a field far longer than a number"));
    }
    Get();
    if (length++ == 0 && (c == '+' || c == '-')) {
      negative = c == '-';
    } else if (c >= '0' && c <= '9') {
      ++digits;
      magnitude = std::min(magnitude * 10 + (c - '0'), 32769);
    } else {
      wellFormed = false;
    }
  }

  // The separator: blanks, then at most one comma (a line end is taken before the next field).
  while (IsBlank(Peek())) Get();
  if (Peek() == ',') Get();

  if (!wellFormed || digits == 0) RaiseError(kBadFileMode, kWhere, At("not a decimal integer"));
  const int value = negative ? -magnitude : magnitude;
  if (value < -32768 || value > 32767) RaiseError(kOverflow, kWhere);
  return static_cast<int16_t>(value);
}

void SpriteDataReader::ReadBlock(SpriteBlock& block) {
  try {
    for (int16_t& w : block.words) w = ReadInteger();
  } catch (RunTimeError& e) {
    if (file_) ExplainFileError(e, name_, true);
    throw;
  }
}

void SpriteDataReader::Close() {
  file_.reset();
  bytes_.clear();
  pos_ = 0;
  peeked_ = kEnd;
}

}  // namespace gq
