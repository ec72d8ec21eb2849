// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Simulated children who play real games of the program: the built `gorbel --headless` runs as
// a child process, its script read from a pipe that grows as the child decides, its trace read
// back line by line from another pipe, its practice record in a folder of the caller's, and the
// day of each session set by running it under faketime (the program has no clock option).
//
// A child sees the game only as a player would: the three ships' problems, the wanted answer,
// where the head is facing and what each shot did. On each ask (a wanted answer chosen, or the
// same answer still wanted after a wrong shot) PlaySession calls Child::onAsk with what the
// screen shows; the child answers with the lane it believes carries the answer and how long it
// took to read and find it. The fire key is then pressed at the first moment from the ask plus
// that reading time at which the head faces that lane (at once when it already does; the
// script goes in steps of at most 20 ms). The game takes a key at its next pass, after moving
// the head if its step falls there: a key pressed in the last milliseconds of a facing fires at
// the next lane, as it would for a child at the keyboard (Outcome::aimed tells). After each
// shot, and when an ask ends unanswered, Child::onOutcome tells the child what happened, so
// that a memory model can learn from it.
//
// Usage:
//   gq::real_games::Child child;
//   child.onAsk = [](const gq::real_games::Ask& a) {
//     for (int l = 1; l <= 3; ++l)
//       if (a.lanes[l] && gq::FactAnswer(*a.lanes[l]) == a.wanted) return Choice{l, 150};
//     return Choice{};  // does not know: fires at nothing
//   };
//   gq::real_games::SessionPlan plan;
//   plan.program = "build/gorbel";  plan.data = "data";
//   plan.history = dir + "/history.sqlite";  plan.player = "Ana";
//   plan.startedAt = "2027-01-04 16:00:00";  plan.games = 3;  plan.adaptive = true;
//   gq::Result<gq::real_games::SessionResult> r = gq::real_games::PlaySession(plan, child);
//   gq::Result<std::vector<gq::StoredGame>> games =
//       gq::real_games::ReadRecord(plan.history, plan.player);
//
// Every callback runs on the caller's thread; a Child may keep state between calls (and between
// sessions). Nothing here is used by the program itself.
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "record/game_record.h"
#include "report/fact_standing.h"
#include "result/result.h"

namespace gq::real_games {

// What the screen shows when an answer is wanted.
struct Ask {
  int wanted = 0;                            // the answer the gorbel wants
  std::array<std::optional<Fact>, 4> lanes;  // lanes 1..3 (index 0 unused); empty: no ship
  int tries = 0;          // wrong shots already fired at this answer (0 on a fresh ask)
  double gameMs = 0;      // emulated milliseconds since the game began
  double traceMs = 0;     // the trace's time of the ask (since the program started)
  int game = 0;           // the game of the session, from 0
  std::string startedAt;  // the session's local date and time, "YYYY-MM-DD HH:MM:SS"
};

// The child's answer to an ask.
struct Choice {
  int lane = 0;          // 1..3: the lane the child fires at; 0: it fires at nothing this ask
  double readingMs = 0;  // from the ask to the moment it is ready to fire
};

enum class OutcomeKind {
  Hit,         // the shot hit a ship carrying the wanted answer
  Miss,        // the shot hit a ship whose answer is not the wanted one
  Elsewhere,   // the answer was found on another ship carrying it too (a twin ship)
  Unanswered,  // the ask ended without a shot of the child's: a ship arrived, the round or
               // the game ended, or the child chose no lane
};

// What one ask came to. A hit tells Hit (firedAt: the hit ship's fact; asked: every ship's fact
// that carried the answer), and then Elsewhere once for each other ship that carried it (asked:
// that ship's fact alone; firedAt: the hit one). A wrong shot tells Miss (firedAt: the fact
// fired at; asked: the facts that carried the answer), and the child is asked again (Ask::tries
// one more). An ask ended without a hit tells Unanswered (asked as for Miss).
struct Outcome {
  OutcomeKind kind = OutcomeKind::Unanswered;
  int wanted = 0;
  std::optional<Fact> firedAt;  // the fact on the ship fired at (Hit, Miss, Elsewhere)
  bool aimed = true;            // the shot went to the lane the child chose (Hit, Miss)
  std::vector<Fact> asked;      // the facts whose ships carried the wanted answer
  double gameMs = 0;            // when it happened, emulated milliseconds since the game began
  double fromAskMs = 0;         // from the ask (or the wrong shot before) to the shot
  int game = 0;
  bool shipArrived = false;  // Unanswered: a ship reached a building while it was asked
};

struct Child {
  std::function<Choice(const Ask&)> onAsk;
  std::function<void(const Outcome&)> onOutcome;  // may be empty
};

// One session: `games` games of `minutes` minutes played one after another, each a run of the
// program with its own seed, all on the date and time given (faketime starts each run's clock
// there, the next run later by the length of the games before it).
struct SessionPlan {
  std::string program = "gorbel";  // the built program
  std::string data;                // its game files (--data), "" for the default
  std::string history;             // the practice record, a database file (--history)
  std::string player = "Child";    // --player
  // The first game's date and time; the runs' time zone is UTC, so it is their local time too.
  std::string startedAt = "2027-01-04 16:00:00";
  int games = 1;
  int minutes = 2;               // 1..5
  int skill = 7;                 // 1..9
  int range = 9;                 // 3, 6 or 9
  std::string ops = "multiply";  // both, multiply or divide
  std::string tables;            // "" for all, "2,5"
  bool adaptive = false;
  uint32_t seed = 1;     // --ticks of the first game (the next games: seed+1, ...)
  std::string traceDir;  // when set, each game's trace is kept there as game-N.jsonl
};

// What the session came to, as the child saw it.
struct SessionResult {
  int asks = 0;  // fresh asks (a wanted answer chosen)
  int hits = 0;
  int misses = 0;
  int unanswered = 0;
  int gamesPlayed = 0;
};

// Plays the session; fails (with the program's own message) when the program cannot be run or
// ends with a status other than 0.
Result<SessionResult> PlaySession(const SessionPlan& plan, Child& child);

// The player's games in the record, oldest first, with their facts.
Result<std::vector<StoredGame>> ReadRecord(const std::string& history, const std::string& player);

// What the report says of each fact of the player's record (SummariseFacts and StandingOf).
Result<std::map<Fact, Standing>> ReadStandings(const std::string& history,
                                               const std::string& player);

}  // namespace gq::real_games
