/*
 * Builds both CSV texts in memory as one growing string each, a header line first and then the
 * rows. FactsCsv groups the games by player before SummariseFacts sums each group, while GamesCsv
 * walks the list as it stands. Names, settings text and other free text pass through CsvField;
 * numbers go in directly.
 */
#include "report/record_csv.h"

#include <cstdio>
#include <map>

#include "report/fact_standing.h"

namespace gq {

std::string CsvField(std::string_view text) {
  std::string t(text);
  // A spreadsheet takes a cell as a formula by its first character, some after leading spaces,
  // and some stop reading a cell at a NUL.
  const std::size_t first = t.find_first_not_of(' ');
  // An empty text is left alone, and so is one of spaces only, where first is npos.
  if (!t.empty() &&
      (t[0] == '\0' || (first != std::string::npos &&
                        std::string_view("=+-@\t\r").find(t[first]) != std::string_view::npos))) {
    // This comes before the quoting so that the apostrophe lands inside the quotes: =A1,B1 becomes
    // "'=A1,B1".
    t = "'" + t;
  }
  if (t.find_first_of(",\"\r\n") == std::string::npos) return t;
  std::string out = "\"";
  for (char c : t) {
    // A quote inside a quoted field is doubled: a"b becomes "a""b".
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

std::string FactsCsv(const std::vector<StoredGame>& games) {
  // The map puts players in name order whatever the order of the games; each player's own games
  // keep theirs.
  std::map<std::string, std::vector<StoredGame>> byPlayer;
  for (const StoredGame& g : games) byPlayer[g.player].push_back(g);
  std::string out =
      "fact,operation,first,second,shown,hit,fired_at_wrongly,reached_building,player,asked,"
      "found,first_chance,median_ms,standing,confused_with\n";
  for (const auto& [player, theirs] : byPlayer) {
    for (const auto& [f, s] : SummariseFacts(theirs)) {
      const FactTally& t = s.total;
      // A negative median leaves its cell empty below, so it cannot be read as a time.
      const int median = MedianFoundMs(t);
      out += FactText(f) + "," + OperationName(f.operation) + "," + std::to_string(f.first) + "," +
             std::to_string(f.second) + "," + std::to_string(t.shown) + "," +
             std::to_string(t.hit) + "," + std::to_string(t.firedAtWrongly) + "," +
             std::to_string(t.reachedBuilding) + "," + CsvField(player) + "," +
             std::to_string(t.asked) + "," + std::to_string(t.found) + "," +
             std::to_string(t.firstChance) + "," + (median >= 0 ? std::to_string(median) : "") +
             "," + StandingLabel(StandingOf(s)) + "," + CsvField(ConfusionsText(t)) + "\n";
    }
  }
  return out;
}

std::string GamesCsv(const std::vector<StoredGame>& games) {
  std::string out =
      "started_at,player,skill,range,minutes,joystick,tables,ops,ending,rounds,hits,misses,"
      "played_seconds,adaptive,device\n";
  for (const StoredGame& g : games) {
    const GameRecord& r = g.game;
    char seconds[32];
    // 12345 ms is written as 12.3.
    std::snprintf(seconds, sizeof seconds, "%.1f", static_cast<double>(r.playedMs) / 1000.0);
    out += CsvField(r.startedAt) + "," + CsvField(g.player) + "," +
           std::to_string(r.settings.skill) + "," + std::to_string(r.settings.range) + "," +
           std::to_string(r.settings.minutes) + "," + (r.settings.joystick ? "y" : "n") + "," +
           CsvField(r.settings.tables) + "," + CsvField(r.settings.ops) + "," + CsvField(r.ending) +
           "," + std::to_string(r.rounds) + "," + std::to_string(r.hits) + "," +
           std::to_string(r.misses) + "," + seconds + "," + (r.settings.adaptive ? "y" : "n") +
           "," + CsvField(g.device) + "\n";
  }
  return out;
}

}  // namespace gq
