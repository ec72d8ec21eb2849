#include "report/report_files.h"

#include <algorithm>
#include <cstdio>

#include "report/fact_standing.h"

namespace gq {
namespace {

std::string Html(std::string_view text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

// A CSV field: quoted when it holds a comma, quote or line end; text a spreadsheet would take
// for a formula is kept as text.
std::string Csv(std::string_view text) {
  std::string t(text);
  if (!t.empty() && std::string_view("=+-@").find(t[0]) != std::string_view::npos) t = "'" + t;
  if (t.find_first_of(",\"\r\n") == std::string::npos) return t;
  std::string out = "\"";
  for (char c : t) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

std::string PrettyFact(const Fact& f) {
  return std::to_string(f.first) + (f.operation == FactOperation::Multiply ? " × " : " ÷ ") +
         std::to_string(f.second);
}

std::string Percent(int part, int whole) {
  if (whole <= 0) return "–";
  return std::to_string((part * 100 + whole / 2) / whole) + "&nbsp;%";
}

std::string Minutes(int64_t ms) {
  const int64_t minutes = (ms + 30000) / 60000;
  return minutes == 1 ? "1 minute" : std::to_string(minutes) + " minutes";
}

std::string SettingsText(const GameSettingsRecord& s) {
  std::string text = "skill " + std::to_string(s.skill) + ", range " + std::to_string(s.range) +
                     ", " + std::to_string(s.minutes) + " min";
  if (s.joystick) text += ", joystick";
  return text;
}

std::string PracticeSetText(const GameSettingsRecord& s) {
  std::string text = s.tables.empty() ? "all tables" : "tables " + s.tables;
  if (!s.ops.empty() && s.ops != "both") text += ", " + s.ops + " only";
  return text;
}

const char* EndingText(const std::string& ending) {
  if (ending == "time") return "time up";
  if (ending == "key") return "ended with T";
  if (ending == "rounds") return "three buildings lost";
  if (ending == "quit") return "quit (Ctrl-C)";
  if (ending == "closed") return "program closed";
  if (ending == "error") return "run-time error";
  return "";
}

void GridTable(std::string& h, Grid g, const std::map<Fact, FactTally>& facts) {
  h += "<table class=\"grid\"><caption>";
  h += g == Grid::Multiply ? "Multiplication <small>row × column</small>"
                           : "Division <small>(row × column) ÷ row = column</small>";
  h += "</caption>\n<tr><th>";
  h += g == Grid::Multiply ? "×" : "÷";
  h += "</th>";
  for (int c = 0; c < kGridColumns; ++c) h += "<th>" + std::to_string(c) + "</th>";
  h += "</tr>\n";
  for (int r = GridFirstRow(g); r < GridFirstRow(g) + GridRows(g); ++r) {
    h += "<tr><th>" + std::to_string(r) + "</th>";
    for (int c = 0; c < kGridColumns; ++c) {
      const Fact f = GridFact(g, r, c);
      const auto found = facts.find(f);
      const FactTally t = found != facts.end() ? found->second : FactTally{};
      const Standing s = StandingOf(t);
      h += "<td style=\"background:" + HexColour(StandingColour(s)) + "\" title=\"" +
           PrettyFact(f) + " = " + std::to_string(FactAnswer(f)) + ": " + StandingLabel(s);
      if (s != Standing::NotShown) h += "; " + TallyInWords(t);
      h += "\">";
      if (s != Standing::NotShown) h += std::to_string(t.shown);
      h += "</td>";
    }
    h += "</tr>\n";
  }
  h += "</table>\n";
}

void AccuracyChart(std::string& h, const std::vector<StoredGame>& games) {
  bool weekly = false;
  const std::vector<AccuracyPoint> points = AccuracyOverTime(games, &weekly);
  h += std::string("<h2>Hits among shots, per ") + (weekly ? "week" : "day") + "</h2>\n";
  constexpr int kW = 640, kH = 200, kLeft = 44, kRight = 16, kTop = 12, kBottom = 36;
  h += "<svg class=\"chart\" viewBox=\"0 0 " + std::to_string(kW) + " " + std::to_string(kH) +
       "\" role=\"img\" aria-label=\"Accuracy per " + (weekly ? "week" : "day") + "\">\n";
  for (int pct = 0; pct <= 100; pct += 25) {
    const int y = kTop + (kH - kTop - kBottom) * (100 - pct) / 100;
    h += "<line x1=\"" + std::to_string(kLeft) + "\" x2=\"" + std::to_string(kW - kRight) +
         "\" y1=\"" + std::to_string(y) + "\" y2=\"" + std::to_string(y) +
         "\" class=\"rule\"/><text x=\"" + std::to_string(kLeft - 6) + "\" y=\"" +
         std::to_string(y + 4) + "\" text-anchor=\"end\">" + std::to_string(pct) + "%</text>\n";
  }
  const std::size_t n = points.size();
  std::string line;
  const std::size_t labelEvery = std::max<std::size_t>(1, (n + 5) / 6);
  for (std::size_t i = 0; i < n; ++i) {
    const AccuracyPoint& p = points[i];
    const int shots = p.hits + p.misses;
    const double share = shots > 0 ? static_cast<double>(p.hits) / shots : 0.0;
    const double x = n == 1 ? (kLeft + kW - kRight) / 2.0
                            : kLeft + 8 +
                                  (kW - kLeft - kRight - 16) * static_cast<double>(i) /
                                      static_cast<double>(n - 1);
    const double y = kTop + (kH - kTop - kBottom) * (1.0 - share);
    char at[64];
    std::snprintf(at, sizeof at, "%.1f,%.1f", x, y);
    line += std::string(line.empty() ? "" : " ") + at;
    char dot[160];
    std::snprintf(dot, sizeof dot, "<circle cx=\"%.1f\" cy=\"%.1f\" r=\"4\"><title>", x, y);
    h += dot + p.label + ": " + std::to_string(p.hits) + " hits, " + std::to_string(p.misses) +
         " misses</title></circle>\n";
    if (i % labelEvery == 0 || i + 1 == n) {
      char label[96];
      std::snprintf(label, sizeof label, "<text x=\"%.1f\" y=\"%d\" text-anchor=\"middle\">", x,
                    kH - kBottom + 18);
      h += label + p.label.substr(5) + "</text>\n";
    }
  }
  if (n > 1) h += "<polyline points=\"" + line + "\"/>\n";
  h += "</svg>\n";
}

constexpr const char* kStyle = R"css(
body { font: 15px/1.4 system-ui, sans-serif; color: #202020; margin: 24px auto; max-width: 980px;
  padding: 0 16px; }
h1 { font-size: 24px; margin: 0 0 4px; }
h2 { font-size: 18px; margin: 24px 0 8px; }
.summary { margin: 0 0 16px; }
.grids { display: flex; flex-wrap: wrap; gap: 24px; align-items: flex-start; }
table.grid { border-collapse: collapse; }
table.grid caption { text-align: left; font-weight: 600; padding-bottom: 4px; }
table.grid caption small { font-weight: normal; color: #555; }
table.grid th { width: 30px; height: 30px; font-weight: 600; color: #444; }
table.grid td { width: 30px; height: 30px; text-align: center; border: 1px solid #bebebe;
  font-variant-numeric: tabular-nums; }
.legend { display: flex; flex-wrap: wrap; gap: 6px 16px; margin: 12px 0 0; font-size: 13px;
  padding: 0; list-style: none; }
.legend span { display: inline-block; width: 14px; height: 14px; border: 1px solid #bebebe;
  vertical-align: -2px; margin-right: 4px; }
.note { color: #555; font-size: 13px; }
ol.weakest li { margin: 2px 0; }
svg.chart { width: 100%; max-width: 640px; height: auto; font-size: 11px; fill: #444; }
svg.chart .rule { stroke: #ddd; }
svg.chart polyline { fill: none; stroke: #2a6fb0; stroke-width: 2; }
svg.chart circle { fill: #2a6fb0; }
.wide { overflow-x: auto; }
table.games { border-collapse: collapse; font-size: 13px; }
table.games th, table.games td { border-bottom: 1px solid #ddd; padding: 3px 8px; text-align: left; }
table.games td.n { text-align: right; font-variant-numeric: tabular-nums; }
footer { margin-top: 24px; color: #666; font-size: 12px; }
* { -webkit-print-color-adjust: exact; print-color-adjust: exact; }
@media print {
  body { margin: 0; max-width: none; font-size: 12px; }
  h2 { break-after: avoid; }
  .grids, svg.chart, ol.weakest { break-inside: avoid; }
  table.games tr { break-inside: avoid; }
}
)css";

}  // namespace

std::string ReportHtml(const ReportInput& in) {
  const std::map<Fact, FactTally> facts = SumFacts(in.games);
  int hits = 0, misses = 0;
  int64_t playedMs = 0;
  for (const StoredGame& g : in.games) {
    hits += g.game.hits;
    misses += g.game.misses;
    playedMs += g.game.playedMs;
  }
  const std::string from =
      in.games.empty() ? in.since : in.games.front().game.startedAt.substr(0, 10);
  const std::string to = in.games.empty() ? "" : in.games.back().game.startedAt.substr(0, 10);

  std::string h;
  h += "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
       "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n";
  h += "<title>Practice record of " + Html(in.player) + "</title>\n<style>" + kStyle +
       "</style>\n</head>\n<body>\n";
  h += "<h1>Practice record of " + Html(in.player) + "</h1>\n<p class=\"summary\">";
  h += from == to ? "On " + from : "From " + from + " to " + to;
  if (!in.since.empty()) h += " (games since " + Html(in.since) + ")";
  h += " · " + std::to_string(in.games.size()) + (in.games.size() == 1 ? " game" : " games") +
       " · " + Minutes(playedMs) + " played · " + std::to_string(hits) + " hits, " +
       std::to_string(misses) + " misses (" + Percent(hits, hits + misses) + " hits)</p>\n";

  h += "<div class=\"grids\">\n";
  GridTable(h, Grid::Multiply, facts);
  GridTable(h, Grid::Divide, facts);
  h += "</div>\n<ul class=\"legend\">";
  for (Standing s : {Standing::Weak, Standing::Shaky, Standing::Nearly, Standing::Known,
                     Standing::TooFew, Standing::NotShown}) {
    h += "<li><span style=\"background:" + HexColour(StandingColour(s)) + "\"></span>" +
         StandingLabel(s) + "</li>";
  }
  h += "</ul>\n<p class=\"note\">The number in a cell is how often a ship carried the fact. "
       "The colour weighs its hits against the shots fired at it when another answer was "
       "wanted and the ships that reached a building with it; it stays grey until the fact "
       "was tried " +
       std::to_string(kJudgedAfter) + " times.</p>\n";

  h += "<h2>The five weakest facts</h2>\n";
  const auto weakest = WeakestFacts(facts);
  if (weakest.empty()) {
    h += "<p>Not enough play yet to tell: no fact has been tried " + std::to_string(kJudgedAfter) +
         " times.</p>\n";
  } else {
    h += "<ol class=\"weakest\">\n";
    for (const auto& [f, t] : weakest) {
      h += "<li><b>" + PrettyFact(f) + " = " + std::to_string(FactAnswer(f)) +
           "</b>: " + TallyInWords(t) + "</li>\n";
    }
    h += "</ol>\n";
  }
  AccuracyChart(h, in.games);

  h += "<h2>Games</h2>\n<div class=\"wide\"><table "
       "class=\"games\">\n<tr><th>started</th><th>minutes</th>"
       "<th>settings</th><th>practice set</th><th>end</th><th>hits</th><th>misses</th></tr>\n";
  for (const StoredGame& g : in.games) {
    const GameRecord& r = g.game;
    char minutes[16];
    std::snprintf(minutes, sizeof minutes, "%.1f", static_cast<double>(r.playedMs) / 60000.0);
    h += "<tr><td>" + Html(r.startedAt.substr(0, 16)) + "</td><td class=\"n\">" + minutes +
         "</td><td>" + Html(SettingsText(r.settings)) + "</td><td>" +
         Html(PracticeSetText(r.settings)) + "</td><td>" + EndingText(r.ending) +
         "</td><td class=\"n\">" + std::to_string(r.hits) + "</td><td class=\"n\">" +
         std::to_string(r.misses) + "</td></tr>\n";
  }
  h += "</table></div>\n<footer>Made by gorbel report on " + Html(in.madeAt) + " from " +
       Html(in.source) + ". The record is kept on this computer only.</footer>\n</body>\n</html>\n";
  return h;
}

std::string FactsCsv(const std::vector<StoredGame>& games) {
  std::string out = "fact,operation,first,second,shown,hit,fired_at_wrongly,reached_building\n";
  for (const auto& [f, t] : SumFacts(games)) {
    out += FactText(f) + "," + OperationName(f.operation) + "," + std::to_string(f.first) + "," +
           std::to_string(f.second) + "," + std::to_string(t.shown) + "," + std::to_string(t.hit) +
           "," + std::to_string(t.firedAtWrongly) + "," + std::to_string(t.reachedBuilding) + "\n";
  }
  return out;
}

std::string GamesCsv(const std::vector<StoredGame>& games) {
  std::string out =
      "started_at,player,skill,range,minutes,joystick,tables,ops,ending,rounds,hits,misses,"
      "played_seconds\n";
  for (const StoredGame& g : games) {
    const GameRecord& r = g.game;
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%.1f", static_cast<double>(r.playedMs) / 1000.0);
    out += r.startedAt + "," + Csv(g.player) + "," + std::to_string(r.settings.skill) + "," +
           std::to_string(r.settings.range) + "," + std::to_string(r.settings.minutes) + "," +
           (r.settings.joystick ? "y" : "n") + "," + Csv(r.settings.tables) + "," +
           Csv(r.settings.ops) + "," + Csv(r.ending) + "," + std::to_string(r.rounds) + "," +
           std::to_string(r.hits) + "," + std::to_string(r.misses) + "," + seconds + "\n";
  }
  return out;
}

}  // namespace gq
