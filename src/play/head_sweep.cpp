/*
 * Animates the head by Xor drawing, where drawing a picture a second time erases it. What is on
 * screen must therefore match headFrame, with 0 standing for the firing head, because each erase
 * redraws the picture that headFrame names.
 */
#include "play/head_sweep.h"

#include "resources/tables.h"
#include "state/game.h"

namespace gq {
namespace {

void ToggleFiringHead(Game& g) {
  DrawSprite(g.pc.screen, g.sprites.GorbelFiringHead, kFiringHeadCorner.x, kFiringHeadCorner.y,
             CombineMode::Xor);
}

}  // namespace

void DrawHeadFrame(Game& g) {
  const SpriteSet& s = g.sprites;
  const SpriteBlock& head = g.play.headFrame == 1   ? s.GorbelHead1
                            : g.play.headFrame == 3 ? s.GorbelHead3
                                                    : s.GorbelHead2;  // frames 2 and 4
  DrawSprite(g.pc.screen, head, kHeadCorner.x, kHeadCorner.y, CombineMode::Xor);
}

// Swaps the current frame for the firing head without touching headFrame, so LeaveFiringPose can
// bring the same frame back.
void EnterFiringPose(Game& g) {
  DrawHeadFrame(g);
  ToggleFiringHead(g);
}

void LeaveFiringPose(Game& g) {
  ToggleFiringHead(g);
  DrawHeadFrame(g);
}

// The old picture is erased before headFrame changes. Frames run 1, 2, 3, 4 and back to 1; 0
// occurs only before the first step.
void HeadStep(Game& g) {
  if (g.play.headFrame > 0) {
    DrawHeadFrame(g);
  } else {
    ToggleFiringHead(g);
  }
  g.play.headFrame = static_cast<int16_t>(g.play.headFrame + 1);
  if (g.play.headFrame > 4) g.play.headFrame = 1;
  DrawHeadFrame(g);
  Emit(g.pc, trace_event::kHead).Int(trace_field::kFrame, g.play.headFrame);
}

}  // namespace gq
