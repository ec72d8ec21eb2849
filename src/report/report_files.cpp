/*
 * Turns a player's stored games into one HTML page held in a string. ReportHtml drives it: it
 * folds the games into a map from fact to summary, which feeds the practice suggestion, both grids
 * and the list of weakest facts, while the accuracy chart and the games table are made from the
 * games themselves. The helpers come in two kinds, those that return plain text, which is put
 * through Html where it may hold special characters, and those that return or append finished
 * markup, which must not be escaped again. The wording functions also serve callers outside the
 * page, so they return plain text.
 */
#include "report/report_files.h"

#include <algorithm>
#include <cstdio>

#include "report/fact_standing.h"
#include "report/page_parts.h"
#include "report/practise_next.h"

namespace gq {

// Escapes byte by byte, which leaves UTF-8 names whole because no byte of a multi-byte character
// equals an ASCII one. The apostrophe is not escaped, so an attribute that holds this text must
// stand in double quotes, as the ones here do.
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

// These names tie three places together: the rules made by StandingStyles, the grid cells and the
// legend. The switch has no default, so a compiler that checks enum switches can point out a new
// standing that has no class yet.
const char* StandingClass(Standing s) {
  switch (s) {
    case Standing::NotKnown:
      return "s-not-known";
    case Standing::Learning:
      return "s-learning";
    case Standing::Known:
      return "s-known";
    case Standing::TooFew:
      return "s-too-few";
    case Standing::NotAsked:
      return "s-not-asked";
  }
  return "";
}

// The colours come from StandingColour and StandingInk rather than from kStyle, so a cell and its
// legend entry share a single source. A standing left out of kStandingsInOrder would get neither a
// colour nor a legend entry.
std::string StandingStyles() {
  std::string css;
  for (Standing s : kStandingsInOrder) {
    css += std::string(".") + StandingClass(s) + " { background: " + HexColour(StandingColour(s)) +
           "; color: " + HexColour(StandingInk(s)) + "; }\n";
  }
  return css;
}

// Holds none of the characters that Html replaces, so callers put it straight into cell titles and
// list items.
std::string PrettyFact(const Fact& f) {
  return std::to_string(f.first) + (f.operation == FactOperation::Multiply ? " × " : " ÷ ") +
         std::to_string(f.second);
}

namespace {

// Rounds to the nearest whole per cent by adding half the divisor first: 2 of 3 gives (200 + 1) /
// 3 = 67. With nothing to divide by it gives a dash. The result already holds an entity, so
// passing it through Html would show the entity's letters on the page.
std::string Percent(int64_t part, int64_t whole) {
  if (whole <= 0) return "–";
  return std::to_string((part * 100 + whole / 2) / whole) + "&nbsp;%";
}

// Rounds to the nearest minute, halves upwards: 89,999 ms gives "1 minute", 90,000 ms gives "2
// minutes", and anything under 30,000 ms gives "0 minutes".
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

// Only departures from the defaults are named: no tables listed reads as all of them, and
// operations that are empty or "both" add nothing. The result is plain text that the caller
// escapes.
std::string PracticeSetText(const GameSettingsRecord& s) {
  std::string text = s.tables.empty() ? "all tables" : "tables " + s.tables;
  if (!s.ops.empty() && s.ops != "both") text += ", " + s.ops + " only";
  if (s.adaptive) text += ", adaptive";
  return text;
}

// Maps the stored ending to words. An ending not listed here leaves its table cell empty instead
// of showing the raw value, so a new one needs a line here.
const char* EndingText(const std::string& ending) {
  if (ending == "time") return "time up";
  if (ending == "key") return "ended with T";
  if (ending == "rounds") return "three buildings lost";
  if (ending == "quit") return "quit (Ctrl-C)";
  if (ending == "closed") return "program closed";
  if (ending == "error") return "run-time error";
  return "";
}

// Appends one grid to h. Rows start at the grid's own first row, whereas columns run from 0 to
// kGridColumns - 1, and GridFact turns a row and column into the fact looked up in the map.
void GridTable(std::string& h, Grid g, const std::map<Fact, FactSummary>& facts) {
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
      // A fact absent from the map gets a default summary, so every cell goes through the same
      // StandingOf call and still has a class and a tooltip.
      const FactSummary summary = found != facts.end() ? found->second : FactSummary{};
      const Standing s = StandingOf(summary);
      h += "<td class=\"" + std::string(StandingClass(s)) + "\" title=\"" + PrettyFact(f) + " = " +
           std::to_string(FactAnswer(f)) + ": " + StandingLabel(s);
      // Only a fact with a summary of its own gets the details in words; otherwise the tooltip
      // ends at the standing's label.
      if (found != facts.end()) h += "; " + Html(SummaryInWords(summary));
      h += "\">";
      if (s != Standing::NotAsked) {
        h += "<b>" + std::string(StandingMark(s)) + (summary.oldGamesOnly ? "*" : "") + "</b>";
        // A negative CellNumber means there is no number to show, while 0 is still printed.
        if (const int n = CellNumber(summary); n >= 0)
          h += "<small>" + std::to_string(n) + "</small>";
      }
      h += "</td>";
    }
    h += "</tr>\n";
  }
  h += "</table>\n";
}

// Draws the chart as inline SVG, so the page needs neither a script nor an image file.
// AccuracyOverTime chooses between days and weeks and reports the choice through weekly, which the
// heading needs even when there is no point to draw.
void AccuracyChart(std::string& h, const std::vector<StoredGame>& games) {
  bool weekly = false;
  const std::vector<AccuracyPoint> points = AccuracyOverTime(games, &weekly);
  h += std::string("<h2>Hits among shots, per ") + (weekly ? "week" : "day") + "</h2>\n";
  if (points.empty()) {
    h += "<p>No shot fired yet.</p>\n";
    return;
  }
  // The margins leave a plot 152 units high and 580 wide: the left one holds the per cent labels,
  // the bottom one the dates.
  constexpr int kW = 640, kH = 200, kLeft = 44, kRight = 16, kTop = 12, kBottom = 36;
  h += "<svg class=\"chart\" viewBox=\"0 0 " + std::to_string(kW) + " " + std::to_string(kH) +
       "\" role=\"img\" aria-label=\"Accuracy per " + (weekly ? "week" : "day") + "\">\n";
  for (int pct = 0; pct <= 100; pct += 25) {
    // SVG's y grows downwards, hence 100 - pct: 100% lies at 12, 25% at 12 + 152 * 75 / 100 = 126,
    // and 0% at 164. The points below use the same scale in floating point, so a change to one
    // must be made to the other.
    const int y = kTop + (kH - kTop - kBottom) * (100 - pct) / 100;
    h += "<line x1=\"" + std::to_string(kLeft) + "\" x2=\"" + std::to_string(kW - kRight) +
         "\" y1=\"" + std::to_string(y) + "\" y2=\"" + std::to_string(y) +
         "\" class=\"rule\"/><text x=\"" + std::to_string(kLeft - 6) + "\" y=\"" +
         std::to_string(y + 4) + "\" text-anchor=\"end\">" + std::to_string(pct) + "%</text>\n";
  }
  const std::size_t n = points.size();
  std::string line;
  // Rounds n / 6 up, which keeps the dates from crowding: 20 points give a step of 4, so points 0,
  // 4, 8, 12 and 16 are labelled, and the last one, 19, as well. With the last point added there
  // are at most seven labels.
  const std::size_t labelEvery = std::max<std::size_t>(1, (n + 5) / 6);
  for (std::size_t i = 0; i < n; ++i) {
    const AccuracyPoint& p = points[i];
    // The share is hits divided by this sum, so a point must stand for at least one shot.
    const int shots = p.hits + p.misses;
    const double share = static_cast<double>(p.hits) / shots;
    // Points are spread evenly by their index, not by the time between them, from x = 52 to x =
    // 616, 8 units inside the rules at both ends. A single point goes in the middle, at 334, which
    // also avoids dividing by n - 1 = 0.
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
      // Drops the first five characters, so a label such as 2024-03-09 shows as 03-09; the dot's
      // tooltip keeps it whole. A label shorter than five characters would make substr throw.
      h += label + p.label.substr(5) + "</text>\n";
    }
  }
  // The line is added after the loop that gathers its coordinates; a single point has nothing to
  // join, so only its dot is drawn.
  if (n > 1) h += "<polyline points=\"" + line + "\"/>\n";
  h += "</svg>\n";
}

// The fixed part of the style sheet; its class names must match those written into the markup
// below. The print-color-adjust rule asks browsers to keep the background colours on paper, where
// they would often be dropped and the standings' colours lost.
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
table.grid td { width: 34px; height: 34px; text-align: center; border: 1px solid #8a8a8a;
  font-variant-numeric: tabular-nums; line-height: 1.05; padding: 0; }
table.grid td b { display: block; font-size: 14px; }
table.grid td small { display: block; font-size: 10px; }
.legend { display: flex; flex-wrap: wrap; gap: 6px 16px; margin: 12px 0 0; font-size: 13px;
  padding: 0; list-style: none; }
.legend span { display: inline-block; width: 18px; height: 18px; border: 1px solid #8a8a8a;
  text-align: center; font-weight: 700; font-size: 12px; line-height: 18px; margin-right: 4px; }
.note { color: #555; font-size: 13px; }
ol.weakest li { margin: 2px 0; }
.next { margin: 0 0 4px; }
pre.next { margin: 0 0 12px 24px; font-size: 13px; }
svg.chart { width: 100%; max-width: 640px; height: auto; font-size: 11px; fill: #444; }
svg.chart .rule { stroke: #ddd; }
svg.chart polyline { fill: none; stroke: #2a6fb0; stroke-width: 2; }
svg.chart circle { fill: #2a6fb0; }
.wide { overflow-x: auto; }
table.games { border-collapse: collapse; font-size: 13px; }
table.games th, table.games td { border-bottom: 1px solid #ddd; padding: 3px 8px; text-align: left; }
table.games td.n { text-align: right; font-variant-numeric: tabular-nums; }
.back { margin: 0 0 8px; font-size: 13px; }
@media print { .back { display: none; } }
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

// The limits are put in from the constants, so the wording follows when one of them changes. "More
// than" and "at most" are deliberate opposites: a share exactly on a limit falls below Known at
// the upper one and into Not known at the lower one.
std::string StandingRulesText() {
  return "Known: found at the first chance (the first shot after the answer was chosen hit the "
         "ship no later than the first time the head faced it until at least " +
         ChanceSecondsText() + " after the answer was chosen) in more than " +
         std::to_string(kKnownAbovePercent) +
         "% of its recent asks (those of the newest games, "
         "about the last " +
         std::to_string(kRecentAsks) + "), asked at least " + std::to_string(kJudgedAfter) +
         " times, in at least " + std::to_string(kKnownAcrossGames) +
         " games. Not known: found at the first chance in "
         "at most " +
         std::to_string(kNotKnownUpToPercent) +
         "% of them. Learning: in "
         "between. Too few: fewer than " +
         std::to_string(kJudgedAfter) +
         " asks counted, once those found on another ship are left out (the cell's number "
         "counts every ask, so a fact asked " +
         std::to_string(kJudgedAfter) + " times or more can still be too few).";
}

std::string GridNoteText(bool oldGamesOnly) {
  std::string note =
      "The letter in a cell is the fact's standing, the number how often it was asked: its "
      "answer was the wanted one while a ship carried it. The standings leave out the asks whose "
      "answer was found on another ship that carried it too. " +
      StandingRulesText();
  if (oldGamesOnly) {
    note +=
        " A cell marked * is judged from games recorded before asks were counted (its number is "
        "how often the fact was tried there: hit, fired at wrongly or its ship lost).";
  }
  return note;
}

// Dividing by 1000.0 keeps the fraction that an integer division would cut off. One decimal is
// shown, so a kChanceMs that is no multiple of 100 would be rounded in the text.
std::string ChanceSecondsText() {
  char text[16];
  std::snprintf(text, sizeof text, "%.1f s", kChanceMs / 1000.0);
  return text;
}

// Counts only games that have asks counted and were judged by FirstFacing; a game without counted
// asks is left out whatever its chanceRule says. One game reads "1 game was ... and keeps", three
// read "3 games were ... and keep".
std::string EarlierRuleText(const std::vector<StoredGame>& games) {
  const auto earlier = std::count_if(games.begin(), games.end(), [](const StoredGame& g) {
    return g.game.asksCounted && g.game.chanceRule == ChanceRule::FirstFacing;
  });
  if (earlier == 0) return "";
  return (earlier == 1 ? std::string("1 game was") : std::to_string(earlier) + " games were") +
         " judged by the earlier rule, which counted the head's first facing of a ship as its "
         "first chance however short, and keep" +
         (earlier == 1 ? "s" : "") + " the counts recorded then.";
}

std::string NoWeakestText() {
  return "No fact asked " + std::to_string(kJudgedAfter) +
         " times or more is learning or not known yet.";
}

// Expects in.games oldest first, because the dates in the summary are taken from the first and
// last entries without sorting.
std::string ReportHtml(const ReportInput& in) {
  const std::map<Fact, FactSummary> facts = SummariseFacts(in.games);
  int64_t hits = 0, misses = 0;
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
       StandingStyles() + "</style>\n</head>\n<body>\n";
  if (!in.backLink.empty()) {
    h += "<p class=\"back\"><a href=\"" + Html(in.backLink) + "\">The class</a></p>\n";
  }
  h += "<h1>Practice record of " + Html(in.player) + "</h1>\n<p class=\"summary\">";
  // Games that all fall on one day give equal dates, and the line then reads "On" that day instead
  // of naming it twice.
  h += from == to ? "On " + from : "From " + from + " to " + to;
  if (!in.since.empty()) h += " (games since " + Html(in.since) + ")";
  h += " · " + std::to_string(in.games.size()) + (in.games.size() == 1 ? " game" : " games") +
       " · " + Minutes(playedMs) + " played · " + std::to_string(hits) + " hits, " +
       std::to_string(misses) + " misses (" + Percent(hits, hits + misses) + " hits)</p>\n";
  // What to do next first, where a teacher looks before anything else.
  if (auto next = SuggestPractice(Weigh(WeakestFacts(facts)), in.player)) {
    // The suggestion comes back as finished HTML, so it is not escaped; when there is none, the
    // page has no such section.
    h += PractiseNextHtml(*next);
  }

  if (const std::string earlier = EarlierRuleText(in.games); !earlier.empty()) {
    h += "<p class=\"note\">" + Html(earlier) + "</p>\n";
  }
  h += "<div class=\"grids\">\n";
  GridTable(h, Grid::Multiply, facts);
  GridTable(h, Grid::Divide, facts);
  h += "</div>\n<ul class=\"legend\">";
  for (Standing s : kStandingsInOrder) {
    h += "<li><span class=\"" + std::string(StandingClass(s)) + "\">" + StandingMark(s) +
         "</span>" + StandingLabel(s) + "</li>";
  }
  // The explanation of the * mark is added only if at least one fact is judged from old games
  // alone, so other pages do not explain a mark they never use.
  h += "</ul>\n<p class=\"note\">" +
       Html(GridNoteText(std::any_of(facts.begin(), facts.end(),
                                     [](const auto& e) { return e.second.oldGamesOnly; }))) +
       "</p>\n";

  h += "<h2>The five weakest facts</h2>\n";
  const auto weakest = WeakestFacts(facts);
  if (weakest.empty()) {
    h += "<p>" + NoWeakestText() + "</p>\n";
  } else {
    h += "<ol class=\"weakest\">\n";
    for (const auto& [f, s] : weakest) {
      h += "<li><b>" + PrettyFact(f) + " = " + std::to_string(FactAnswer(f)) + "</b> (" +
           StandingLabel(StandingOf(s)) + "): " + Html(SummaryInWords(s)) + "</li>\n";
    }
    h += "</ol>\n";
  }
  AccuracyChart(h, in.games);

  // Which device each game came from, where they came from more than one (games.csv always
  // says it): one device's games need no column, and the page prints narrower without it.
  const bool byDevice = std::any_of(in.games.begin(), in.games.end(), [&](const StoredGame& g) {
    // With no games the lambda is never called, so front() is not reached on an empty vector. The
    // header cell and each row's cell both depend on byDevice and must stay in step, or the
    // columns would shift.
    return g.device != in.games.front().device;
  });
  h += "<h2>Games</h2>\n<div class=\"wide\"><table "
       "class=\"games\">\n<tr><th>started</th><th>minutes</th>"
       "<th>settings</th><th>practice set</th><th>end</th><th>hits</th><th>misses</th>" +
       std::string(byDevice ? "<th>device</th>" : "") + "</tr>\n";
  for (const StoredGame& g : in.games) {
    const GameRecord& r = g.game;
    char minutes[16];
    std::snprintf(minutes, sizeof minutes, "%.1f", static_cast<double>(r.playedMs) / 60000.0);
    // Sixteen characters reach as far as the minute in a YYYY-MM-DD HH:MM stamp; a shorter value
    // is shown whole.
    h += "<tr><td>" + Html(r.startedAt.substr(0, 16)) + "</td><td class=\"n\">" + minutes +
         "</td><td>" + Html(SettingsText(r.settings)) + "</td><td>" +
         Html(PracticeSetText(r.settings)) + "</td><td>" + EndingText(r.ending) +
         "</td><td class=\"n\">" + std::to_string(r.hits) + "</td><td class=\"n\">" +
         std::to_string(r.misses) + "</td>" +
         (byDevice ? "<td>" + (g.device.empty() ? "unknown" : Html(g.device)) + "</td>" : "") +
         "</tr>\n";
  }
  h += "</table></div>\n";
  // The closing words follow the caller's severalDevices flag, not byDevice: the flag tells where
  // the records came from, while the column depends on the device names found in the games, so the
  // two can differ.
  h += "<footer>Made by gorbel report on " + Html(in.madeAt) + " from " + Html(in.source) +
       (in.severalDevices ? ": games of more than this computer."
                          : ". The record is kept on this computer only.") +
       "</footer>\n</body>\n</html>\n";
  return h;
}

}  // namespace gq
