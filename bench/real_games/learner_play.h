// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// One simulated learner (memory_model.h) playing real games of the program session after session
// (child.h), with the classic draw or adaptive practice, and what it came to: the facts it knows
// before each session and long after, what the record says of each session.
#include <cstdint>
#include <string>
#include <vector>

#include "bench/real_games/memory_model.h"
#include "result/result.h"

namespace gq::real_games {

struct LearnerPlan {
  std::string program = "gorbel";
  std::string data;
  std::string folder;  // the learner's practice record goes here (made if missing)
  bool adaptive = false;
  uint32_t seed = 1;  // the learner: the same seed is the same child, whatever the draw
  int sessions = 15;
  int games = 4;    // a session's games
  int minutes = 2;  // each
  int skill = 7;
  int range = 9;
  std::vector<int> weekDays = {0, 2, 4};        // Monday, Wednesday, Friday
  int64_t firstDay = 20822;                     // Monday 2027-01-04, days since 1970
  double readFastest = 0.3, readSlowest = 1.0;  // seconds a ship, by learner
};

struct SessionFigures {
  int knownBefore = 0;  // facts known at the session's start
  int judgedAsks = 0;   // in the record, the session's games
  int foundAtOnce = 0;
  int hardestAsks = 0;           // of the judged asks, those of the learner's ten hardest facts
  bool hardestLearning = false;  // some of the ten hardest not known at the start
  // Where the asks went (for --verbose): of the judged asks, those of facts the learner did not
  // know at the start, and those of facts never asked in the record before; distinct facts.
  int unknownAsks = 0;
  int firstMeetings = 0;
  int distinct = 0;
  int unknownDistinct = 0;  // distinct facts asked that the learner did not know at the start
  int unknownAtStart = 0;
  // Of the judged asks, those of facts the learner knew at the start, and of them those found at
  // once: what this child reaches on facts it knows, the measure of the success band.
  int knownAsks = 0;
  int knownAtOnce = 0;
  // Of the ten hardest, those not known at the start, and the judged asks of them.
  int hardestUnknown = 0;
  int hardestUnknownAsks = 0;
};

struct LearnerRun {
  double readSeconds = 0;
  std::vector<SessionFigures> sessions;
  int knownAfter = 0;  // at the time of the session after the last
  int knownLater = 0;  // 28 days after the last session
};

Result<LearnerRun> PlayLearner(const LearnerPlan& plan, const ActrNumbers& n = {});

// "YYYY-MM-DD" of days since 1970-01-01.
std::string DateOfDay(int64_t day);

}  // namespace gq::real_games
