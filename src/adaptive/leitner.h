#pragma once
// The Leitner box of each fact of a player, from the games of the player's record. A session is
// a day of practice: the games of one calendar day.
#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include "adaptive/adaptive_numbers.h"
#include "adaptive/mastery.h"
#include "adaptive/problem.h"

namespace gq::adaptive {

// What one game (or session) tells about one fact while it was asked.
struct Outcome {
  int asked = 0;        // times it was the wanted answer's problem
  int found = 0;        // times it was hit while asked
  int firstChance = 0;  // times the first shot hit it while the head faced it the first time
  int confused = 0;     // wrong shots fired while it was asked
  Outcome& operator+=(const Outcome& o) {
    asked += o.asked;
    found += o.found;
    firstChance += o.firstChance;
    confused += o.confused;
    return *this;
  }
};

// One game of the record: its day (days since 1970-01-01, local calendar) and its facts.
struct PlayedGame {
  int64_t day = 0;
  std::map<Problem, Outcome> facts;
};

struct FactBox {
  int box = 0;           // 0 never asked, 1 being learnt .. kTopBox known for long
  int lastSession = -1;  // the session it was last asked in
  int64_t lastDay = 0;   // and that session's day
  int64_t firstDay = 0;  // the day it was first asked
  bool missed = false;   // not found, or taken for another, in its last session
  int sessions = 0;      // sessions in which it was asked
  int lapses = 0;        // of them, those in which it was not found at every first chance (its
                         // first, the probe, only when missed)
  AtOnceRun atOnce;      // the sessions found at once since it was last missed
};

// How often the facts of one box were found at every first chance in a session.
struct BoxRate {
  int sessions = 0;  // sessions that asked a fact while it was in the box
  int atOnce = 0;    // of them, those in which it was found at every first chance
};

struct Boxes {
  std::map<Problem, FactBox> facts;
  int session = 0;       // the session of today: sessions before it are 0..session-1
  int enteredToday = 0;  // facts first asked today and missed (in games already in the record)
  std::map<Problem, int> askedToday;       // asks of each fact in today's games in the record
  std::array<BoxRate, kTopBox + 1> byBox;  // the boxes the facts were in when asked
  BoxRate openingFirst;  // facts of the opening tables the first time they were asked
};

SessionResult ResultOf(const Outcome& session);

// The box after a session in which the fact had these outcomes (asked at least once): a probe
// (box 0) found at once is placed in kPlacedBox, else it starts learning in box 1; a fact found
// at once at every ask goes up one box, to the top only once mastered; one not found, or taken
// for another, goes back to box 1; one found late stays.
int NextBox(int box, const Outcome& session, bool masteredAfter);

// Every fact's box from the record's games (any order), for a session on day today.
Boxes BoxesFromHistory(const std::vector<PlayedGame>& games, int64_t today);

// The fact's session has come: its box's spacing has passed since it was last asked.
bool IsDue(const FactBox& f, int session, int64_t today);

}  // namespace gq::adaptive
