#pragma once

namespace gq {

struct Game;
enum class Next;

Next ShowScoreScreen(Game& g);

}  // namespace gq
