/*
 * Picks a block of the caller's SpriteSet by number; the reference returned is valid only as long
 * as that set.
 */
#include "state/sprite_set.h"

namespace gq {

const SpriteBlock& ShipSprite(const SpriteSet& s, int kind) {
  switch (kind) {
    case 1:
      return s.ShipSprite1;
    case 2:
      return s.ShipSprite2;
    case 3:
      return s.ShipSprite3;
    case 4:
      return s.ShipSprite4;
    // Takes 5 and also every number outside 1..5.
    default:
      return s.ShipSprite5;
  }
}

const SpriteBlock& BuildingSprite(const SpriteSet& s, int building) {
  switch (building) {
    case 1:
      return s.BuildingSprite1;
    case 2:
      return s.BuildingSprite2;
    default:
      return s.BuildingSprite3;
  }
}

}  // namespace gq
