#pragma once
// The values a run starts from: the game's settings and the practice set, with their text forms.
// A leaf: the game, the settings readers, the record and the hosts all share it.
#include <cstdint>
#include <string>

namespace gq {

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

}  // namespace gq
