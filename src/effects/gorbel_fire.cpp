/*
 * Plays one shot at the faced lane and settles it. Sounds and three lines come first, drawn and
 * then erased, and only then is the lane's answer compared with the wanted one. A miss returns at
 * once; a hit goes on to wipe out the ship and give the lane a new problem. The returned Next
 * carries the outcome to the caller.
 */
#include "effects/gorbel_fire.h"

#include "platform/sound_input.h"
#include "play/delay.h"
#include "play/head_sweep.h"
#include "play/round.h"
#include "resources/tables.h"
#include "state/game.h"

namespace gq {
namespace {

struct Line {
  int x1, y1, x2, y2;
};

// A unit value of 0.5 gives 43.
int RandomFrequency(Game& g) {
  return RoundToInteger(RandomUnit(g.pc) * 10.0f + 38.0f);
}

}  // namespace

FirePoint FirePointOf(const Game& g, int lane, int step) {
  const int kind = g.play.lanes[lane].shipKind;
  return {ShipPathX[lane][step] + FireOffsetX[kind] + 45,
          ShipPathY[lane][step] + FireOffsetY[kind] + 15};
}

Next GorbelFire(Game& g) {
  Pc& pc = g.pc;
  PlayState& p = g.play;
  const TimingValues& timing = g.timing;
  // The sum is computed as int, so it is narrowed back to the counter's 16 bits.
  p.pacingCounter = static_cast<int16_t>(p.pacingCounter + 15);
  for (int i = 0; i < 3; ++i) {
    PlayTone(pc, RandomFrequency(g), 0.02f);
    Delay(pc, timing.gorbelFiringDelay);
  }
  // Frame 4 also faces lane 2; the other frames serve as the lane index unchanged.
  p.targetLane = p.headFrame == 4 ? 2 : p.headFrame;
  const int t = p.targetLane;
  EnterFiringPose(g);

  const FirePoint f = FirePointOf(g, t, p.lanes[t].step);
  const Line lines[3] = {
      {206, 113, f.x, f.y}, {206, 113, f.x - 1, f.y - 1}, {206, 114, f.x - 1, f.y + 1}};
  for (const Line& l : lines) DrawLine(pc.screen, l.x1, l.y1, l.x2, l.y2, 2);
  Delay(pc, timing.gorbelFireDuration);
  // Erased one at a time: the lines still standing show as a dotted remnant in between.
  for (int i = 0; i < 3; ++i) {
    if (i > 0) Delay(pc, timing.erasureInterval);
    DrawLine(pc.screen, lines[i].x1, lines[i].y1, lines[i].x2, lines[i].y2, 0);
  }
  LeaveFiringPose(g);

  LaneState& lane = p.lanes[t];
  const bool hit = lane.answer == p.wantedAnswer;
  Emit(pc, trace_event::kFire)
      .Int(trace_field::kLane, t)
      .Int(trace_field::kAnswer, lane.answer)
      .Int(trace_field::kWanted, p.wantedAnswer)
      .Bool(trace_field::kHit, hit);
  if (!hit) return Next::RecordMiss;

  const int x0 = ShipPathX[t][lane.step];
  const int y0 = ShipPathY[t][lane.step];
  for (int i = 0; i < 5; ++i) {
    const int x = RoundToInteger(RandomUnit(pc) * 35.0f + static_cast<float>(x0));
    const int y = RoundToInteger(RandomUnit(pc) * 15.0f + static_cast<float>(y0));
    // Or followed by Xor of the same sprite clears its bits whatever was there, so each splotch
    // leaves a hole in the ship.
    DrawSprite(pc.screen, SplotchSprite(), x, y, CombineMode::Or);
    const int frequency = RandomFrequency(g);
    for (int j = 0; j < 5; ++j) PlayTone(pc, frequency, 0.05f);
    Delay(pc, timing.splotchDelay);
    DrawSprite(pc.screen, SplotchSprite(), x, y, CombineMode::Xor);
  }
  Delay(pc, 10000);
  // Xoring the captured area onto itself leaves it all zero, whatever the splotches left standing.
  CaptureSprite(pc.screen, x0, y0, x0 + 55, y0 + 26, g.captureBuffer);
  DrawSprite(pc.screen, g.captureBuffer, x0, y0, CombineMode::Xor);
  Delay(pc, 20000);
  // The new problem must exist before the ship is drawn with it.
  GenerateProblem(g, t);
  DrawShipWithProblem(g, t);
  FlushKeyboard(pc);
  return Next::RecordHit;
}

}  // namespace gq
