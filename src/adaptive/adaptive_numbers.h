#pragma once
// Every number of adaptive practice, each with the reason it has its value.
#include <array>

namespace gq::adaptive {

// Leitner boxes: 0 is a fact never asked; a fact found at its first chance in a session moves up
// one box, up to the box below the top; the top box holds the mastered facts (mastery.h).
inline constexpr int kTopBox = 5;
// A fact never asked is a probe: found at once at its first ask it is placed here, for spaced
// review, not taught again; found late or missed it starts learning in box 1.
inline constexpr int kPlacedBox = 3;
// Mastered: found at once in this many separate sessions since the last miss,
inline constexpr int kMasterySessions = 3;
// spanning at least a week (a fact that lasts over a week of days lasts).
inline constexpr int kMasterySpanDays = 7;

// Sessions between two sessions that ask a fact of box 1..4: each box doubles the spacing, the
// classic Leitner schedule (retrieval spread out over sessions is what makes facts last).
inline constexpr std::array<int, kTopBox> kSessionsBetween = {0, 1, 2, 4, 8};
// The top box comes back once a month, counted in days: a known fact is checked now and then.
inline constexpr int kTopBoxDays = 30;

// The share of problems a session aims to have found at the first chance: about 75 to 80 %, hard
// enough to teach and easy enough to keep a child playing, at most this much (a child who finds
// nearly every known fact at once);
inline constexpr double kTargetMost = 0.78;
// and at least this far below what this child finds at once of the facts in the top boxes (a
// child who reads slowly misses first chances of facts it knows: a target at its rate on known
// facts would leave no ship for a fact to learn). In real games 0.05 kept the learners ahead of
// the classic draw most often; 0, 0.10 and the old 0.78 of that rate did a little worse. While the estimate is at the target or above, a ship gets a fact that may be
// missed (a probe, or the weakest not asked yet); below it, one that should be found, though
// every due fact is still asked.
inline constexpr double kTargetBelowTopBoxes = 0.05;
// The boxes whose facts tell what the child reaches on facts it knows.
inline constexpr int kTopBoxesFrom = 4;
// Before the record tells, what a child reaches on the facts of the top boxes.
inline constexpr double kAssumedTopSuccess = 0.95;
// The chance to find a fact asked again in the same session: it was just found, or its answer
// was just shown.
inline constexpr double kAgainSuccess = 0.97;
// Before the record says otherwise, the chance to find at every first chance in a session a
// fact of box 0 (a probe beyond the first tables), 1 (being learnt) .. 5: what a box means.
inline constexpr std::array<double, kTopBox + 1> kAssumedSuccess = {0.4,  0.6, 0.75,
                                                                    0.85, 0.9, 0.95};
// The same for a probe of the first tables of the teaching order: a beginner is expected to know
// most of them.
inline constexpr double kAssumedOpening = 0.85;
// The record's own share takes over from the assumed one as it gathers this many sessions of
// facts in a box: a few sessions do not tell much.
inline constexpr double kAssumedWeight = 10;

// Facts newly entering learning a session (probes missed, in today's games already in the record
// and in this run): a child takes in a handful at a time.
// The model bench masters soonest at eight, the most of the four to eight a child takes in:
// median 11 sessions against 12.5 at six and 13 at four, which hold the late tables back.
inline constexpr int kEnterLearningPerSession = 8;

// No fact more than this many times in one game unless it was missed in it: more is drill, not
// practice, and leaves too few ships for the other facts.
inline constexpr int kMostInAGame = 3;
// Below the target, a due fact not asked yet comes at the latest after this many other ships:
// a session shows at least a good share of the facts that are due or being learnt.
inline constexpr int kDueAtLeastOneIn = 3;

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
// factor) are what a beginner is expected to know: their probes are expected to be found.
inline constexpr int kOpeningTables = 4;

}  // namespace gq::adaptive
