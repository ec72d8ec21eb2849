/*
 * Declares the head's animation step and its paired firing-pose calls.
 */
#pragma once

namespace gq {

struct Game;

void HeadStep(Game& g);
void DrawHeadFrame(Game& g);
void EnterFiringPose(Game& g);
void LeaveFiringPose(Game& g);

}  // namespace gq
