#pragma once
// What to practise next: from the weakest facts, the tables to practise in adaptive practice,
// ready to use in one step as a command line, settings-file lines and a page address.
#include <optional>
#include <string>
#include <vector>

#include "record/game_record.h"

namespace gq {

struct PractiseNext {
  std::string tables;       // "7,8"
  std::string ops;          // "both", "multiply" or "divide"
  std::string commandLine;  // gorbel --adaptive --player Ana --tables 7,8 --ops multiply
  std::vector<std::string> settingsLines;  // adaptive = yes, tables = 7,8, ops = multiply
  std::string pageAddress;                 // ?adaptive=1&tables=7,8&ops=multiply
};

// The tables of the weakest facts (the factor after the X, the divisor; at most three, the
// weakest first) and their operations; nullopt when there are none.
std::optional<PractiseNext> SuggestPractice(const std::vector<Fact>& weakest,
                                            const std::string& player);
// The suggestion as the report prints it, a line each, and as a section of report.html.
std::string PractiseNextText(const PractiseNext& p);
std::string PractiseNextHtml(const PractiseNext& p);

}  // namespace gq
