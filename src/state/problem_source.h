#pragma once
#include <functional>
#include <optional>

namespace gq {

// A problem chosen outside the game for a new ship, as printed: "7 X 8" is {false, 7, 8}, "56 % 7"
// {true, 56, 7}. The game still makes every random draw of a problem, in the same order.
struct ChosenProblem {
  bool divide = false;
  int first = 0;
  int second = 0;
};
// Asked for each new ship's problem (lane 1..3); nullopt: the game's own draws decide.
using ProblemSource = std::function<std::optional<ChosenProblem>(int lane)>;

}  // namespace gq
