#pragma once

namespace gq {

struct Game;
enum class Next;

Next AdvanceShip(Game& g);

}  // namespace gq
