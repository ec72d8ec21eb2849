#include "report/record_sources.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <string_view>

#include "record/name_key.h"
#include "report/forgotten_children.h"
#include "report/record_json.h"

namespace gq {
namespace {

namespace fs = std::filesystem;

bool EndsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// Files beside a database that are part of it, not records of their own.
bool IsCompanionFile(const std::string& name) {
  return EndsWith(name, "-wal") || EndsWith(name, "-shm") || EndsWith(name, "-journal") ||
         name.empty() || name[0] == '.' || name == kClassFolderFile;
}

// A page's exported record is read whole; larger than this it is no such file (a school's year
// of a class is about 15 MB).
constexpr std::size_t kMaxRecordLinesBytes = std::size_t{256} << 20;

// At most limit bytes of a regular file, opened without blocking (a pipe or a device in its
// place is refused, not waited on); fails with why it cannot be read.
Result<std::string> ReadRegularFile(const std::string& path, std::size_t limit) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return Error{std::strerror(errno)};
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return Error{"not a regular file"};
  std::string text;
  char buffer[65536];
  while (text.size() < limit) {
    const ssize_t n = ::read(fd, buffer, std::min(sizeof buffer, limit - text.size()));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return Error{std::strerror(errno)};
    if (n == 0) break;
    text.append(buffer, static_cast<std::size_t>(n));
  }
  return text;
}

enum class RecordKind { Database, Lines, None };

// A database file starts so, and a page's exported record says so on its first line; a file that
// does neither (the report's own pages, a note, a trace) is no record at all, unless its name
// says it was meant to be one (the page names its exports so).
constexpr std::string_view kExportStem = "gorbel-qex-record-";
RecordKind KindOf(const fs::path& file) {
  static constexpr std::string_view kHeader("SQLite format 3\0", 16);
  const std::string ext = file.extension().string();
  const Result<std::string> read = ReadRegularFile(file.string(), 256);
  const std::string head = read ? *read : std::string();
  if (head.substr(0, kHeader.size()) == kHeader) return RecordKind::Database;
  if (LooksLikeRecordLines(head) || file.filename().string().starts_with(kExportStem)) {
    return RecordKind::Lines;
  }
  if (ext == ".sqlite" || ext == ".db" || ext == ".sqlite3") return RecordKind::Database;
  return RecordKind::None;
}

// A page's exported record, its games read whole; fails with why it cannot be.
Result<RecordLinesFile> ReadLinesFile(const std::string& path) {
  Result<std::string> text = ReadRegularFile(path, kMaxRecordLinesBytes + 1);
  if (!text) return Error{text.error()};
  if (text->size() > kMaxRecordLinesBytes) {
    return Error{"too large for a practice record (more than 256 MB)"};
  }
  Result<RecordLines> read = RecordLinesFromText(*text);
  if (!read) {
    if (LooksLikeRecordLines(text->substr(0, 256))) return Error{read.error()};
    return Error{"it is not a practice record (" + read.error() + ")"};
  }
  RecordLinesFile out{path, std::move(read->games)};
  for (StoredGame& g : out.games) {
    if (g.player.empty()) g.player = kUnnamedPlayer;
  }
  return out;
}

}  // namespace

std::size_t RecordCount(const RecordSources& sources) {
  return sources.stores.size() + sources.lines.size();
}

RecordSources OpenRecordSources(const std::vector<std::string>& paths) {
  RecordSources out;
  for (const std::string& path : paths) {
    std::error_code ec;
    if (fs::is_directory(path, ec)) {
      std::vector<fs::path> files;
      for (const fs::directory_entry& e : fs::directory_iterator(path, ec)) {
        std::error_code typeError;
        if (e.is_regular_file(typeError) && !IsCompanionFile(e.path().filename().string())) {
          files.push_back(e.path());
        }
      }
      if (ec) {
        out.opened = Error{"cannot read the folder " + path + ": " + ec.message()};
        return out;
      }
      std::sort(files.begin(), files.end());
      const std::size_t before = RecordCount(out);
      std::string others;
      int otherCount = 0;
      for (const fs::path& file : files) {
        const RecordKind kind = KindOf(file);
        if (kind == RecordKind::None) {
          others += (others.empty() ? "" : ", ") + file.filename().string();
          ++otherCount;
          continue;
        }
        if (kind == RecordKind::Lines) {
          if (Result<RecordLinesFile> read = ReadLinesFile(file.string())) {
            out.lines.push_back(std::move(*read));
          } else {
            out.skipped.push_back(file.string() + ": " + read.error());
          }
          continue;
        }
        if (Result<HistoryStore> store = HistoryStore::OpenToRead(file.string())) {
          out.stores.push_back(std::make_unique<HistoryStore>(std::move(*store)));
        } else {
          out.skipped.push_back(file.string() + ": " + store.error());
        }
      }
      if (otherCount > 0) {
        out.leftOut.push_back(std::to_string(otherCount) + (otherCount == 1 ? " file" : " files") +
                              " of " + path + " that " + (otherCount == 1 ? "is" : "are") +
                              " no database: " + others);
      }
      if (RecordCount(out) == before && out.skipped.empty()) {
        out.opened = Error{"there is no practice record in the folder " + path};
        return out;
      }
      continue;
    }
    if (!fs::exists(path, ec)) {
      out.opened = Error{"there is no practice record at " + path + " yet"};
      return out;
    }
    if (KindOf(path) == RecordKind::Lines) {
      Result<RecordLinesFile> read = ReadLinesFile(path);
      if (!read) {
        out.opened = Error{"cannot read the practice record " + path + ": " + read.error()};
        return out;
      }
      out.lines.push_back(std::move(*read));
      continue;
    }
    Result<HistoryStore> store = HistoryStore::OpenToRead(path);
    if (!store) {
      out.opened = Error{"cannot read the practice record " + path + ": " + store.error()};
      return out;
    }
    out.stores.push_back(std::make_unique<HistoryStore>(std::move(*store)));
  }
  if (RecordCount(out) == 0 && out.opened) {
    out.opened = Error{"none of the files is a practice record"};
  }
  return out;
}

Result<std::vector<RecordPlayer>> PlayersOf(const RecordSources& sources) {
  std::map<std::string, RecordPlayer> byName;
  for (const auto& store : sources.stores) {
    const Result<std::vector<PlayerSummary>> players = store->Players();
    if (!players) return Error{"cannot read " + store->path() + ": " + players.error()};
    for (const PlayerSummary& p : *players) {
      RecordPlayer& r = byName[NameKey(p.player)];
      if (r.name.empty()) r.name = p.player;
      if (std::find(r.spellings.begin(), r.spellings.end(), p.player) == r.spellings.end()) {
        r.spellings.push_back(p.player);
      }
      r.games += p.games;
    }
  }
  for (const RecordLinesFile& file : sources.lines) {
    for (const StoredGame& g : file.games) {
      RecordPlayer& r = byName[NameKey(g.player)];
      if (r.name.empty()) r.name = g.player;
      if (std::find(r.spellings.begin(), r.spellings.end(), g.player) == r.spellings.end()) {
        r.spellings.push_back(g.player);
      }
      ++r.games;
    }
  }
  std::vector<RecordPlayer> out;
  for (auto& [folded, p] : byName) out.push_back(std::move(p));
  return out;
}

Result<std::vector<StoredGame>> GamesOf(const RecordSources& sources, const RecordPlayer& player,
                                        const std::string& since, int* duplicates) {
  std::vector<StoredGame> games;
  std::set<std::string> seen;
  for (const auto& store : sources.stores) {
    for (const std::string& spelling : player.spellings) {
      Result<std::vector<StoredGame>> theirs = store->LoadGames(spelling, since);
      if (!theirs) return Error{"cannot read " + store->path() + ": " + theirs.error()};
      for (StoredGame& g : *theirs) {
        if (!seen.insert(g.uid).second) {
          if (duplicates != nullptr) ++*duplicates;
          continue;
        }
        g.player = player.name;
        games.push_back(std::move(g));
      }
    }
  }
  const std::string folded = NameKey(player.name);
  for (const RecordLinesFile& file : sources.lines) {
    for (const StoredGame& g : file.games) {
      // As the database does it: started_at compared as text with the date.
      if (NameKey(g.player) != folded || g.game.startedAt < since) continue;
      if (!seen.insert(g.uid).second) {
        if (duplicates != nullptr) ++*duplicates;
        continue;
      }
      StoredGame copy = g;
      copy.player = player.name;
      games.push_back(std::move(copy));
    }
  }
  std::stable_sort(games.begin(), games.end(), [](const StoredGame& a, const StoredGame& b) {
    return a.game.startedAt < b.game.startedAt;
  });
  return games;
}

}  // namespace gq
