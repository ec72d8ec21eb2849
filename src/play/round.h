/*
 * Declares round functions that work on one Game passed by reference; two of them hand back a Next
 * value.
 */
#pragma once
#include <cstdint>

#include "state/problem_source.h"

namespace gq {

struct Game;
enum class Next;

// floor(RandomUnit * n): 0..n-1.
int16_t RandomBelow(Game& g, int n);

Next StartRound(Game& g);
void GenerateProblem(Game& g, int lane);
void DrawShipWithProblem(Game& g, int lane);
Next ChooseWantedAnswer(Game& g);

}  // namespace gq
