/*
 * Shows the hits and misses of the game just played beside the lowest and highest so far, then
 * waits for the player to go on. The records are brought up to date first, so that the printed
 * rows and the score trace event agree. The current counts are cleared only after both have used
 * them, while the lows and highs stay in g.records for later games.
 */
#include "screens/score_screen.h"

#include "glyphs/glyphs.h"
#include "platform/keyboard.h"
#include "platform/sound_input.h"
#include "platform/time_constants.h"
#include "screens/title.h"
#include "state/game.h"

namespace gq {
namespace {

void PrintAt(Screen& s, int row, int column, std::string_view text, bool lineEnd) {
  SetTextCursor(s, row, column);
  PrintText(s, text, lineEnd);
}

// The label must be six characters wide, as "HITS  " and "MISSES" are, or the number columns of
// the two rows no longer line up.
void PrintCountRow(Screen& s, int row, std::string_view label, int current, int low, int high) {
  SetTextCursor(s, row, 7);
  PrintText(s, label, false);
  PrintText(s, FormatGlyphNumber(current, 5), false);
  PrintText(s, "   ", false);
  PrintText(s, FormatGlyphNumber(low, 5), false);
  PrintText(s, "   ", false);
  PrintText(s, FormatGlyphNumber(high, 5), false);
}

}  // namespace

Next ShowScoreScreen(Game& g) {
  Pc& pc = g.pc;
  Screen& s = pc.screen;
  ScoreRecords& r = g.records;
  Emit(pc, trace_event::kScreen).Str(trace_field::kName, "score");
  ClearScreen(s);
  SetColors(s, 0, 0);
  // With 12 hits against a low of 20 and a high of 30, the low becomes 12 and the high stays.
  if (r.lowHits > r.hits) r.lowHits = r.hits;
  if (r.highHits < r.hits) r.highHits = r.hits;
  if (r.lowMisses > r.misses) r.lowMisses = r.misses;
  if (r.highMisses < r.misses) r.highMisses = r.misses;

  PrintAt(s, 2, 15, "GORBEL QEX", true);
  PrintAt(s, 7, 12, "RECORD YOUR SCORE", true);
  PrintAt(s, 11, 14, "CURRENT   LOW    HIGH", true);
  PrintCountRow(s, 14, "HITS  ", r.hits, r.lowHits, r.highHits);
  PrintCountRow(s, 16, "MISSES", r.misses, r.lowMisses, r.highMisses);
  Emit(pc, trace_event::kScore)
      .Int(trace_field::kHits, r.hits)
      .Int(trace_field::kMisses, r.misses)
      .Int(trace_field::kLowHits, r.lowHits)
      .Int(trace_field::kHighHits, r.highHits)
      .Int(trace_field::kLowMisses, r.lowMisses)
      .Int(trace_field::kHighMisses, r.highMisses);
  SetTextCursor(s, 21, 10);
  FlushKeyboard(pc);
  // The scores stand alone for a moment; keys pressed meanwhile are thrown away.
  WaitFor(pc, kScorePause);
  FlushKeyboard(pc);
  PrintText(s, "PRESS ANY KEY TO PLAY", true);
  FillBox(s, 39, 160, 47, 168, 3);

  WaitForKeyOrButton(g);
  r.hits = 0;
  r.misses = 0;
  g.play.keepField = false;
  // A press of the joystick button alone leaves lastKey empty and so starts a new game.
  if (g.lastKey == kCtrlPKey) return Next::OptionsMenu;
  return Next::StartNewGame;
}

}  // namespace gq
