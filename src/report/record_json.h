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
// joystick, tables, ops}, "ending", "hits", "misses", "rounds", "playedMs", "asksCounted": true,
// "facts": {"multiply 7 8": {shown, hit, firedAtWrongly, reachedBuilding, asked, found,
// firstChance, foundElsewhere, foundMs: [...], takenFor: {"multiply 6 8": 2}}}}. The page adds
// "id" and "player".
std::string GameJson(const GameRecord& game);

// The page's stored games, a JSON array of GameJson objects with "player" (other members are
// ignored), oldest first. A game without "asksCounted" was kept by a page that counted only
// shown, hit, fired at wrongly and reached a building: it is read as recorded before asks were
// counted. A fact or game that does not fit is skipped; fails only when the text is not a JSON
// array of objects.
Result<std::vector<StoredGame>> GamesFromJson(std::string_view json);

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
std::string RecordViewJson(const std::vector<StoredGame>& games);

// "multiply 7 8", "divide 56 7": a fact as the stored games name it.
std::string FactKeyOf(const Fact& f);

}  // namespace gq
