#include "adaptive/adaptive_play.h"

#include "platform/trace_names.h"
#include "trace_reader/trace_record.h"

namespace gq::adaptive {

std::optional<Problem> Deal(AdaptivePlay& a, int lane) {
  std::optional<Problem> p;
  if (a.scheduler) {
    p = NextProblem(*a.scheduler, lane);
  } else if (a.replayed < a.replay.size()) {
    p = a.replay[a.replayed++];
  } else if (!a.ranOut) {
    // Set before the call, so the message is sent once and later calls just return nullopt.
    a.ranOut = true;
    if (a.onMessage) {
      a.onMessage(
          "the script's \"# adaptive\" lines have no problem left; the game draws the rest "
          "itself");
    }
  }
  if (p && a.onDealt) a.onDealt(*p);
  return p;
}

namespace {

// The problems on the field whose answer is the wanted one.
std::vector<Problem> Asked(const AdaptivePlay& a) {
  std::vector<Problem> asked;
  if (!a.wanted) return asked;
  // Several lanes can share an answer: with 12 wanted, 3 x 4 and 2 x 6 are both asked, and one
  // wrong shot misses both.
  for (int lane = 1; lane <= 3; ++lane) {
    const auto& p = a.lanes[static_cast<std::size_t>(lane)];
    if (p && Answer(*p) == *a.wanted) asked.push_back(*p);
  }
  return asked;
}

}  // namespace

void FollowTrace(AdaptivePlay& a, std::string_view line) {
  // Only the few events that matter are read whole.
  const std::string_view event = TraceLineEvent(line);
  if (event != trace_event::kProblem && event != trace_event::kWanted &&
      event != trace_event::kFire && event != trace_event::kAttack && event != trace_event::kGame &&
      event != trace_event::kSetting) {
    return;
  }
  std::optional<TraceRecord> ev = ParseTraceLine(line);
  if (!ev) return;
  if (ev->ev == trace_event::kSetting) {
    // A new range in the options menu: the session goes on over the problems it now gives.
    const int64_t range = ev->Int(trace_field::kValue);
    if (a.scheduler && ev->Str(trace_field::kName) == trace_setting::kProblemRange && range >= 1 &&
        range <= 9 && range != a.scheduler->scope.range) {
      Scope scope = a.scheduler->scope;
      scope.range = static_cast<int>(range);
      Scheduler now = Rescope(*a.scheduler, scope, a.record);
      a.scheduler = std::move(now);
    }
  } else if (ev->ev == trace_event::kGame) {
    a.lanes = {};
    a.wanted.reset();
    if (a.scheduler) StartGame(*a.scheduler);
  } else if (ev->ev == trace_event::kProblem) {
    const int64_t lane = ev->Int(trace_field::kLane);
    if (lane < 1 || lane > 3) return;
    Problem p{ev->Str(trace_field::kOp) == "%", static_cast<int>(ev->Int(trace_field::kFirst, 0)),
              static_cast<int>(ev->Int(trace_field::kSecond, 0))};
    a.lanes[static_cast<std::size_t>(lane)] = p;
  } else if (ev->ev == trace_event::kWanted) {
    a.wanted = static_cast<int>(ev->Int(trace_field::kValue, -1));
  } else if ((ev->ev == trace_event::kFire && !ev->Bool(trace_field::kHit, true)) ||
             ev->ev == trace_event::kAttack) {
    const std::vector<Problem> asked = Asked(a);
    if (asked.empty()) return;
    if (a.scheduler) {
      for (const Problem& p : asked) Missed(*a.scheduler, p);
    }
    if (a.onMissed) a.onMissed(asked);
  }
}

}  // namespace gq::adaptive
