#include "settings/settings_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <thread>

#include "files/atomic_file.h"
#include "settings/setting_table.h"
#include "settings/setting_text.h"

namespace gq {

namespace {
// Made once from the table of settings (settings/setting_table.h).
const std::string kSettingsFileHeadText = SettingsFileHeadText();
}  // namespace

const char* const kSettingsFileHead = kSettingsFileHeadText.c_str();

namespace {

// Larger than any settings file a person writes; refused rather than read into memory.
constexpr std::uintmax_t kMaxSettingsFileBytes = 64 * 1024;
// A refusal with a line's text quoted in it is cut after this many bytes: room for the longest
// refusal of the program's own (the list of every setting) with a short value quoted whole.
constexpr std::size_t kMaxQuotedBytes = 250;
// Saves take turns under a lock held for a moment; waiting longer than this while no other save
// lands in the folder means it will not come (other saves landing restart the wait).
constexpr std::chrono::milliseconds kSaveLockWait{3000};
// A temporary file of a save older than this, found while holding the lock, was left by a
// program killed in the middle of a save.
constexpr std::chrono::minutes kStaleTemporary{2};

// One line split into its setting and its comment. A line without "=" has no name.
struct Line {
  std::string_view name, value, comment;
  bool blank = false;
  bool hasEquals = false;
};

Line SplitLine(std::string_view text) {
  Line l;
  const std::size_t hash = text.find('#');
  if (hash != std::string_view::npos) {
    l.comment = text.substr(hash);
    text = text.substr(0, hash);
  }
  text = TrimBlanks(text);
  l.blank = text.empty();
  const std::size_t eq = text.find('=');
  if (eq == std::string_view::npos) {
    l.name = text;
    return l;
  }
  l.hasEquals = true;
  l.name = TrimBlanks(text.substr(0, eq));
  l.value = TrimBlanks(text.substr(eq + 1));
  return l;
}

// Calls f(line text, line number) for each line; a carriage return before the line end and a
// UTF-8 byte order mark at the start are not part of the text.
template <typename F>
void ForEachLine(std::string_view text, F f) {
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  int number = 0;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    f(line, ++number);
    pos = end + 1;
  }
}

}  // namespace

namespace {

// The text as a message may show it: control characters, escape sequences, direction overrides
// and line separators become '?', and a long text is cut (at a character's start).
std::string Printable(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (out.size() >= kMaxQuotedBytes) {
      while (!out.empty() && (static_cast<unsigned char>(out.back()) & 0xC0) == 0x80) {
        out.pop_back();
      }
      if (!out.empty() && static_cast<unsigned char>(out.back()) >= 0xC0) out.pop_back();
      return out + "...";
    }
    const unsigned char c = static_cast<unsigned char>(text[i]);
    const std::string_view rest = text.substr(i);
    const bool c1 = c == 0xC2 && rest.size() > 1 && static_cast<unsigned char>(rest[1]) < 0xA0;
    const bool format = rest.size() > 2 && c == 0xE2 &&
                        ((rest[1] == '\x80' && static_cast<unsigned char>(rest[2]) >= 0xA8 &&
                          static_cast<unsigned char>(rest[2]) <= 0xAE) ||
                         (rest[1] == '\x81' && static_cast<unsigned char>(rest[2]) >= 0xA6 &&
                          static_cast<unsigned char>(rest[2]) <= 0xA9));
    if (c < 0x20 || c == 0x7F) {
      out += '?';
    } else if (c1) {
      out += '?';
      i += 1;
    } else if (format) {
      out += '?';
      i += 2;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

}  // namespace

SettingsLayer ParseSettingsText(std::string_view text, std::string_view name,
                                std::vector<std::string>& refusals) {
  SettingsLayer layer;
  ForEachLine(text, [&](std::string_view lineText, int number) {
    const Line l = SplitLine(lineText);
    if (l.blank) return;
    std::string refusal;
    if (!l.hasEquals) {
      refusal = std::string("'").append(l.name).append("' is not a setting; write name = value");
    } else {
      refusal = SetSetting(layer, LowerCase(l.name), l.value, l.name);
    }
    if (!refusal.empty()) {
      refusals.push_back(std::string(name) + ":" + std::to_string(number) + ": " +
                         Printable(refusal) + " (line left out)");
    }
  });
  return layer;
}

namespace {

struct SettingsText {
  std::string text;
  bool exists = false;
};

// The file's text; fails when it exists but cannot be read whole. A missing file is the empty
// text. Only a regular file is read, opened without blocking: a pipe or a device in its place
// is refused, not waited on.
Result<SettingsText> ReadText(const std::string& path) {
  SettingsText read;
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT) return read;
    return Error{errno == ELOOP ? path + ": a link that leads round in a loop, not a settings file"
                                : path + ": cannot read the settings: " + std::strerror(errno)};
  }
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    return Error{path + ": cannot read the settings: " + std::strerror(errno)};
  }
  if (S_ISDIR(st.st_mode)) return Error{path + ": a folder, not a settings file"};
  if (!S_ISREG(st.st_mode)) {
    return Error{path + ": not a regular file (a pipe or a device), not a settings file; not read"};
  }
  read.exists = true;
  char buffer[4096];
  while (true) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return Error{path + ": cannot read the settings: " + std::strerror(errno)};
    if (n == 0) break;
    read.text.append(buffer, static_cast<std::size_t>(n));
    if (read.text.size() > kMaxSettingsFileBytes) {
      return Error{path + ": too large for a settings file (more than 64 KiB); not read"};
    }
  }
  return read;
}

// When the folder last changed (a save landing in it renames a file into it).
struct timespec FolderChanged(int fd) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return {};
  return st.st_mtim;
}

// A flock() on the settings file's folder, so that programs saving into it take turns, each
// reading the file afresh under it. Released at the end of its scope. Where the file system
// has no such locks, saves go on without.
class FolderLock {
 public:
  FolderLock() = default;
  Status Take(const std::string& folder) {
    fd_ = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd_ < 0) return {};
    auto deadline = std::chrono::steady_clock::now() + kSaveLockWait;
    struct timespec landed = FolderChanged(fd_);
    while (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
      if (errno == EINTR) continue;
      if (errno != EWOULDBLOCK) return {};  // no locks here
      // Many programs saving at once on a busy machine may each wait long, but never for nothing.
      const struct timespec now = FolderChanged(fd_);
      if (now.tv_sec != landed.tv_sec || now.tv_nsec != landed.tv_nsec) {
        landed = now;
        deadline = std::chrono::steady_clock::now() + kSaveLockWait;
      }
      if (std::chrono::steady_clock::now() >= deadline) {
        return Error{folder + ": another program keeps the settings folder locked"};
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return {};
  }
  ~FolderLock() {
    if (fd_ >= 0) ::close(fd_);
  }
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

 private:
  int fd_ = -1;
};

// Removes the temporary files that saves of file killed midway left in its folder under the
// names of earlier versions ("<file>.XXXXXX"; today's are cleared by stale_temporaries.h).
// Called under the lock, so none of them belongs to a save going on.
void RemoveStaleTemporaries(const std::filesystem::path& file) {
  std::error_code ec;
  const std::filesystem::path target = std::filesystem::canonical(file, ec);
  if (ec) return;
  const std::string prefix = target.filename().string() + ".";
  const auto now = std::filesystem::file_time_type::clock::now();
  for (const auto& e : std::filesystem::directory_iterator(target.parent_path(), ec)) {
    const std::string name = e.path().filename().string();
    if (name.size() != prefix.size() + 6 || name.compare(0, prefix.size(), prefix) != 0) continue;
    bool random = true;
    for (std::size_t i = prefix.size(); i < name.size(); ++i) {
      random = random && std::isalnum(static_cast<unsigned char>(name[i]));
    }
    struct stat st {};
    if (!random || ::lstat(e.path().c_str(), &st) != 0 || !S_ISREG(st.st_mode) ||
        st.st_uid != ::geteuid()) {
      continue;
    }
    std::error_code age;
    const auto written = std::filesystem::last_write_time(e.path(), age);
    if (!age && now - written > kStaleTemporary) std::filesystem::remove(e.path(), age);
  }
}

}  // namespace

SettingsLayer ReadSettingsFile(const std::string& path, std::vector<std::string>& refusals,
                               bool* unreadable) {
  const Result<SettingsText> read = ReadText(path);
  if (!read) {
    if (unreadable != nullptr) *unreadable = true;
    refusals.push_back(read.error());
    return {};
  }
  return ParseSettingsText(read->text, path, refusals);
}

std::string WithSetting(std::string_view text, std::string_view name, std::string_view value) {
  std::string_view source = text.empty() ? std::string_view(kSettingsFileHead) : text;
  // The file's byte order mark and line ends stay as they were (the first line's end for all).
  const bool bom = source.substr(0, 3) == "\xEF\xBB\xBF";
  if (bom) source.remove_prefix(3);
  const std::size_t firstEnd = source.find('\n');
  const char* eol =
      firstEnd != std::string_view::npos && firstEnd > 0 && source[firstEnd - 1] == '\r' ? "\r\n"
                                                                                         : "\n";
  std::vector<std::string_view> lines;
  ForEachLine(source, [&](std::string_view line, int) { lines.push_back(line); });
  std::string setting = std::string(name) + " = " + std::string(value);

  std::size_t last = lines.size();
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const Line l = SplitLine(lines[i]);
    if (l.hasEquals && LowerCase(l.name) == name) last = i;
  }
  std::string out = bom ? "\xEF\xBB\xBF" : "";
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i == last) {
      out += setting;
      const std::string_view comment = SplitLine(lines[i]).comment;
      if (!comment.empty()) {
        out += "  ";
        out += comment;
      }
    } else {
      out += lines[i];
    }
    out += eol;
  }
  if (last == lines.size()) out += setting + eol;
  return out;
}

Status SaveSetting(const std::string& path, std::string_view name, std::string_view value) {
  const std::filesystem::path folder = std::filesystem::path(path).parent_path();
  std::error_code ec;
  if (!folder.empty()) std::filesystem::create_directories(folder, ec);
  if (ec) return Error{folder.string() + ": cannot make the folder: " + ec.message()};
  FolderLock lock;
  if (Status locked = lock.Take(folder.string()); !locked) return locked;
  // Read under the lock: another program's save a moment ago is kept.
  const Result<SettingsText> read = ReadText(path);
  if (!read) return read.status();
  const std::string& text = read->text;
  if (read->exists) RemoveStaleTemporaries(path);
  // A file of which no line is a setting is not written into (a file given by mistake).
  std::vector<std::string> refusals;
  int settings = 0;
  ForEachLine(text, [&](std::string_view line, int) {
    const Line l = SplitLine(line);
    SettingsLayer scratch;
    if (!l.blank && l.hasEquals &&
        SetSetting(scratch, LowerCase(l.name), l.value, l.name).empty()) {
      ++settings;
    }
  });
  ParseSettingsText(text, path, refusals);
  if (settings == 0 && !refusals.empty()) {
    return Error{path +
                 ": no line of it is a setting, so it does not look like a settings file; "
                 "not written"};
  }
  return WriteFileAtomically(path, WithSetting(text, name, value));
}

}  // namespace gq
