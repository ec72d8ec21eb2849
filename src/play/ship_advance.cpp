/*
 * Moves one ship a step along its lane's path: picks the lane, plays three tones, shifts the
 * picture on screen and returns what runs next.
 */
#include "play/ship_advance.h"

#include "platform/sound_input.h"
#include "play/delay.h"
#include "play/round.h"
#include "resources/tables.h"
#include "state/game.h"

namespace gq {

Next AdvanceShip(Game& g) {
  PlayState& p = g.play;
  // Lanes count from 1, so 0 in pendingAdvanceLane means none is waiting and one of 1 to 3 is
  // drawn.
  const int lane = p.pendingAdvanceLane > 0 ? p.pendingAdvanceLane : RandomBelow(g, 3) + 1;
  p.advancingLane = static_cast<int16_t>(lane);
  p.pendingAdvanceLane = 0;
  for (int i = 0; i < 3; ++i) {
    PlayTone(g.pc, RoundToInteger(RandomUnit(g.pc) * 10.0f + 38.0f), 0.03f);
    Delay(g.pc, g.timing.moveShipToneDelay);
  }
  LaneState& l = p.lanes[lane];
  const int s = l.step;
  const int x = ShipPathX[lane][s];
  const int y = ShipPathY[lane][s];
  // Move the whole rectangle as it stands (ship, problem, holes): erase it, draw it further on.
  CaptureSprite(g.pc.screen, x, y, x + 55, y + 26, g.captureBuffer);
  // The captured pixels XORed onto themselves leave zeros, which clears the old place before the
  // copy is drawn.
  DrawSprite(g.pc.screen, g.captureBuffer, x, y, CombineMode::Xor);
  l.step = static_cast<int16_t>(s + 1);
  DrawSprite(g.pc.screen, g.captureBuffer, ShipPathX[lane][s + 1], ShipPathY[lane][s + 1],
             CombineMode::Copy);
  Emit(g.pc, trace_event::kAdvance).Int(trace_field::kLane, lane).Int(trace_field::kStep, l.step);
  // From step 4 the ship goes to 5 and play continues; from 5 it goes to 6 and attacks.
  if (l.step > 5) return Next::ShipAttack;
  p.pendingAdvanceLane = 0;
  return Next::GameTick;
}

}  // namespace gq
