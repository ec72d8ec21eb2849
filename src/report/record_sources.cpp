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

#include "names/player_key.h"
#include "report/forgotten_children.h"
#include "report/record_json.h"

namespace gq {
namespace {

namespace fs = std::filesystem;

// The length is compared first, because the subtraction would wrap around for a text shorter than
// the ending.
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
  // O_NONBLOCK matters at the opening itself: opening a pipe for reading would otherwise wait
  // until something writes to it.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return Error{std::strerror(errno)};
  // Closes the descriptor on every way out below, the error returns included.
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  struct stat st {};
  // Asks about the open descriptor and not the path, so the answer is about the very file that is
  // read.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return Error{"not a regular file"};
  std::string text;
  char buffer[65536];
  // One read may bring less than asked for, so the loop goes on until the end of the file or the
  // limit. A file longer than limit is cut without an error, and the caller has to allow for that.
  while (text.size() < limit) {
    const ssize_t n = ::read(fd, buffer, std::min(sizeof buffer, limit - text.size()));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return Error{std::strerror(errno)};
    if (n == 0) break;
    text.append(buffer, static_cast<std::size_t>(n));
  }
  return text;
}

// Lines is a page's exported record, and None a file that is left out of the report.
enum class RecordKind { Database, Lines, None };

// A database file starts so, and a page's exported record says so on its first line; a file that
// does neither (the report's own pages, a note, a trace) is no record at all, unless its name
// says it was meant to be one (the page names its exports so).
constexpr std::string_view kExportStem = "gorbel-qex-record-";
RecordKind KindOf(const fs::path& file) {
  // The length is given because the header ends in a zero byte, at which a plain literal would
  // stop one short.
  static constexpr std::string_view kHeader("SQLite format 3\0", 16);
  const std::string ext = file.extension().string();
  // 256 bytes are enough for both beginnings. If the file cannot be read, head stays empty and the
  // name alone decides, so a damaged export or database is still opened later and its error
  // reported.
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
  RecordLinesFile out{path, std::move(read->games), read->device};
  for (StoredGame& g : out.games) {
    if (g.player.empty()) g.player = kUnnamedPlayer;
    if (g.device.empty()) g.device = out.device;  // a game imported there keeps its own
  }
  return out;
}

}  // namespace

// Files skipped or left out do not count.
std::size_t RecordCount(const RecordSources& sources) {
  return sources.stores.size() + sources.lines.size();
}

namespace {

// Why an entry of a folder is not read as a record, when it is none of the files looked at;
// "" for a file to look at (or one passed over without a word: a database's log, a hidden file).
std::string NotAFile(const fs::directory_entry& e) {
  std::error_code ec;
  const fs::file_status link = e.symlink_status(ec);
  const fs::file_status target = e.status(ec);
  if (fs::is_symlink(link) && !fs::exists(target)) return "a link to nothing";
  if (fs::is_directory(target)) {
    const std::string ext = e.path().extension().string();
    return ext == ".sqlite" || ext == ".db" || ext == ".sqlite3" || ext == ".jsonl" ? "a folder"
                                                                                    : "";
  }
  if (fs::is_fifo(target)) return "a pipe";
  if (fs::is_socket(target)) return "a socket";
  if (fs::is_block_file(target) || fs::is_character_file(target)) return "a device";
  if (!fs::is_regular_file(target)) return "not a file";
  return "";
}

// Every game of the record read once, so that damage deep inside it is found now (and the
// record skipped) rather than halfway through the report.
Status ReadThrough(HistoryStore& store) {
  const Result<std::vector<PlayerSummary>> players = store.Players();
  if (!players) return Error{players.error()};
  for (const PlayerSummary& p : *players) {
    if (Result<std::vector<StoredGame>> games = store.LoadGames(p.player, ""); !games) {
      return Error{games.error()};
    }
  }
  return {};
}

}  // namespace

RecordSources OpenRecordSources(const std::vector<std::string>& paths,
                                const std::string& thisDevice) {
  RecordSources out;
  for (const std::string& path : paths) {
    std::error_code ec;
    if (fs::is_directory(path, ec)) {
      std::vector<fs::path> files;
      std::vector<std::string> notFiles;
      for (const fs::directory_entry& e : fs::directory_iterator(path, ec)) {
        if (IsCompanionFile(e.path().filename().string())) continue;
        if (const std::string what = NotAFile(e); !what.empty()) {
          notFiles.push_back(e.path().filename().string() + " (" + what + ")");
        } else if (std::error_code typeError; e.is_regular_file(typeError)) {
          files.push_back(e.path());
        }
      }
      std::sort(notFiles.begin(), notFiles.end());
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
        Result<HistoryStore> store = HistoryStore::OpenToRead(file.string());
        Status read = store ? ReadThrough(*store) : Status(Error{store.error()});
        if (read) {
          out.stores.push_back(std::make_unique<HistoryStore>(std::move(*store)));
          out.storeDevices.emplace_back();
        } else {
          out.skipped.push_back(file.string() + ": " + read.error());
        }
      }
      if (otherCount > 0) {
        out.leftOut.push_back(std::to_string(otherCount) + (otherCount == 1 ? " file" : " files") +
                              " of " + path + " that " + (otherCount == 1 ? "is" : "are") +
                              " no database: " + others);
      }
      if (!notFiles.empty()) {
        std::string listed;
        for (const std::string& n : notFiles) listed += (listed.empty() ? "" : ", ") + n;
        const std::size_t n = notFiles.size();
        out.leftOut.push_back(std::to_string(n) + (n == 1 ? " entry" : " entries") + " of " + path +
                              " that " + (n == 1 ? "is" : "are") + " no file to read: " + listed);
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
    if (!fs::is_regular_file(path, ec)) {
      out.opened = Error{"cannot read the practice record " + path + ": it is not a regular file"};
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
    const Status read = store ? ReadThrough(*store) : Status(Error{store.error()});
    if (!read) {
      out.opened = Error{"cannot read the practice record " + path + ": " + read.error()};
      return out;
    }
    out.stores.push_back(std::make_unique<HistoryStore>(std::move(*store)));
    out.storeDevices.push_back(thisDevice);
  }
  if (RecordCount(out) == 0 && out.opened) {
    out.opened = Error{"none of the files is a practice record"};
  }
  return out;
}

Result<std::vector<RecordPlayer>> PlayersOf(const RecordSources& sources) {
  std::map<std::string, RecordPlayer> byKey;
  auto add = [&](const std::string& name, int games) {
    const std::string key = PlayerKey(name);
    RecordPlayer& r = byKey[key];
    if (r.name.empty()) {
      r.name = name;
      r.key = key;
    }
    if (std::find(r.spellings.begin(), r.spellings.end(), name) == r.spellings.end()) {
      r.spellings.push_back(name);
    }
    r.games += games;
  };
  for (const auto& store : sources.stores) {
    const Result<std::vector<PlayerSummary>> players = store->Players();
    if (!players) return Error{"cannot read " + store->path() + ": " + players.error()};
    for (const PlayerSummary& p : *players) {
      for (const PlayerSummary::Spelling& s : p.spellings) add(s.name, s.games);
    }
  }
  for (const RecordLinesFile& file : sources.lines) {
    for (const StoredGame& g : file.games) add(g.player, 1);
  }
  std::vector<RecordPlayer> out;
  for (auto& [key, p] : byKey) out.push_back(std::move(p));
  return out;
}

namespace {

bool SameGame(const GameRecord& a, const GameRecord& b) {
  const GameSettingsRecord& x = a.settings;
  const GameSettingsRecord& y = b.settings;
  return a.startedUnix == b.startedUnix && a.startedAt == b.startedAt && a.ending == b.ending &&
         a.hits == b.hits && a.misses == b.misses && a.rounds == b.rounds &&
         a.playedMs == b.playedMs && a.asksCounted == b.asksCounted &&
         a.chanceRule == b.chanceRule && a.facts == b.facts &&
         x.skill == y.skill && x.range == y.range && x.minutes == y.minutes &&
         x.joystick == y.joystick && x.tables == y.tables && x.ops == y.ops;
}

}  // namespace

Result<std::vector<StoredGame>> GamesOf(const RecordSources& sources, const RecordPlayer& player,
                                        const std::string& since, int* duplicates,
                                        std::vector<std::string>* differing) {
  std::vector<StoredGame> games;
  // Each game's id: every version of it read (the file it was first read from, and where it is
  // in games).
  std::map<std::string, std::vector<std::pair<std::string, std::size_t>>> seen;
  // A game counted once when every copy agrees; two games that share an id but not their
  // contents are both counted, and said.
  auto take = [&](StoredGame g, const std::string& from) {
    auto& versions = seen[g.uid];
    for (const auto& [file, at] : versions) {
      if (SameGame(games[at].game, g.game)) {
        if (duplicates != nullptr) ++*duplicates;
        // A copy kept before games said whether they were adaptive, or read from a record that
        // does not name its device, tells less than another copy: the game keeps what is known.
        games[at].game.settings.adaptive |= g.game.settings.adaptive;
        if (games[at].device.empty()) games[at].device = g.device;
        return;
      }
    }
    if (!versions.empty() && differing != nullptr) {
      differing->push_back("the game " + g.uid + " of " + player.name + " is not the same in " +
                           versions.front().first + " and " + from + "; both are counted");
    }
    versions.emplace_back(from, games.size());
    g.player = player.name;
    games.push_back(std::move(g));
  };
  for (std::size_t i = 0; i < sources.stores.size(); ++i) {
    HistoryStore& store = *sources.stores[i];
    Result<std::vector<StoredGame>> theirs = store.LoadGames(player.name, since);
    if (!theirs) return Error{"cannot read " + store.path() + ": " + theirs.error()};
    for (StoredGame& g : *theirs) {
      if (i < sources.storeDevices.size()) g.device = sources.storeDevices[i];
      take(std::move(g), store.path());
    }
  }
  for (const RecordLinesFile& file : sources.lines) {
    for (const StoredGame& g : file.games) {
      // As the database does it: started_at compared as text with the date.
      if (PlayerKey(g.player) != player.key || g.game.startedAt < since) continue;
      take(g, file.path);
    }
  }
  std::stable_sort(games.begin(), games.end(), [](const StoredGame& a, const StoredGame& b) {
    return a.game.startedAt < b.game.startedAt;
  });
  return games;
}

}  // namespace gq
