/*
 * Sets up one round of play: a problem for each of the three lanes, the playfield, the ships with
 * their problems and the answer to look for. StartRound fills the lane states before it draws,
 * since the drawing reads their texts and ship kinds, and hands on through Next to
 * ChooseWantedAnswer, which hands on to GameTick. The random draws come from the one generator in
 * g.pc, so their number and order decide every later problem.
 */
#include "play/round.h"

#include <bit>

#include "glyphs/glyphs.h"
#include "platform/sound_input.h"
#include "resources/tables.h"
#include "state/game.h"

namespace gq {

int16_t RandomBelow(Game& g, int n) {
  return FloorToInteger(RandomUnit(g.pc) * static_cast<float>(n));
}

namespace {

// A practice set keeps every random draw of a problem and their order; only how a draw maps to
// a number changes.
Operation ChosenOperation(PracticeOps ops, int16_t draw) {
  // The caller has already taken the draw, so a fixed operation ignores it without shifting the
  // random sequence.
  if (ops == PracticeOps::Multiply) return Operation::Multiply;
  if (ops == PracticeOps::Divide) return Operation::Divide;
  return draw == 0 ? Operation::Multiply : Operation::Divide;
}

// The n-th (from 0) of the chosen tables, smallest first.
int NthTable(uint16_t tables, int n) {
  // Bit t stands for table t, and n counts down on set bits only. With bits 3 and 7 set and n = 1,
  // bit 3 lowers n to 0 and bit 7 returns 7.
  for (int table = 1; table <= 9; ++table) {
    if ((tables & (1u << table)) != 0 && n-- == 0) return table;
  }
  return 9;
}

int SecondNumber(Game& g, Operation op, int range) {
  const uint16_t tables = g.start.practice.tables;
  if (tables != 0) return NthTable(tables, RandomBelow(g, std::popcount(tables)));
  // A divisor starts at 1, never 0; a factor may be 0. Either way, as with chosen tables, exactly
  // one draw is taken.
  return op == Operation::Divide ? RandomBelow(g, range) + 1 : RandomBelow(g, range + 1);
}

}  // namespace

Next StartRound(Game& g) {
  PlayState& p = g.play;
  Screen& screen = g.pc.screen;
  p.pacingCounter = 0;
  if (!p.keepField) ClearScreen(screen);
  p.roundNumber = static_cast<int16_t>(p.roundNumber + 1);
  // The count has just been raised, so a fourth start ends the game before any problem is dealt.
  if (p.roundNumber > 3) {
    Emit(g.pc, trace_event::kEnd).Str(trace_field::kReason, "rounds");
    return Next::ShowScoreScreen;
  }
  Emit(g.pc, trace_event::kRound).Int(trace_field::kN, p.roundNumber);
  for (int lane = 1; lane <= 3; ++lane) GenerateProblem(g, lane);

  if (!p.keepField) {
    SetGraphicsMode(screen);
    SetColors(screen, 0, 0);
    const SpriteSet& s = g.sprites;
    // Xor onto the cleared screen shows the sprite as it is; over a field still standing it would
    // wipe it out, hence the keepField test.
    DrawSprite(screen, s.UpperScenerySprite, kUpperSceneryCorner.x, kUpperSceneryCorner.y,
               CombineMode::Xor);
    for (int building : {2, 1, 3}) {
      DrawSprite(screen, BuildingSprite(s, building), BuildingCorner[building].x,
                 BuildingCorner[building].y, CombineMode::Xor);
    }
    DrawSprite(screen, s.LowerScenerySprite, kLowerSceneryCorner.x, kLowerSceneryCorner.y,
               CombineMode::Xor);
    DrawSprite(screen, s.GorbelFiringHead, kFiringHeadCorner.x, kFiringHeadCorner.y,
               CombineMode::Xor);
  }
  // The request to keep the field holds for one round only.
  p.keepField = false;
  FlushKeyboard(g.pc);
  for (int lane = 1; lane <= 3; ++lane) DrawShipWithProblem(g, lane);

  SetTextCursor(screen, 24, 1);
  PrintText(screen, "HITS   O      MISSES   O", false);
  SetTextCursor(screen, 1, 1);
  p.headFrame = 0;
  return Next::ChooseWantedAnswer;
}

void GenerateProblem(Game& g, int lane) {
  const int range = g.settings.problemRange;
  LaneState& l = g.play.lanes[lane];
  l.operation = ChosenOperation(g.start.practice.ops, RandomBelow(g, 2));
  int a = RandomBelow(g, range + 1);
  int b = SecondNumber(g, l.operation, range);
  // A supplied problem replaces the numbers after their draws are made, so the generator advances
  // just as it would without one.
  if (g.problemSource) {
    if (std::optional<ChosenProblem> chosen = g.problemSource(lane)) {
      l.operation = chosen->divide ? Operation::Divide : Operation::Multiply;
      b = chosen->second;
      // For a division a is the quotient, and the dividend is rebuilt below as a * b: 56 and 7
      // give a = 8, then first = 56 and answer 8.
      a = chosen->divide ? (b == 0 ? 0 : chosen->first / b) : chosen->first;
    }
  }
  int first = l.operation == Operation::Multiply ? a : a * b;
  l.answer = static_cast<int16_t>(l.operation == Operation::Multiply ? a * b : a);
  l.firstOperandText = FormatGlyphNumber(first, first > 9 ? 2 : 1);
  l.secondOperandText = FormatGlyphNumber(b, 1);
  // Two-digit first numbers get kinds 4 to 5, others 1 to 3; both cases cost one draw.
  l.shipKind = static_cast<int16_t>(first > 9 ? RandomBelow(g, 2) + 4 : RandomBelow(g, 3) + 1);
  l.step = 1;
  Emit(g.pc, trace_event::kProblem)
      .Int(trace_field::kLane, lane)
      .Str(trace_field::kOp, l.operation == Operation::Multiply ? "x" : "%")
      .Int(trace_field::kFirst, first)
      .Int(trace_field::kSecond, b)
      .Int(trace_field::kAnswer, l.answer)
      .Int(trace_field::kKind, l.shipKind);
}

void DrawShipWithProblem(Game& g, int lane) {
  const LaneState& l = g.play.lanes[lane];
  const int k = l.shipKind;
  const int x0 = ShipPathX[lane][1];
  const int y0 = ShipPathY[lane][1];
  const int n = static_cast<int>(l.firstOperandText.size());
  // The ship goes first, because Copy would overwrite the text. For "56 % 7" n is 2, so the sign
  // stands at tx + 16 and the 7 at tx + 25.
  DrawSprite(g.pc.screen, ShipSprite(g.sprites, k), x0, y0, CombineMode::Copy);
  const int tx = x0 + TextOffsetX[k] + 13;
  const int ty = ProblemTextTop(lane, 1, k);
  DrawGlyphText(g, l.firstOperandText, tx, ty);
  DrawGlyphText(g, l.operation == Operation::Divide ? "%" : "X", tx + 8 * n, ty + 1);
  DrawGlyphText(g, l.secondOperandText, tx + 8 * n + 9, ty);
}

Next ChooseWantedAnswer(Game& g) {
  // Taking the answer from a lane guarantees that some ship carries it. Other lanes may hold the
  // same answer; the event names only the drawn one.
  int r = RandomBelow(g, 3) + 1;
  g.play.wantedAnswer = g.play.lanes[r].answer;
  DrawNumber(g, g.play.wantedAnswer, 2, 228, 130);
  g.play.pendingAdvanceLane = 0;
  Emit(g.pc, trace_event::kWanted)
      .Int(trace_field::kValue, g.play.wantedAnswer)
      .Int(trace_field::kLane, r);
  return Next::GameTick;
}

}  // namespace gq
