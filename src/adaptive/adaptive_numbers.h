#pragma once
// Every number of adaptive practice, each with the reason it has its value.
#include <array>

namespace gq::adaptive {

// Leitner boxes: 0 is a fact never asked; a fact found at its first chance in a session moves up
// one box, up to the top box.
inline constexpr int kTopBox = 5;

// Sessions between two sessions that ask a fact of box 1..4: each box doubles the spacing, the
// classic Leitner schedule (retrieval spread out over sessions is what makes facts last).
inline constexpr std::array<int, kTopBox> kSessionsBetween = {0, 1, 2, 4, 8};
// The top box comes back once a month, counted in days: a known fact is checked now and then.
inline constexpr int kTopBoxDays = 30;

// The share of problems a session aims to have found at the first chance: the middle of the 80
// to 92 % in which practice is hard enough to teach and easy enough to keep a child playing.
// While the estimate is at it or above, a ship gets a fact that may be missed (a new one, or the
// weakest not asked yet); below it, one that should be found (asked already, or known).
inline constexpr double kSuccessTarget = 0.86;
// The chance to find a fact asked again in the same session: it was just found, or its answer
// was just shown.
inline constexpr double kAgainSuccess = 0.97;
// Before the record says otherwise, the chance to find at every first chance in a session a
// fact of box 0 (new), 1 (being learnt) .. 5: what a box means.
inline constexpr std::array<double, kTopBox + 1> kAssumedSuccess = {0.4,  0.6, 0.75,
                                                                    0.85, 0.9, 0.95};
// The same for a fact of the first tables of the teaching order the first time it is asked: a
// beginner is expected to know most of them.
inline constexpr double kAssumedOpening = 0.85;
// The record's own share takes over from the assumed one as it gathers this many sessions of
// facts in a box: a few sessions do not tell much.
inline constexpr double kAssumedWeight = 10;

// New facts a session: about four is what a child takes in at a time.
inline constexpr int kNewPerSession = 4;
// And at most one new fact in this many problems: new facts stay a tenth of the problems at most.
inline constexpr int kNewOneIn = 10;

// A fact is not dealt again until this many other problems came after it, so that it is
// recalled, not just read off the ship before.
inline constexpr int kNoRepeatWithin = 3;

// Of the facts that should be found, the weakest are dealt more times than the others before
// those come again: practice goes where the facts are weakest. One missed (last session or in
// this one) gets this many turns more;
inline constexpr int kMissedExtraTurns = 3;
// and one never found at once in its sessions this many more, in proportion to the share of its
// sessions in which it was not.
inline constexpr double kTurnsWhenAlwaysMissed = 8;
// Until the record has a few sessions of a fact, its share of sessions missed is assumed by its
// stage of the teaching order (first tables, 9s 3s 4s and squares, 6s 7s 8s): the later tables
// are the harder ones for most children. The assumption weighs as much as this many sessions.
inline constexpr std::array<double, 3> kAssumedLapseShare = {0.05, 0.3, 0.6};
inline constexpr double kAssumedLapseWeight = 3;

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
