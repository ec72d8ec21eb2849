#pragma once
// The report's page as text: report.html (one self-contained, printable page); facts.csv and
// games.csv come from record_csv.h.
#include <string>
#include <vector>

#include "record/game_record.h"
#include "report/record_csv.h"

namespace gq {

struct ReportInput {
  std::string player;
  std::string since;              // "" when the report covers every game
  std::string source;             // the database it was made from
  std::string madeAt;             // local time "YYYY-MM-DD HH:MM"
  std::vector<StoredGame> games;  // oldest first
  std::string backLink;           // the class page beside it, linked from the top; "" for none
  // Made from more than one record, or from a page's export: not this computer's games alone.
  bool severalDevices = false;
};

std::string ReportHtml(const ReportInput& in);
// The rules of the standings in words, as the report's help text says them.
std::string StandingRulesText();
// What the grids' marks and numbers mean, with those rules; oldGamesOnly adds what a cell marked
// * means (a fact judged from games recorded before asks were counted).
std::string GridNoteText(bool oldGamesOnly);
// "2.5 s": how long after the answer is chosen a facing must last to be a chance.
std::string ChanceSecondsText();
// "3 games were judged by the earlier rule, ...", for the games whose first chances were judged
// by ChanceRule::FirstFacing; "" when there are none.
std::string EarlierRuleText(const std::vector<StoredGame>& games);
// What the list of the weakest facts says when there is none.
std::string NoWeakestText();

}  // namespace gq
