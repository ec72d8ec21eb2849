/*
 * Runs play one pass at a time and returns the step that must follow. GameTick lets time pass,
 * tests for the end, moves the head and then picks a ship advance, a joystick shot or a key, in
 * that order. The pacing counter links the parts: GameTick counts it up to the skill's limit, and
 * RecordMiss sets it to that limit to force an advance.
 */
#include "play/game_loop.h"

#include <string>

#include "glyphs/glyphs.h"
#include "platform/sound_input.h"
#include "platform/time_constants.h"
#include "play/delay.h"
#include "play/head_sweep.h"
#include "resources/startup.h"
#include "resources/tables.h"
#include "state/game.h"

namespace gq {
namespace {

int TwoDigits(const std::string& text, std::size_t at) {
  return (text[at] - '0') * 10 + (text[at + 1] - '0');
}

// The run-time test: is the game's time over by the clock?
bool TimeIsOver(Game& g) {
  const std::string clock = ReadClock(g.pc);
  // Counting from the end of the text finds minutes and seconds whatever stands before them.
  const int m = TwoDigits(clock, clock.size() - 5);
  const int s = TwoDigits(clock, clock.size() - 2);
  const int minutesLeft = g.play.endMinute - m;
  // In the end minute itself the seconds decide. More than 10 minutes left means the clock has
  // passed the hour: with endMinute 59 and minute 0 the difference is 59, so time is over.
  return minutesLeft < 0 || minutesLeft > 10 || (minutesLeft == 0 && s >= g.play.startSecond);
}

}  // namespace

int PaceLimitNow(const Game& g) {
  return PaceLimit[g.settings.skillLevel];
}

Next GameTick(Game& g) {
  PlayState& p = g.play;
  WaitFor(g.pc, kPassDuration);
  // The clock is read only once the counter is above 10, so the first passes after a reset skip
  // the test.
  if (p.pacingCounter > 10 && TimeIsOver(g)) {
    Emit(g.pc, trace_event::kEnd).Str(trace_field::kReason, "time");
    return Next::ShowScoreScreen;
  }
  p.pacingCounter = static_cast<int16_t>(p.pacingCounter + 1);
  const int limit = PaceLimitNow(g);
  const int q = limit / 4;
  const int c = p.pacingCounter;
  // With a limit of 40 the head steps at counts 1, 10, 20 and 30.
  if (c == 1 || c == q || c == 2 * q || c == 3 * q) HeadStep(g);
  if (c > limit) {
    p.pacingCounter = 0;
    return Next::AdvanceShip;
  }
  if (g.settings.joystickControl && (GamePortByte(g.pc) & kButton1Bit) == 0)
    return Next::GorbelFire;
  return DispatchKey(g);
}

Next DispatchKey(Game& g) {
  std::string key = PollKey(g.pc);
  // Searching for an empty string succeeds at position 0, which would count as command 1.
  if (key.empty()) key.assign(1, '\x01');
  const std::string& keys =
      g.settings.joystickControl ? g.joystickCommandKeys : g.keyboardCommandKeys;
  // A key's command number is its position in the string plus one; 0 means no command.
  const std::size_t found = keys.find(key);
  const int n = found == std::string::npos ? 0 : static_cast<int>(found) + 1;
  if (n >= kFirstEndKey && n <= kLastEndKey) {
    Emit(g.pc, trace_event::kEnd).Str(trace_field::kReason, "key");
    return Next::ShowScoreScreen;
  }
  if (g.settings.joystickControl) {
    return n == kJoystickQuitKey ? Next::QuitGame : Next::GameTick;
  }
  if (n >= kFirstFireKey && n <= kLastFireKey) return Next::GorbelFire;
  if (n == kKeyboardQuitKey) return Next::QuitGame;
  return Next::GameTick;
}

Next RecordHit(Game& g) {
  ScoreRecords& r = g.records;
  r.hits = static_cast<int16_t>(r.hits + 1);
  DrawNumber(g, r.hits, 3, 40, 184);
  return Next::ChooseWantedAnswer;
}

Next RecordMiss(Game& g) {
  ScoreRecords& r = g.records;
  r.misses = static_cast<int16_t>(r.misses + 1);
  DrawNumber(g, r.misses, 3, 168, 184);
  g.play.pendingAdvanceLane = g.play.targetLane;
  // The next GameTick raises the counter past the limit and so returns AdvanceShip, unless time is
  // over first.
  g.play.pacingCounter = static_cast<int16_t>(PaceLimitNow(g));
  Delay(g.pc, 2000);
  return Next::GameTick;
}

}  // namespace gq
