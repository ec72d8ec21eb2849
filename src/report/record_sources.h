#pragma once
// The records a report is made from: files, and every record in a folder, each opened only to
// read; their players joined by name and their games counted once however often copied.
#include <memory>
#include <string>
#include <vector>

#include "record/game_record.h"
#include "record/store_sqlite.h"
#include "result/result.h"

namespace gq {

// The page may leave the player's name empty; its view, and the report, call that player so.
inline constexpr char kUnnamedPlayer[] = "no name";

// A record exported by the page (a file of JSON lines, report/record_json.h), read whole.
struct RecordLinesFile {
  std::string path;
  std::vector<StoredGame> games;  // a game without a player's name is kUnnamedPlayer's
  std::string device;             // the device that wrote it, as its first line says ("" none)
};

struct RecordSources {
  std::vector<std::unique_ptr<HistoryStore>> stores;  // the databases read, in the order given
  // Per database, the device its games were played on: this computer for a database named on
  // its own; "" for one found in a folder (a copy from a computer it does not name).
  std::vector<std::string> storeDevices;
  std::vector<RecordLinesFile> lines;                 // the page's records read, in that order
  std::vector<std::string> skipped;  // records of a folder that cannot be read: "FILE: why"
  // Per folder, the files in it that are no database at all, and the entries that are no file
  // (pipes, devices, links to nothing, folders named as records).
  std::vector<std::string> leftOut;
  Status opened;                     // fails with why there is nothing to report from
};
// Each path is a record (a database, or a page's exported .jsonl) or a folder of records (the
// files directly in it; write-ahead logs and hidden files left out, and files that are no record,
// such as the report's own, only listed). A file named on its own that cannot be read is an
// error; one in a folder is skipped. thisDevice names this computer (storeDevices).
RecordSources OpenRecordSources(const std::vector<std::string>& paths,
                                const std::string& thisDevice = "");

// A player of the records: the games of one key (names/player_key.h).
struct RecordPlayer {
  std::string name;                    // as first written (in the first record, oldest game)
  std::string key;
  std::vector<std::string> spellings;  // every way the records write it
  int games = 0;                       // summed over the records (copies counted each time)
};
// How many records were read.
std::size_t RecordCount(const RecordSources& sources);
// Every player of the records, joined by key, ordered by key.
Result<std::vector<RecordPlayer>> PlayersOf(const RecordSources& sources);
// The player's games started on or after since (a local date, "" for all) in every record,
// oldest first, each game once and with the device of the record it was first read from;
// duplicates counts those found again (in another record, or the same one) with the same
// contents. Two games with the same id whose contents differ are both kept, and differing says
// so, naming both files.
Result<std::vector<StoredGame>> GamesOf(const RecordSources& sources, const RecordPlayer& player,
                                        const std::string& since, int* duplicates,
                                        std::vector<std::string>* differing = nullptr);

}  // namespace gq
