#pragma once
// The pieces the report's pages share: text made safe for HTML, the standings' cell styles and
// a fact as the pages print it.
#include <string>
#include <string_view>

#include "report/fact_standing.h"

namespace gq {

// The standings from the weakest, as the legends list them.
inline constexpr Standing kStandingsInOrder[] = {
    Standing::NotKnown, Standing::Learning, Standing::Known, Standing::TooFew, Standing::NotAsked};

std::string Html(std::string_view text);
// "s-not-known" and so on: the class of a cell of that standing.
const char* StandingClass(Standing s);
// The style sheet of those classes: each standing's colour and ink.
std::string StandingStyles();
// "7 × 8", "56 ÷ 7".
std::string PrettyFact(const Fact& f);

}  // namespace gq
