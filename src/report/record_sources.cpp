#include "report/record_sources.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include "record/name_key.h"

namespace gq {
namespace {

namespace fs = std::filesystem;

bool EndsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// Files beside a database that are part of it, not records of their own.
bool IsCompanionFile(const std::string& name) {
  return EndsWith(name, "-wal") || EndsWith(name, "-shm") || EndsWith(name, "-journal") ||
         name.empty() || name[0] == '.';
}

// A database file starts so; a file that does not (the report's own pages, a note) is no record
// at all, unless its name says it was meant to be one.
bool LooksLikeARecord(const fs::path& file) {
  static constexpr char kHeader[] = "SQLite format 3";
  const std::string ext = file.extension().string();
  if (ext == ".sqlite" || ext == ".db" || ext == ".sqlite3") return true;
  std::ifstream in(file, std::ios::binary);
  char head[sizeof kHeader] = {};
  in.read(head, sizeof head);
  return in.gcount() == sizeof head && std::equal(head, head + sizeof head, kHeader);
}

}  // namespace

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
      const std::size_t before = out.stores.size();
      std::string others;
      int otherCount = 0;
      for (const fs::path& file : files) {
        if (!LooksLikeARecord(file)) {
          others += (others.empty() ? "" : ", ") + file.filename().string();
          ++otherCount;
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
      if (out.stores.size() == before && out.skipped.empty()) {
        out.opened = Error{"there is no practice record in the folder " + path};
        return out;
      }
      continue;
    }
    if (!fs::exists(path, ec)) {
      out.opened = Error{"there is no practice record at " + path + " yet"};
      return out;
    }
    Result<HistoryStore> store = HistoryStore::OpenToRead(path);
    if (!store) {
      out.opened = Error{"cannot read the practice record " + path + ": " + store.error()};
      return out;
    }
    out.stores.push_back(std::make_unique<HistoryStore>(std::move(*store)));
  }
  if (out.stores.empty() && out.opened) {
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
  std::stable_sort(games.begin(), games.end(), [](const StoredGame& a, const StoredGame& b) {
    return a.game.startedAt < b.game.startedAt;
  });
  return games;
}

}  // namespace gq
