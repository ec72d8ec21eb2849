/*
 * Turns the practice data of a class into one HTML page, returned as a string; nothing is written
 * to disk here. ClassHtml first reduces each child to a row and sums the totals, because the
 * summary paragraph comes before the table and the string is only ever appended to. It then adds
 * the table, the legend with the rules from TableRulesText, and the list of hard facts. Texts that
 * come from the input, such as player names and dates, pass through Html on their way into the
 * page.
 */
#include "report/class_page.h"

#include <cstdio>

#include "report/page_parts.h"
#include "report/report_files.h"

namespace gq {
namespace {

// Rounds to the nearest minute, halves up, by adding 30000 ms before the integer division: 89999
// ms gives 1 and 90000 ms gives 2. Play shorter than half a minute shows as 0.
std::string WholeMinutes(int64_t ms) {
  return std::to_string((ms + 30000) / 60000);
}

// "Ana, Ben and Cai"; beyond kNamedUpTo children only their number.
constexpr std::size_t kNamedUpTo = 6;
// The result is already escaped, so a caller must add it to the page as it is; a second Html would
// escape it twice. Six names are all written out, seven give "7 children". The last name is joined
// by " and ", the earlier ones by commas, and an empty list gives an empty string.
std::string Names(const std::vector<std::string>& names) {
  if (names.size() > kNamedUpTo) return std::to_string(names.size()) + " children";
  std::string text;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i > 0) text += i + 1 == names.size() ? " and " : ", ";
    text += Html(names[i]);
  }
  return text;
}

// Holds only the layout; the styles of the standings are appended from StandingStyles when the
// page is built. The print-color-adjust rule matters on paper, where browsers may otherwise drop
// the cell backgrounds that tell the standings apart.
constexpr const char* kStyle = R"css(
body { font: 15px/1.4 system-ui, sans-serif; color: #202020; margin: 24px auto; max-width: 1100px;
  padding: 0 16px; }
h1 { font-size: 24px; margin: 0 0 4px; }
h2 { font-size: 18px; margin: 24px 0 8px; }
.wide { overflow-x: auto; }
table.class { border-collapse: collapse; font-size: 14px; }
table.class th, table.class td { border: 1px solid #8a8a8a; padding: 3px 6px; }
table.class th { background: #f2f2f2; font-weight: 600; }
table.class td.n { text-align: right; font-variant-numeric: tabular-nums; }
table.class td.name { white-space: nowrap; }
table.class td.t { width: 44px; text-align: center; font-variant-numeric: tabular-nums;
  line-height: 1.05; padding: 2px; }
table.class td.t b { display: block; font-size: 13px; }
table.class td.t small { display: block; font-size: 11px; }
a { color: #1d4f91; }
.legend { display: flex; flex-wrap: wrap; gap: 6px 16px; margin: 12px 0 0; font-size: 13px;
  padding: 0; list-style: none; }
.legend span { display: inline-block; width: 18px; height: 18px; border: 1px solid #8a8a8a;
  text-align: center; font-weight: 700; font-size: 12px; line-height: 18px; margin-right: 4px; }
.note { color: #555; font-size: 13px; }
ol.hardest li { margin: 2px 0; }
footer { margin-top: 24px; color: #666; font-size: 12px; }
* { -webkit-print-color-adjust: exact; print-color-adjust: exact; }
@page { size: A4 landscape; margin: 10mm 12mm; }
@media print {
  body { margin: 0; max-width: none; font-size: 11px; line-height: 1.3; }
  h1 { font-size: 18px; }
  h2 { font-size: 14px; margin: 10px 0 4px; }
  .legend { margin-top: 6px; }
  .note { font-size: 10px; margin: 4px 0; }
  /* A class of nine and its hardest facts on one page. */
  ol.hardest { columns: 2; column-gap: 24px; margin: 0; }
  ol.hardest li { margin: 0; }
  footer { margin-top: 8px; }
  .wide { overflow: visible; }
  table.class { font-size: 11px; }
  table.class th, table.class td { padding: 1px 4px; }
  table.class td.t { width: 36px; }
  a { color: inherit; text-decoration: none; }
  h2 { break-after: avoid; }
  table.class tr, ol.hardest li { break-inside: avoid; }
}
)css";

}  // namespace

// Gives plain text, not HTML, so ClassHtml escapes it. The two limits are read from the constants,
// which keeps the wording right when they change.
std::string TableRulesText() {
  return "A table holds the facts whose second number is the table (7 × 8 and 56 ÷ 8 are in "
         "table 8); its number is the share of its asked facts that are known. Known: " +
         std::to_string(kTableKnownFromPercent) +
         "% or more. Not known: " + std::to_string(kTableNotKnownUpToPercent) +
         "% or less. Learning: in between. Too few: most of its asked facts were asked too "
         "few times to judge.";
}

// Expects madeAt to begin with its date as ten characters ("YYYY-MM-DD"): that part closes the
// seven-day range, while the footer shows the whole value. A class without children still gives a
// complete page, with zero totals and an empty table body.
std::string ClassHtml(const ClassInput& in) {
  std::string h;
  h += "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
       "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
       "<title>Class practice record</title>\n<style>";
  h += kStyle + StandingStyles() + "</style>\n</head>\n<body>\n<h1>Class practice record</h1>\n";
  int games = 0;
  // Summed in milliseconds and rounded once, so the total can differ from the sum of the minutes
  // in the rows: two children with 20000 ms each show 0, yet together 40000 ms show 1.
  int64_t playedMs = 0;
  std::vector<ClassRow> rows;
  for (const ClassChild& child : in.children) {
    // Rows are added in the order of in.children, and the table below relies on it to pair the two
    // by index. Skipping or sorting children in only one place would put results beside the wrong
    // name.
    rows.push_back(RowOfChild(child, in.weekFrom, in.madeAt.substr(0, 10)));
    games += rows.back().games;
    playedMs += rows.back().playedMs;
  }
  h += "<p class=\"summary\">" + std::to_string(in.children.size()) +
       (in.children.size() == 1 ? " child" : " children") + " · " + std::to_string(games) +
       (games == 1 ? " game" : " games") + " · " + WholeMinutes(playedMs) + " minutes played";
  if (!in.since.empty()) h += " · games since " + Html(in.since);
  h += " · the last 7 days are " + Html(in.weekFrom) + " to " + Html(in.madeAt.substr(0, 10)) +
       "</p>\n";
  // The games of all children are gathered into one list so that the note about them appears once
  // for the class; an empty text means no note.
  std::vector<StoredGame> all;
  for (const ClassChild& child : in.children)
    all.insert(all.end(), child.games.begin(), child.games.end());
  if (const std::string earlier = EarlierRuleText(all); !earlier.empty()) {
    h += "<p class=\"note\">" + Html(earlier) + "</p>\n";
  }

  // The header rows in thead, so a printed class repeats them on every page.
  h += "<div class=\"wide\"><table class=\"class\">\n<thead><tr><th rowspan=\"2\">Player</th>"
       "<th colspan=\"2\">In all</th><th colspan=\"2\">Last 7 days</th>"
       "<th rowspan=\"2\">Last played</th><th colspan=\"2\">Facts</th>"
       "<th colspan=\"" +
       std::to_string(kLastTable - kFirstTable + 1) +
       "\">Tables: share of asked facts known</th></tr>\n<tr><th>games</th><th>minutes</th>"
       "<th>games</th><th>minutes</th><th>asked</th><th>known</th>";
  // Both ends are included, hence the + 1 in the colspan above. This loop, that colspan and the
  // cell loop in the body must cover the same tables, or the columns shift.
  for (int t = kFirstTable; t <= kLastTable; ++t) h += "<th>" + std::to_string(t) + "</th>";
  h += "</tr></thead>\n<tbody>\n";
  for (std::size_t i = 0; i < in.children.size(); ++i) {
    const ClassChild& child = in.children[i];
    const ClassRow& row = rows[i];
    h += "<tr><td class=\"name\">";
    // Without a report file the name stays plain text instead of becoming a link that leads
    // nowhere.
    h += child.reportFile.empty()
             ? Html(child.player)
             : "<a href=\"" + Html(child.reportFile) + "\">" + Html(child.player) + "</a>";
    h += "</td><td class=\"n\">" + std::to_string(row.games) + "</td><td class=\"n\">" +
         WholeMinutes(row.playedMs) + "</td><td class=\"n\">" + std::to_string(row.gamesLastWeek) +
         "</td><td class=\"n\">" + WholeMinutes(row.playedMsLastWeek) + "</td><td>" +
         Html(row.lastPlayed) + "</td><td class=\"n\">" + std::to_string(row.factsAsked) +
         "</td><td class=\"n\">" + std::to_string(row.factsKnown) + "</td>";
    for (int t = kFirstTable; t <= kLastTable; ++t) {
      // The array starts at the first table, not at zero, so the table number is shifted by
      // kFirstTable.
      const TableShare& share = row.tables[t - kFirstTable];
      h += "<td class=\"t " + std::string(StandingClass(share.standing)) + "\" title=\"" +
           Html(child.player) + ", table " + std::to_string(t) + ": " +
           StandingLabel(share.standing);
      if (share.asked > 0) {
        h += "; " + std::to_string(share.known) + " of " + std::to_string(share.asked) +
             " asked facts known";
      }
      h += "\">";
      // A table with no asked facts gets neither mark nor percentage, since a share of nothing
      // would mislead; the cell keeps its class and its title.
      if (share.asked > 0) {
        h += "<b>" + std::string(StandingMark(share.standing)) + "</b><small>" +
             std::to_string(PercentKnown(share)) + "%</small>";
      }
      h += "</td>";
    }
    h += "</tr>\n";
  }
  h += "</tbody></table></div>\n<ul class=\"legend\">";
  // Class, mark and label come from the same functions as in the cells, so the legend cannot drift
  // away from the table.
  for (Standing s : kStandingsInOrder) {
    h += "<li><span class=\"" + std::string(StandingClass(s)) + "\">" + StandingMark(s) +
         "</span>" + StandingLabel(s) + "</li>";
  }
  h += "</ul>\n<p class=\"note\">" + Html(TableRulesText()) +
       " A fact is asked when its answer was the wanted one while a ship carried it; each "
       "child's own page says how each fact stands and why.</p>\n";

  h += "<h2>The ten facts hardest for the class</h2>\n";
  // Every fact in the returned list is printed, in its order; the "ten" in the heading is fixed
  // text and has to agree with what HardestFacts returns.
  const std::vector<HardFact> hardest = HardestFacts(in);
  if (hardest.empty()) {
    h += "<p>No fact is learning or not known by any child yet.</p>\n";
  } else {
    h += "<ol class=\"hardest\">\n";
    for (const HardFact& f : hardest) {
      h += "<li><b>" + PrettyFact(f.fact) + " = " + std::to_string(FactAnswer(f.fact)) + "</b>: ";
      if (!f.notKnownBy.empty()) h += "not known by " + Names(f.notKnownBy);
      // The semicolon is needed only when both groups have names, as in "not known by Ana;
      // learning for Ben and Cai".
      if (!f.notKnownBy.empty() && !f.learningBy.empty()) h += "; ";
      if (!f.learningBy.empty()) h += "learning for " + Names(f.learningBy);
      h += " (asked " + std::to_string(f.asked) + (f.asked == 1 ? " time" : " times") +
           " of them)</li>\n";
    }
    h += "</ol>\n";
  }
  h += "<footer>Made by gorbel report on " + Html(in.madeAt) + " from " + Html(in.source) +
       ".</footer>\n</body>\n</html>\n";
  return h;
}

}  // namespace gq
