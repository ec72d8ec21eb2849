/*
 * Plays the advancing ship's attack on the round's building. One line runs from the ship to the
 * building, twenty random lines then flash over it with sounds, and at last the building and the
 * field are cleared before a new round is asked for.
 */
#include "effects/ship_attack.h"

#include "effects/gorbel_fire.h"
#include "platform/sound_input.h"
#include "play/delay.h"
#include "play/head_sweep.h"
#include "play/round.h"
#include "resources/tables.h"
#include "state/game.h"

namespace gq {
Next ShipAttack(Game& g) {
  Pc& pc = g.pc;
  PlayState& p = g.play;
  const int r = p.roundNumber;
  const int a = p.advancingLane;
  Emit(pc, trace_event::kAttack).Int(trace_field::kLane, a).Int(trace_field::kBuilding, r);
  EnterFiringPose(g);

  // The step is fixed at 6 rather than read from the lane.
  const FirePoint from = FirePointOf(g, a, 6);
  const Point aim = BuildingAimPoint[r];
  DrawLine(pc.screen, from.x, from.y, aim.x, aim.y, 2);
  Delay(pc, g.timing.shipFireDuration);
  DrawLine(pc.screen, from.x, from.y, aim.x, aim.y, 0);

  const Area area = BuildingArea[r];
  for (int v = 0; v < 20; ++v) {
    // Separate statements fix the order of the random draws; as arguments of one call their order
    // would be unspecified.
    const int x1 = area.left + RandomBelow(g, area.width);
    const int y1 = area.top + RandomBelow(g, area.height);
    const int x2 = area.left + RandomBelow(g, area.width);
    const int y2 = area.top + RandomBelow(g, area.height);
    DrawLine(pc.screen, x1, y1, x2, y2, 2);
    Delay(pc, g.timing.buildingVectorDuration);
    const int frequency = RoundToInteger(RandomUnit(pc) * 25.0f + 38.0f);
    for (int i = 0; i < 8; ++i) {
      PlayTone(pc, frequency, 0.02f);
      Delay(pc, 100);
    }
    Delay(pc, 1600);
    DrawLine(pc.screen, x1, y1, x2, y2, 0);
  }

  const SpriteBlock& building = BuildingSprite(g.sprites, r);
  // Or first restores bits the erased lines knocked out; Xor alone would turn those back on.
  DrawSprite(pc.screen, building, BuildingCorner[r].x, BuildingCorner[r].y, CombineMode::Or);
  DrawSprite(pc.screen, building, BuildingCorner[r].x, BuildingCorner[r].y, CombineMode::Xor);
  FillBox(pc.screen, 0, 0, 190, 183, 0);
  p.keepField = true;
  return Next::StartRound;
}

}  // namespace gq
