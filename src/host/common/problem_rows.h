#pragma once
// Where the game draws each ship's problem on its picture, for a host that shows the problems
// again, larger, beside the picture (the page on a small screen).
#include "resources/tables.h"

namespace gq {

// The picture row of the middle of a ship's problem, by lane 1..3, step 1..6 and ship kind 1..5
// (as the "problem" and "advance" trace events give them), or -1 for one the game has not.
inline int ProblemMiddleRow(int lane, int step, int kind) {
  if (lane < 1 || lane > 3 || step < 1 || step > 6 || kind < 1 || kind > 5) return -1;
  return ProblemTextTop(lane, step, kind) + kProblemGlyphRows / 2;
}

}  // namespace gq
