#pragma once
// The program-wide records of the game: everything lives from start-up to the end.
#include <cstdint>
#include <string>

#include "platform/pc.h"
#include "platform/sprite.h"
#include "state/play_state.h"
#include "state/problem_source.h"
#include "state/score_records.h"
#include "state/sprite_set.h"
#include "values/starting_values.h"

namespace gq {

// Where control goes next: every screen and play operation hands on to one of these.
enum class Next {
  TitleWait,
  OptionsMenu,
  ReturnToTitle,
  StartNewGame,
  ShowScoreScreen,
  StartRound,
  ChooseWantedAnswer,
  GameTick,
  AdvanceShip,
  GorbelFire,
  RecordHit,
  RecordMiss,
  ShipAttack,
  QuitGame,
};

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

struct Game {
  explicit Game(Pc& machine) : pc(machine) {}

  Pc& pc;
  StartingValues start;  // what the run started from, given before start-up (practice set too)
  ProblemSource problemSource;  // adaptive practice: who chooses each new ship's problem
  GameSettings settings;
  TimingValues timing;
  ScoreRecords records;
  PlayState play;
  std::string keyboardCommandKeys;
  std::string joystickCommandKeys;
  SpriteSet sprites;
  SpriteBlock blankGlyph = SpriteBlock(9);       // 18 bytes: a 7x7 capture
  SpriteBlock optionMarker = SpriteBlock(16);    // 32 bytes: a 9x9 capture
  SpriteBlock captureBuffer = SpriteBlock(201);  // 402 bytes: a 56x27 capture
  std::string lastKey;
  int16_t startMinute = 0;
};

}  // namespace gq
