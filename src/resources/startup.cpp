/*
 * Seeds the random numbers from the tick count, writes the starting values to the trace, then
 * fills the game's keys, settings, timings and sprites while two loading pictures are shown. One
 * reader of IMAGES.DAT stays open across both pictures, so its numbers are taken in a single pass.
 * A file that cannot be read ends the sequence with a RunTimeError, which RunOnHost reports.
 */
#include "resources/startup.h"

#include "platform/sound_input.h"
#include "platform/time_constants.h"
#include "resources/resource_files.h"
#include "state/game.h"

namespace gq {

int16_t SeedFromTicks(uint32_t ticks) {
  // Higher bits are dropped: ticks 0x11234 give 0x34 + 2 * 0x12 = 52 + 36 = 88.
  return static_cast<int16_t>((ticks & 0xFF) + 2 * ((ticks >> 8) & 0xFF));
}

namespace {

// Keeps a loading picture up for at least kLoadingPictureHold after it appeared.
void HoldPicture(Pc& pc, Nanos shownAt) {
  // Waits only for what is left of the hold, since time spent reading sprites counts towards it;
  // the difference is negative once the reading outlasts the hold.
  WaitFor(pc, shownAt + kLoadingPictureHold - pc.clock.now);
}

}  // namespace

void Startup(Game& g) {
  Pc& pc = g.pc;
  SetGraphicsMode(pc.screen);
  ClearScreen(pc.screen);

  int16_t seed = SeedFromTicks(ReadTickCounter(pc));
  SeedRandom(pc, seed);
  const GameSettings& start = g.start.settings;
  {
    TraceEvent startup = Emit(pc, trace_event::kStartup);
    startup.Int(trace_field::kSeed, seed)
        .Int(trace_field::kSkill, start.skillLevel)
        .Int(trace_field::kRange, start.problemRange)
        .Int(trace_field::kMinutes, start.runTimeMinutes)
        .Bool(trace_field::kJoystick, start.joystickControl)
        .Str(trace_field::kTables, TablesText(g.start.practice.tables))
        .Str(trace_field::kOps, OpsName(g.start.practice.ops));
    // The classic game's event stays as it always was; only adaptive practice names its mode.
    if (g.start.adaptive) startup.Str(trace_field::kMode, trace_mode::kAdaptive);
  }

  g.keyboardCommandKeys = std::string(kKeyboardCommandKeys);
  g.joystickCommandKeys = std::string(kJoystickCommandKeys);

  g.settings = g.start.settings;
  g.timing.gorbelFireDuration = 1000;
  g.timing.erasureInterval = 2000;
  g.timing.shipFireDuration = 15000;
  g.timing.splotchDelay = 4000;
  g.timing.moveShipToneDelay = 100;
  g.timing.gorbelFiringDelay = 4000;

  SetColors(pc.screen, 15, 0);
  LoadScreenImage(pc.screen, "GORBEL1.SCR");
  Nanos firstShown = pc.clock.now;
  // The built-in tables are compiled in (resources/tables.h): nothing to fill here.

  SpriteDataReader data = SpriteDataReader::Open("IMAGES.DAT");
  SpriteSet& s = g.sprites;
  // The data has no block names, so this order must match the file's: a block moved or resized
  // shifts the numbers of every later one.
  for (SpriteBlock* block :
       {&s.UpperScenerySprite, &s.BuildingSprite1, &s.BuildingSprite2, &s.BuildingSprite3,
        &s.ShipSprite1, &s.ShipSprite2, &s.ShipSprite3, &s.ShipSprite4, &s.ShipSprite5,
        &s.GorbelHead1, &s.GorbelHead2, &s.GorbelHead3, &s.GorbelFiringHead, &s.DivisionGlyph,
        &s.MultiplicationGlyph}) {
    data.ReadBlock(*block);
  }
  HoldPicture(pc, firstShown);

  ClearScreen(pc.screen);
  // Taken between the clearing and the next picture, while the corner is still blank.
  CaptureSprite(pc.screen, 0, 0, 6, 6, g.blankGlyph);
  LoadScreenImage(pc.screen, "GORBEL2.SCR");
  Nanos secondShown = pc.clock.now;
  data.ReadBlock(s.LowerScenerySprite);
  g.records.lowHits = 1000;
  g.records.lowMisses = 1000;
  data.Close();
  HoldPicture(pc, secondShown);
}

}  // namespace gq
