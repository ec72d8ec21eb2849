#pragma once
// Every number of adaptive practice, each with the reason it has its value.
#include <array>
#include <string_view>

namespace gq::adaptive {

// Leitner boxes: 0 is a fact never asked; a fact found at its first chance in a session moves up
// one box, up to the top box.
inline constexpr int kTopBox = 5;

// Sessions between two sessions that ask a fact of box 1..4: each box doubles the spacing, the
// classic Leitner schedule (retrieval spread out over sessions is what makes facts last).
inline constexpr std::array<int, kTopBox> kSessionsBetween = {0, 1, 2, 4, 8};
// The top box comes back once a month, counted in days: a known fact is checked now and then.
inline constexpr int kTopBoxDays = 30;

// A wave of ten ships: six due or being learnt (D), three known (K, to keep success high), one
// new (N). At most a tenth of the problems are new.
inline constexpr std::string_view kWave = "DDKDDKDNDK";

// New facts a session: about four is what a child takes in at a time.
inline constexpr int kNewPerSession = 4;

// A fact is not dealt again until this many other problems came after it, so that it is
// recalled, not just read off the ship before.
inline constexpr int kNoRepeatWithin = 3;

// Of the facts being learnt, one missed (last session or in this one) is dealt this many times
// more than the others before they come again: practice goes where the facts are weakest.
inline constexpr int kMissedExtraTurns = 2;

// A fact missed in play comes back this many problems after the miss (the aim is two to five:
// soon enough to fix it, late enough not to be copied from the answer just shown).
inline constexpr int kComebackAfter = 3;

// The tables in the order children usually learn them: 0, 1, 2, 5 (10 never occurs here), then
// 9, 3, 4 and the squares, then 6, 7, 8.
inline constexpr std::array<int, 10> kTableOrder = {0, 1, 2, 5, 9, 3, 4, 6, 7, 8};
// The squares of the later tables (6 x 6, 7 x 7, 8 x 8) are taught after this table.
inline constexpr int kSquaresAfterTable = 4;
// The first tables of the teaching order (0, 1, 2 and 5: every fact with one of them as a
// factor) are what a beginner is expected to know: a player with no record starts by playing
// them (as known facts, to be confirmed; a miss makes one a fact to learn), not by learning them
// four at a time.
inline constexpr int kOpeningTables = 4;

}  // namespace gq::adaptive
