/*
 * Builds the state of adaptive practice, either from a fixed list of problems or from a schedule
 * made of past games, and ties it to a running game. AttachAdaptive sets the callbacks that speak
 * to the host, then adds a trace listener that updates the state; the source it returns deals from
 * that same state, lane by lane. Listener and source hold references to the state, so it must stay
 * at its address while either can still be called.
 */
#include "adaptive_run.h"

#include <iostream>

#include "adaptive/from_record.h"
#include "host/common/script.h"
#include "platform/host.h"
#include "platform/pc.h"
#include "record/game_recorder.h"

namespace gq {

adaptive::Scope ScopeOf(const StartingValues& start) {
  return AdaptiveScope(start);
}

int64_t LocalToday() {
  // A date that gives no day number counts as day 0, 1970-01-01.
  return DayNumber(WallTimeNow().localText).value_or(0);
}

std::unique_ptr<adaptive::AdaptivePlay> ReplayAdaptive(std::vector<adaptive::Problem> problems) {
  auto a = std::make_unique<adaptive::AdaptivePlay>();
  a->replay = std::move(problems);
  return a;
}

std::unique_ptr<adaptive::AdaptivePlay> ScheduleAdaptive(
    const StartingValues& start, const std::vector<adaptive::PlayedGame>& record) {
  auto a = std::make_unique<adaptive::AdaptivePlay>();
  a->record = record;
  a->scheduler = adaptive::StartSession(ScopeOf(start), record, LocalToday());
  return a;
}

std::unique_ptr<adaptive::AdaptivePlay> ScheduleAdaptiveFromRecord(
    const StartingValues& start, const std::vector<GameRecord>& games) {
  return ScheduleAdaptive(start, adaptive::PlayedGames(games));
}

void RescheduleAdaptive(adaptive::AdaptivePlay& a, const StartingValues& start,
                        const std::vector<adaptive::PlayedGame>& record) {
  std::unique_ptr<adaptive::AdaptivePlay> fresh = ScheduleAdaptive(start, record);
  // Only the contents are replaced, never the object, so the references and callbacks set by
  // AttachAdaptive still hold. The lanes and the wanted problem belong to the former player's
  // ships and are cleared with them.
  a.record = std::move(fresh->record);
  a.scheduler = std::move(fresh->scheduler);
  a.lanes = {};
  a.wanted.reset();
}

void RescheduleAdaptiveFromRecord(adaptive::AdaptivePlay& a, const StartingValues& start,
                                  const std::vector<GameRecord>& games) {
  RescheduleAdaptive(a, start, adaptive::PlayedGames(games));
}

ProblemSource AttachAdaptive(adaptive::AdaptivePlay& a, Pc& pc, Host& host) {
  a.onDealt = [&host](const adaptive::Problem& p) {
    host.RecordComment("adaptive " + adaptive::ScriptText(p));
  };
  a.onMissed = [&host](const std::vector<adaptive::Problem>& asked) {
    std::string text;
    for (const adaptive::Problem& p : asked) {
      // Several problems are parted by three spaces: "7 X 8 = 56   56 % 7 = 8".
      if (!text.empty()) text += "   ";
      text += adaptive::AnswerText(p);
    }
    host.ShowAnswer(text);
  };
  a.onMessage = [&host](const std::string& message) {
    std::cerr << "gorbel: " << message << "\n";
    host.Notify(message);
  };
  pc.trace.listeners.push_back([&a](std::string_view line) { adaptive::FollowTrace(a, line); });
  return [&a](int lane) -> std::optional<ChosenProblem> {
    std::optional<adaptive::Problem> p = adaptive::Deal(a, lane);
    if (!p) return std::nullopt;
    return ChosenProblem{p->divide, p->first, p->second};
  };
}

}  // namespace gq
