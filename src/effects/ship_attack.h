#pragma once

namespace gq {

struct Game;
enum class Next;

Next ShipAttack(Game& g);

}  // namespace gq
