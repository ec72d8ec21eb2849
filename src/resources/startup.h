#pragma once
// Start-up: the settings and timing values with their start values, the game's sprite blocks,
// and the start-up sequence that loads them.
#include <cstdint>
#include <string>

#include "platform/sprite.h"

namespace gq {

struct Game;

struct GameSettings {
  int16_t skillLevel = 7;
  int16_t problemRange = 9;
  int16_t runTimeMinutes = 2;
  bool joystickControl = false;
};

// Which problems a game deals. With nothing chosen (no tables, both operations) they are the
// original's.
enum class PracticeOps : int8_t { Both, Multiply, Divide };
struct PracticeSet {
  uint16_t tables = 0;  // bit n set: table n (1..9) is practised; 0: no tables chosen
  PracticeOps ops = PracticeOps::Both;
};

// What a run starts with, given before start-up (the original's values unless a person chose
// others).
struct StartingValues {
  GameSettings settings;
  PracticeSet practice;
  bool adaptive = false;  // adaptive practice: the player's record chooses the problems
};

// "2,5" for tables 2 and 5; empty when no tables are chosen.
std::string TablesText(uint16_t tables);
// "both", "multiply" or "divide".
const char* OpsName(PracticeOps ops);

// Delay counts of the play, in delay units.
struct TimingValues {
  int16_t gorbelFireDuration = 0;
  int16_t erasureInterval = 0;
  int16_t shipFireDuration = 0;
  int16_t splotchDelay = 0;
  int16_t moveShipToneDelay = 0;
  int16_t gorbelFiringDelay = 0;
  int16_t buildingVectorDuration = 0;  // never given a value: stays 0
};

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

// The tick count's two low bytes give the seed: bits 0-7 plus twice bits 8-15 (0..765).
int16_t SeedFromTicks(uint32_t ticks);

// Runs the start-up sequence; the program then enters the title.
void Startup(Game& g);

}  // namespace gq
