#pragma once
// The report's files, as text: report.html (one self-contained, printable page), facts.csv and
// games.csv.
#include <string>
#include <vector>

#include "record/store_sqlite.h"

namespace gq {

struct ReportInput {
  std::string player;
  std::string since;              // "" when the report covers every game
  std::string source;             // the database it was made from
  std::string madeAt;             // local time "YYYY-MM-DD HH:MM"
  std::vector<StoredGame> games;  // oldest first
};

std::string ReportHtml(const ReportInput& in);
// fact,operation,first,second,shown,hit,fired_at_wrongly,reached_building
std::string FactsCsv(const std::vector<StoredGame>& games);
// One row per game.
std::string GamesCsv(const std::vector<StoredGame>& games);

}  // namespace gq
