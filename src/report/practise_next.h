#pragma once
// What to practise next: from the weakest facts, the tables to practise in adaptive practice,
// ready to use in one step as a command line, settings-file lines and a page address.
#include <optional>
#include <string>
#include <vector>

#include "record/game_record.h"
#include "report/fact_standing.h"

namespace gq {

struct PractiseNext {
  std::string tables;       // "7,8"
  std::string ops;          // "both", "multiply" or "divide"
  std::string commandLine;  // gorbel --adaptive --player Ana --tables 7,8 --ops multiply
  std::vector<std::string> settingsLines;  // adaptive = yes, tables = 7,8, ops = multiply
  // The page's address with them: ?adaptive=1&tables=7,8&ops=multiply&player=Ana, after the
  // page's own address when it is known.
  std::string pageAddress;
};

// A weak fact, and how weak it is (larger: weaker).
struct WeakFact {
  Fact fact;
  double weakness = 1;
};
// The weakest facts weighed: a fact not known weighs more than one being learnt, and one found
// at once less often more than one found at once more often.
std::vector<WeakFact> Weigh(const std::vector<std::pair<Fact, FactSummary>>& weakest);

// The tables of the weakest facts: each fact counts, by its weakness, for both its factors (a
// division for its divisor and its quotient); the heaviest tables, at most three and none
// lighter than half the heaviest, and the operations of the facts. nullopt when there are none.
// page: the page's own address ("" when not known), which may hold a query of its own (the
// suggestion's settings in it are replaced).
std::optional<PractiseNext> SuggestPractice(const std::vector<WeakFact>& weakest,
                                            const std::string& player,
                                            const std::string& page = "");
// The suggestion as the report prints it, a line each, and as a section of report.html.
std::string PractiseNextText(const PractiseNext& p);
std::string PractiseNextHtml(const PractiseNext& p);

}  // namespace gq
