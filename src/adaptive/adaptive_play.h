#pragma once
// Adaptive practice in a run: deals each new ship's problem (from the scheduler, or from the
// problems a recording lists when it is replayed), and follows the game's trace to learn which
// asked problems were missed (a wrong shot while they were asked, a ship reaching a building).
#include <array>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "adaptive/scheduler.h"

namespace gq::adaptive {

struct AdaptivePlay {
  std::optional<Scheduler> scheduler;  // none: replaying
  std::vector<PlayedGame> record;      // what the scheduler started from
  std::vector<Problem> replay;         // the problems to deal, in order, when replaying
  std::size_t replayed = 0;

  // Told of each problem dealt (a recording writes it), of the asked problems after a miss (the
  // host shows their answers), and once when a replay has no problem left to deal.
  std::function<void(const Problem&)> onDealt;
  std::function<void(const std::vector<Problem>&)> onMissed;
  std::function<void(const std::string&)> onMessage;

  // What the trace said so far.
  std::array<std::optional<Problem>, 4> lanes;  // lanes 1..3
  std::optional<int> wanted;
  bool ranOut = false;
};

// The problem for the new ship of lane; nullopt when a replay has run out (the game then draws
// its own, and onMessage says so once).
std::optional<Problem> Deal(AdaptivePlay& a, int lane);

// One finished trace line of the game.
void FollowTrace(AdaptivePlay& a, std::string_view line);

}  // namespace gq::adaptive
