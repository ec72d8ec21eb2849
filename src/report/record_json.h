#pragma once
// The practice record as JSON, for the browser page, which keeps its games in IndexedDB and
// leaves the counting, the standings and the CSV files to this core: a game as the page stores
// it, the stored games read back (those of older pages included), and what the page's
// grown-ups' view draws. Pure: no files, no database.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "record/game_record.h"
#include "result/result.h"

namespace gq {

// A game as the page keeps it: {"startedUnix", "startedAt", "settings": {skill, range, minutes,
// joystick, tables, ops, and "adaptive": true for a game adaptive practice dealt, absent for
// the others}, "ending", "hits", "misses", "rounds", "playedMs", "asksCounted": true,
// "chanceRule": 2 (ChanceRule), "facts": {"multiply 7 8": {shown, hit, firedAtWrongly,
// reachedBuilding, asked, found, firstChance, foundElsewhere, foundMs: [...],
// takenFor: {"multiply 6 8": 2}}}}. The page adds "id", "player" and "uid" (the game's own id,
// kept by every copy: see StoredGame). With zerosLeftOut, a fact's counts that are 0 and its
// empty foundMs and takenFor are left out (a reader takes them as 0 and empty).
std::string GameJson(const GameRecord& game, bool zerosLeftOut = false);

// {"uid", "player", "device" (only when known: a game imported from another device's file keeps
// its device), then the members of GameJson, zeros left out}.
std::string StoredGameJson(const StoredGame& game);

// A stored game kept by a page before games had a uid is given "page-" and its page id as its
// uid (the page's record.js does the same), the same in every export of it.
inline constexpr std::string_view kPageUidPrefix = "page-";

// The page's stored games, a JSON array of GameJson objects with "player" (other members are
// ignored; "uid", or one made of "id"), oldest first. A game without "asksCounted" was kept by a
// page that counted only shown, hit, fired at wrongly and reached a building: it is read as
// recorded before asks were counted; one without "chanceRule" as judged by the earlier rule
// (ChanceRule::FirstFacing). A fact or game that does not fit is skipped; fails only
// when the text is not a JSON array of objects.
Result<std::vector<StoredGame>> GamesFromJson(std::string_view json);

// What the page hands adaptive practice of its record: {"player": NAME, "games": [...]} (the
// player's stored games, as GamesFromJson reads them), {"player": NAME, "off": true} when it
// records no games, or {"player": NAME, "error": WHY} when it cannot read its record. error is
// set too when the text is not such an object.
struct PageRecord {
  std::string player;
  bool off = false;
  std::vector<StoredGame> games;
  std::string error;
};
PageRecord PageRecordFromJson(std::string_view json);

// What the grown-ups' view shows of these games, as JSON:
//   "standings": [{label, mark, colour, ink}] from the weakest, as the legend lists them;
//   "rules": the rules of the standings in words;
//   "grids": [{name: "multiply"|"divide", rows: [{value, cells: [{first, second, answer,
//             standing, mark, number, words}]}]}] (number -1 for none, words "" for a fact
//             never met; mark ends in "*" for a fact judged from older games only);
//   "oldGamesOnly": whether any fact is judged from older games only;
//   "note": what a cell's mark and number mean, with the rules (as the report says it);
//   "noWeakest": what to say when no fact is weak;
//   "weakest": [{first, second, operation, answer, standing, words}];
//   "practiseNext": what to practise next, in lines as gorbel report prints it ("" for nothing);
//   "factsCsv", "gamesCsv": facts.csv and games.csv as gorbel report writes them.
// page: the page's own address, for the address of what to practise next.
std::string RecordViewJson(const std::vector<StoredGame>& games, const std::string& page = "");

// A practice record as a file of JSON lines (UTF-8, one JSON object a line, "\n" ends each):
// what the page exports and imports, and what gorbel report --history reads beside the desktop's
// databases.
//   line 1, what the file is: {"record": "gorbel-qex", "version": 1, "device": "...",
//           "exported": "YYYY-MM-DD HH:MM:SS" (local time), "games": N}
//   lines 2 to N + 1, one game each (StoredGameJson).
// A reader takes a file whose first line says "record": "gorbel-qex" with a version it knows,
// every game line whole, with its uid, and as many games as the first line says.
inline constexpr int kRecordLinesVersion = 1;
std::string RecordLinesText(const std::vector<StoredGame>& games, std::string_view device,
                            std::string_view exported);

struct RecordLines {
  int version = 0;
  std::string device;
  std::string exported;
  std::vector<StoredGame> games;  // in the file's order, numbered from 1
};
// The file's text read; fails ("line 7: ...", naming the first bad line) when it is not such a
// file or is damaged.
Result<RecordLines> RecordLinesFromText(std::string_view text);
// Whether a file beginning with head (its first bytes) is meant to be a file of record lines.
bool LooksLikeRecordLines(std::string_view head);

// "multiply 7 8", "divide 56 7": a fact as the stored games name it.
std::string FactKeyOf(const Fact& f);

}  // namespace gq
