// SPDX-License-Identifier: GPL-2.0-or-later
#include "class_folder.h"

#include <unistd.h>

#include <cctype>
#include <filesystem>

#include "files/atomic_file.h"
#include "names/player_key.h"
#include "record/game_recorder.h"
#include "record/store_sqlite.h"
#include "report/forgotten_children.h"
#include "report/record_json.h"
#include "report/record_sources.h"

namespace gq {

std::string ThisDeviceName() {
  // The buffer starts as zeros and its last byte is never offered to gethostname, so a name cut to
  // fit still ends in a null.
  char name[256] = {};
  if (gethostname(name, sizeof name - 1) != 0 || name[0] == '\0') return "computer";
  return name;
}

std::string DeviceFileIn(const std::string& folder, const std::string& device) {
  std::string stem;
  // The unsigned type matters: isalnum is undefined for negative values, which a plain char can
  // give for bytes above 127. Replacing every other byte, slashes and dots included, keeps the
  // name a single path component: "Room 2.b" becomes "Room_2_b".
  for (unsigned char c : device) {
    stem += std::isalnum(c) || c == '-' || c == '_' ? static_cast<char>(c) : '_';
  }
  return (std::filesystem::path(folder) / ("gorbel-qex-record-" + stem + ".jsonl")).string();
}

Status WriteDeviceFile(HistoryStore& store, const std::string& folder, const std::string& device) {
  Result<std::vector<PlayerSummary>> players = store.Players();
  if (!players) return Error{players.error()};
  // Every player's games are gathered before anything is written, so a failed load returns with
  // the device's file untouched. Each call writes the file whole, not just the games added since
  // the last one.
  std::vector<StoredGame> games;
  for (const PlayerSummary& p : *players) {
    Result<std::vector<StoredGame>> theirs = store.LoadGames(p.player, "");
    if (!theirs) return Error{theirs.error()};
    games.insert(games.end(), theirs->begin(), theirs->end());
  }
  return WriteFileAtomically(DeviceFileIn(folder, device),
                             RecordLinesText(games, device, WallTimeNow().localText));
}

Result<std::vector<GameRecord>> GamesWithFolder(const std::string& historyPath,
                                                const std::string& folder,
                                                const std::string& player) {
  std::error_code ec;
  // With the error code passed in, a path that cannot be examined gives false instead of throwing,
  // and ends in the same error as a missing folder.
  if (!std::filesystem::is_directory(folder, ec)) {
    return Error{"cannot read the class record folder " + folder + ": it is not a folder"};
  }
  // The list is needed before the folder's games are read; if it cannot be had, the call fails
  // rather than return games that it might exclude.
  const Result<std::vector<std::string>> forgotten = ForgottenChildren(folder);
  if (!forgotten) return Error{forgotten.error()};
  std::vector<std::string> paths;
  // A history file that does not exist yet is left out, not an error. It is read even for a
  // forgotten child, as only the folder's copies are held back.
  if (std::filesystem::exists(historyPath, ec)) paths.push_back(historyPath);
  // A child the folder forgets: old copies of their games there are not read.
  if (!IsForgotten(*forgotten, player)) paths.push_back(folder);
  if (paths.empty()) return std::vector<GameRecord>{};
  const RecordSources sources = OpenRecordSources(paths);
  if (!sources.opened && RecordCount(sources) == 0) return std::vector<GameRecord>{};
  Result<std::vector<RecordPlayer>> players = PlayersOf(sources);
  if (!players) return Error{players.error()};
  std::vector<GameRecord> games;
  // More than one entry may match the player, and the games of each are appended in turn, so the
  // result is not sorted by date across entries.
  for (const RecordPlayer& p : *players) {
    if (!SamePlayer(p.name, player)) continue;
    int duplicates = 0;
    Result<std::vector<StoredGame>> theirs = GamesOf(sources, p, "", &duplicates);
    if (!theirs) return Error{theirs.error()};
    for (StoredGame& g : *theirs) games.push_back(std::move(g.game));
  }
  return games;
}

}  // namespace gq
