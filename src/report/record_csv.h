#pragma once
// The practice record's CSV files as text: facts.csv (one row per player and fact, summed over
// the games) and games.csv (one row per game). Pure: the desktop's report and the browser's
// page write the same bytes for the same games.
#include <string>
#include <string_view>
#include <vector>

#include "record/game_record.h"

namespace gq {

// fact,operation,first,second,shown,hit,fired_at_wrongly,reached_building,player,asked,found,
// first_chance,median_ms,standing,confused_with
std::string FactsCsv(const std::vector<StoredGame>& games);
// started_at,player,skill,range,minutes,joystick,tables,ops,ending,rounds,hits,misses,
// played_seconds,adaptive (y or n),device ("" where the record does not tell)
std::string GamesCsv(const std::vector<StoredGame>& games);
// A CSV field: quoted when it holds a comma, quote or line end; text a spreadsheet would take
// for a formula is kept as text.
std::string CsvField(std::string_view text);

}  // namespace gq
