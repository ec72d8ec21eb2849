#pragma once
#include "platform/sprite.h"

namespace gq {

// The sixteen blocks of the sprite data file, in file order, each in a container of its fixed
// number of integers.
struct SpriteSet {
  SpriteBlock UpperScenerySprite = SpriteBlock(486);
  SpriteBlock BuildingSprite1 = SpriteBlock(105);
  SpriteBlock BuildingSprite2 = SpriteBlock(147);
  SpriteBlock BuildingSprite3 = SpriteBlock(95);
  SpriteBlock ShipSprite1 = SpriteBlock(143);
  SpriteBlock ShipSprite2 = SpriteBlock(125);
  SpriteBlock ShipSprite3 = SpriteBlock(173);
  SpriteBlock ShipSprite4 = SpriteBlock(186);
  SpriteBlock ShipSprite5 = SpriteBlock(119);
  SpriteBlock GorbelHead1 = SpriteBlock(137);
  SpriteBlock GorbelHead2 = SpriteBlock(148);
  SpriteBlock GorbelHead3 = SpriteBlock(236);
  SpriteBlock GorbelFiringHead = SpriteBlock(19);
  SpriteBlock DivisionGlyph = SpriteBlock(16);
  SpriteBlock MultiplicationGlyph = SpriteBlock(17);
  SpriteBlock LowerScenerySprite = SpriteBlock(1259);
};

const SpriteBlock& ShipSprite(const SpriteSet& s, int kind);          // kind 1..5
const SpriteBlock& BuildingSprite(const SpriteSet& s, int building);  // building 1..3

}  // namespace gq
