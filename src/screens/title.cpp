/*
 * Holds the steps around the title screen: waiting there, starting a game, coming back and
 * quitting. TitleWait goes to the options menu on Ctrl-P and otherwise to StartNewGame, which
 * resets the counts and the clock and fixes the minute in which play ends before the first round.
 */
#include "screens/title.h"

#include "platform/keyboard.h"
#include "platform/sound_input.h"
#include "resources/resource_files.h"
#include "state/game.h"

namespace gq {

void WaitForKeyOrButton(Game& g) {
  bool pressed = false;
  g.lastKey.clear();
  while (g.lastKey.empty() && !pressed) {
    g.lastKey = PollKey(g.pc);
    // The button's bit reads 0 while it is held down.
    if (g.settings.joystickControl) pressed = (GamePortByte(g.pc) & kButton1Bit) == 0;
    if (g.lastKey.empty() && !pressed) WaitForInput(g.pc);
  }
}

Next TitleWait(Game& g) {
  Pc& pc = g.pc;
  Emit(pc, trace_event::kScreen).Str(trace_field::kName, "title");
  ClearScreen(pc.screen);
  LoadScreenImage(pc.screen, "GORBEL3.SCR");
  FlushKeyboard(pc);
  WaitForKeyOrButton(g);
  SetColors(pc.screen, 0, 0);
  if (g.lastKey == kCtrlPKey) return Next::OptionsMenu;
  ClearScreen(pc.screen);
  return Next::StartNewGame;
}

Next StartNewGame(Game& g) {
  Pc& pc = g.pc;
  Emit(pc, trace_event::kScreen).Str(trace_field::kName, "play");
  g.play.roundNumber = 0;
  SetClock(pc, "00:00:00");
  g.records.hits = 0;
  g.records.misses = 0;
  const std::string clock = ReadClock(pc);
  // The clock text is hh:mm:ss, so "00:01:07" gives minute 1 here and second 7 below.
  g.startMinute = static_cast<int16_t>((clock[3] - '0') * 10 + (clock[4] - '0'));
  g.play.startSecond = static_cast<int16_t>((clock[6] - '0') * 10 + (clock[7] - '0'));
  int endMinute = g.settings.runTimeMinutes + g.startMinute;
  // Starting in minute 0 with a run time of 2 gives end minute 2; a sum above 59 becomes 0.
  if (endMinute > 59) endMinute = 0;
  g.play.endMinute = static_cast<int16_t>(endMinute);
  Emit(pc, trace_event::kGame)
      .Int(trace_field::kEndMinute, g.play.endMinute)
      .Int(trace_field::kStartSecond, g.play.startSecond);
  return Next::StartRound;
}

Next ReturnToTitle(Game& g) {
  SetColors(g.pc.screen, 15, 0);
  return Next::TitleWait;
}

void QuitGame(Game& g) {
  Emit(g.pc, trace_event::kQuit);
  SetTextMode(g.pc.screen);
  ExitProgram(g.pc);
}

}  // namespace gq
