#pragma once
// Adaptive practice joined to a run: the game asks it for each new ship's problem, it follows
// the game's trace, writes the problems dealt into the host's recording and has the host show
// the answer after a miss. Shared by the desktop, headless and browser programs.
#include <memory>
#include <string>
#include <vector>

#include "adaptive/adaptive_play.h"
#include "record/game_record.h"
#include "state/problem_source.h"
#include "values/starting_values.h"

namespace gq {

class Host;
struct Pc;

// The scope of the starting values: their range, tables and operations.
adaptive::Scope ScopeOf(const StartingValues& start);
// Today as days since 1970 on the local calendar.
int64_t LocalToday();

// Adaptive practice dealing the problems of a replay, in order.
std::unique_ptr<adaptive::AdaptivePlay> ReplayAdaptive(std::vector<adaptive::Problem> problems);
// Adaptive practice from the player's games (empty for a new player).
std::unique_ptr<adaptive::AdaptivePlay> ScheduleAdaptive(
    const StartingValues& start, const std::vector<adaptive::PlayedGame>& record);
// The same from the games as the practice record keeps them (the page's, read from its JSON).
std::unique_ptr<adaptive::AdaptivePlay> ScheduleAdaptiveFromRecord(
    const StartingValues& start, const std::vector<GameRecord>& games);

// Adaptive practice for another player from the next game on (a class's next child): the
// scheduler starts afresh from their games; what it tells the host stays as it was.
void RescheduleAdaptive(adaptive::AdaptivePlay& a, const StartingValues& start,
                        const std::vector<adaptive::PlayedGame>& record);
// The same from the games as the practice record keeps them (the page's).
void RescheduleAdaptiveFromRecord(adaptive::AdaptivePlay& a, const StartingValues& start,
                                  const std::vector<GameRecord>& games);

// Listens to pc's trace and talks to host; the returned source goes into the game. Both must
// outlive the run.
ProblemSource AttachAdaptive(adaptive::AdaptivePlay& a, Pc& pc, Host& host);

}  // namespace gq
