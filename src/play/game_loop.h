#pragma once

namespace gq {

struct Game;
enum class Next;

Next GameTick(Game& g);
Next DispatchKey(Game& g);
Next RecordHit(Game& g);
Next RecordMiss(Game& g);

// The pace limit of the current skill level.
int PaceLimitNow(const Game& g);

}  // namespace gq
