/*
 * Shows the game's options and changes them one key at a time until option 5 leads back to the
 * title. OptionsMenu prints the current values and waits for an option number; ChangeOption then
 * waits for an accepted key, stores its value in g.settings, prints it and emits a setting trace
 * event. Both wait through WaitForKey, which leaves the key in g.lastKey, and both draw
 * g.optionMarker, which OptionsMenu must capture before ChangeOption uses it.
 */
#include "screens/options_menu.h"

#include "platform/sound_input.h"
#include "platform/trace_names.h"
#include "state/game.h"

namespace gq {
namespace {

struct Option {
  std::string_view setting;
  int markerY;
  int row;
  std::string_view accepted;
};

// Options 1..4: the setting, the marker's y (x is 255), the value's row, the keys it takes.
constexpr Option kOptions[5] = {{},
                                {trace_setting::kSkillLevel, 55, 8, "123456789"},
                                {trace_setting::kProblemRange, 71, 10, "369"},
                                {trace_setting::kRunTimeMinutes, 87, 12, "12345"},
                                {trace_setting::kJoystickControl, 103, 14, "YNyn"}};

void PrintAt(Screen& s, int row, int column, std::string_view text, bool lineEnd = false) {
  SetTextCursor(s, row, column);
  PrintText(s, text, lineEnd);
}

void WaitForKey(Game& g) {
  g.lastKey.clear();
  while (g.lastKey.empty()) {
    g.lastKey = PollKey(g.pc);
    if (g.lastKey.empty()) WaitForInput(g.pc);
  }
}

// An empty key string, or one longer than one character, never matches, so a caller may read
// key[0] after a true result.
bool IsOneOf(const std::string& key, std::string_view keys) {
  return key.size() == 1 && keys.find(key[0]) != std::string_view::npos;
}

void ChangeOption(Game& g, int option) {
  Screen& s = g.pc.screen;
  // Entry 0 of kOptions is empty so that the option number, 1 to 4 here, is the index.
  const Option& o = kOptions[option];
  DrawSprite(s, g.optionMarker, 255, o.markerY, CombineMode::Xor);
  do {
    SetTextCursor(s, o.row, 33);
    WaitForKey(g);
  } while (!IsOneOf(g.lastKey, o.accepted));
  // Drawing the same sprite at the same place with Xor a second time restores the pixels, which
  // removes the marker.
  DrawSprite(s, g.optionMarker, 255, o.markerY, CombineMode::Xor);

  GameSettings& settings = g.settings;
  const char key = g.lastKey[0];
  auto trace = Emit(g.pc, trace_event::kSetting);
  trace.Str(trace_field::kName, o.setting);
  if (option == 4) {
    settings.joystickControl = key == 'Y' || key == 'y';
    PrintText(s, settings.joystickControl ? "Y" : "N", false);
    trace.Bool(trace_field::kValue, settings.joystickControl);
    return;
  }
  // IsOneOf let only digits through for options 1 to 3, so '7' - '0' gives 7.
  const int16_t value = static_cast<int16_t>(key - '0');
  if (option == 1) settings.skillLevel = value;
  if (option == 2) settings.problemRange = value;
  if (option == 3) settings.runTimeMinutes = value;
  PrintText(s, g.lastKey, false);
  trace.Int(trace_field::kValue, value);
}

}  // namespace

Next OptionsMenu(Game& g) {
  Screen& s = g.pc.screen;
  const GameSettings& settings = g.settings;
  Emit(g.pc, trace_event::kScreen).Str(trace_field::kName, "menu");
  ClearScreen(s);
  PrintAt(s, 2, 16, "GORBEL QEX");
  PrintAt(s, 5, 11, "GAME CONTROL OPTIONS");
  PrintAt(s, 8, 6, "1.  SKILL LEVEL 1..9");
  PrintTab(s, 32);
  PrintNumber(s, settings.skillLevel);
  PrintAt(s, 10, 6, "2.  PROBLEM RANGE 3,6,9");
  PrintTab(s, 32);
  PrintNumber(s, settings.problemRange);
  PrintAt(s, 12, 6, "3.  RUN TIME (MIN) 1..5");
  PrintTab(s, 32);
  PrintNumber(s, settings.runTimeMinutes);
  PrintAt(s, 14, 6, "4.  JOYSTICK CONTROL");
  PrintTab(s, 33);
  PrintText(s, settings.joystickControl ? "Y" : "N", false);
  PrintAt(s, 16, 6, "5.  EXIT GAME CONTROL");
  PrintAt(s, 21, 10, "PRESS NUMBER OF OPTION", true);
  PrintAt(s, 22, 12, "YOU WISH TO CHANGE", true);

  while (true) {
    FillBox(s, 39, 160, 47, 168, 3);
    // The sprite is a copy of the box just drawn, so the Xor draw at the same corner below blanks
    // the box; the next round draws it anew.
    CaptureSprite(s, 39, 160, 47, 168, g.optionMarker);
    do {
      WaitForKey(g);
    } while (!IsOneOf(g.lastKey, "12345"));
    DrawSprite(s, g.optionMarker, 39, 160, CombineMode::Xor);
    const int option = g.lastKey[0] - '0';
    if (option == 5) return Next::ReturnToTitle;
    ChangeOption(g, option);
  }
}

}  // namespace gq
