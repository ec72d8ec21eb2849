#pragma once

namespace gq {

struct Game;
enum class Next;

// The fire point of a lane's ship at the given step (where fire lines meet it).
struct FirePoint {
  int x, y;
};
FirePoint FirePointOf(const Game& g, int lane, int step);

// The shot at the faced lane; returns RecordHit or RecordMiss.
Next GorbelFire(Game& g);

}  // namespace gq
