#pragma once
// The PC keyboard and joystick button from SDL's keyboard and game controllers.
#include <map>
#include <set>
#include <string>

#include "host/common/session.h"
#include "host/sdl/sdl_include.h"

namespace gq {

enum class KeyRole {
  None,   // a modifier, or a key the PC keyboard would not type
  Text,   // types a character: it comes as text input (layout and Shift applied)
  Key,    // the key string in `key`
  Break,  // Ctrl-Break
  // The host's own, which never reach the game:
  Fullscreen,     // Alt+Enter, F11
  Screenshot,     // F12: the picture as the window shows it
  RawScreenshot,  // Shift+F12: the game's 320x200 picture
  Pause,          // Pause (without Ctrl), P
  Mute,           // M
  Help,           // F1
};

struct KeyMeaning {
  KeyRole role = KeyRole::None;
  std::string key;
};

KeyMeaning MeaningOfKey(const SDL_Keysym& k);
// Shift, Ctrl, Alt and the like, and the lock keys.
bool IsModifier(SDL_Scancode sc);
// What the key is to the host's session.
SessionKey SessionKeyOf(const KeyMeaning& m, SDL_Scancode sc);

// The characters of a text input that the PC can type (ASCII 32..126).
std::string PrintableText(const char* utf8);

// Controllers and joysticks, opened as they come: a controller's south button (A, Cross) or a
// plain joystick's first button is joystick button 1.
struct Gamepads {
  bool available = false;
  std::map<SDL_JoystickID, SDL_GameController*> controllers;
  std::map<SDL_JoystickID, SDL_Joystick*> joysticks;
  std::set<SDL_JoystickID> pressed;
};

void OpenGamepads(Gamepads& g);
// Handles a device or button event; returns whether it was one.
bool HandleGamepadEvent(Gamepads& g, const SDL_Event& ev);
inline bool ButtonPressed(const Gamepads& g) {
  return !g.pressed.empty();
}
void CloseGamepads(Gamepads& g);

}  // namespace gq
