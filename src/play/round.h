#pragma once
#include <cstdint>
#include <functional>
#include <optional>

namespace gq {

struct Game;
enum class Next;

// A problem chosen outside the game for a new ship, as printed: "7 X 8" is {false, 7, 8}, "56 % 7"
// {true, 56, 7}. The game still makes every random draw of a problem, in the same order.
struct ChosenProblem {
  bool divide = false;
  int first = 0;
  int second = 0;
};
// Asked for each new ship's problem (lane 1..3); nullopt: the game's own draws decide.
using ProblemSource = std::function<std::optional<ChosenProblem>(int lane)>;

// floor(RandomUnit * n): 0..n-1.
int16_t RandomBelow(Game& g, int n);

Next StartRound(Game& g);
void GenerateProblem(Game& g, int lane);
void DrawShipWithProblem(Game& g, int lane);
Next ChooseWantedAnswer(Game& g);

}  // namespace gq
