/*
 * Turns SDL key presses into the meanings the host acts on, and tracks which game controllers and
 * joysticks have their button held. MeaningOfKey classifies a press by physical key, layout symbol
 * and modifiers; SessionKeyOf then reduces that meaning to what the session needs to know. The
 * device functions share one Gamepads state: OpenGamepads starts the SDL subsystem,
 * HandleGamepadEvent keeps the open handles and the set of pressed devices in step with events,
 * and CloseGamepads releases everything.
 */
#include "host/sdl/sdl_input.h"

#include "platform/keyboard.h"

namespace gq {
namespace {

KeyMeaning Key(std::string key) {
  return {KeyRole::Key, std::move(key)};
}
KeyMeaning Extended(int scanCode) {
  return Key(ExtendedKey(scanCode));
}

// The keypad with Num Lock off: the PC's cursor keys.
KeyMeaning KeypadCursor(SDL_Scancode sc) {
  switch (sc) {
    case SDL_SCANCODE_KP_7:
      return Extended(scan::kHome);
    case SDL_SCANCODE_KP_8:
      return Extended(scan::kUp);
    case SDL_SCANCODE_KP_9:
      return Extended(scan::kPgUp);
    case SDL_SCANCODE_KP_4:
      return Extended(scan::kLeft);
    case SDL_SCANCODE_KP_6:
      return Extended(scan::kRight);
    case SDL_SCANCODE_KP_1:
      return Extended(scan::kEnd);
    case SDL_SCANCODE_KP_2:
      return Extended(scan::kDown);
    case SDL_SCANCODE_KP_3:
      return Extended(scan::kPgDn);
    case SDL_SCANCODE_KP_0:
      return Extended(scan::kIns);
    case SDL_SCANCODE_KP_PERIOD:
      return Extended(scan::kDel);
    default:
      // Keypad 5 ends here: it is inside the range MeaningOfKey passes on but has no cursor key of
      // its own.
      return {};
  }
}

// The set holds device instance ids, not a single flag, so letting go of one device's button
// leaves another's still held. Repeating a press or a release changes nothing.
void SetPressed(Gamepads& g, SDL_JoystickID id, bool down) {
  if (down) {
    g.pressed.insert(id);
  } else {
    g.pressed.erase(id);
  }
}

}  // namespace

bool IsModifier(SDL_Scancode sc) {
  return (sc >= SDL_SCANCODE_LCTRL && sc <= SDL_SCANCODE_RGUI) || sc == SDL_SCANCODE_MODE ||
         sc == SDL_SCANCODE_CAPSLOCK || sc == SDL_SCANCODE_NUMLOCKCLEAR ||
         sc == SDL_SCANCODE_SCROLLLOCK;
}

// The scan code matters only for KeyRole::None, where it tells a lone modifier from some other key
// without a meaning.
SessionKey SessionKeyOf(const KeyMeaning& m, SDL_Scancode sc) {
  switch (m.role) {
    case KeyRole::Break:
      return SessionKey::Quit;
    case KeyRole::Key:
      // Ctrl-C arrives as an ordinary key: MeaningOfKey gives "c" the index 2 and stores 2 + 1 =
      // 3, the character tested here.
      return m.key == "\x03" ? SessionKey::Quit : SessionKey::Game;
    case KeyRole::Pause:
      return SessionKey::Pause;
    case KeyRole::Help:
      return SessionKey::Help;
    case KeyRole::Mute:
      return SessionKey::Mute;
    case KeyRole::Fullscreen:
    case KeyRole::Screenshot:
    case KeyRole::RawScreenshot:
      return SessionKey::Window;
    case KeyRole::None:
      return IsModifier(sc) ? SessionKey::Modifier : SessionKey::Game;
    case KeyRole::Text:
      break;
  }
  return SessionKey::Game;
}

// The order of the tests decides the result. Keys with a fixed place are settled first by scan
// code, then function keys and keypad, then letters by layout; what is left over counts as text.
KeyMeaning MeaningOfKey(const SDL_Keysym& k) {
  const bool ctrl = (k.mod & KMOD_CTRL) != 0;
  const bool alt = (k.mod & KMOD_ALT) != 0;
  const SDL_Scancode sc = k.scancode;
  switch (sc) {
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_RETURN2:
    case SDL_SCANCODE_KP_ENTER:
      // With Ctrl held as well, Alt-Enter is still a plain Return.
      if (alt && !ctrl) return {KeyRole::Fullscreen, ""};
      return Key("\r");
    case SDL_SCANCODE_F12:
      return {(k.mod & KMOD_SHIFT) != 0 ? KeyRole::RawScreenshot : KeyRole::Screenshot, ""};
    case SDL_SCANCODE_F11:
      return {KeyRole::Fullscreen, ""};
    case SDL_SCANCODE_F1:
      return {KeyRole::Help, ""};
    case SDL_SCANCODE_PAUSE:
      // As on a PC keyboard, Ctrl with Pause is Break; Ctrl with Scroll Lock below gives the same.
      return {ctrl ? KeyRole::Break : KeyRole::Pause, ""};
    case SDL_SCANCODE_SCROLLLOCK:
      return ctrl ? KeyMeaning{KeyRole::Break, ""} : KeyMeaning{};
    case SDL_SCANCODE_ESCAPE:
      return Key("\x1b");
    case SDL_SCANCODE_BACKSPACE:
      return Key("\b");
    case SDL_SCANCODE_TAB:
      return Key("\t");
    case SDL_SCANCODE_UP:
      return Extended(scan::kUp);
    case SDL_SCANCODE_DOWN:
      return Extended(scan::kDown);
    case SDL_SCANCODE_LEFT:
      return Extended(scan::kLeft);
    case SDL_SCANCODE_RIGHT:
      return Extended(scan::kRight);
    case SDL_SCANCODE_HOME:
      return Extended(scan::kHome);
    case SDL_SCANCODE_END:
      return Extended(scan::kEnd);
    case SDL_SCANCODE_PAGEUP:
      return Extended(scan::kPgUp);
    case SDL_SCANCODE_PAGEDOWN:
      return Extended(scan::kPgDn);
    case SDL_SCANCODE_INSERT:
      return Extended(scan::kIns);
    case SDL_SCANCODE_DELETE:
      return Extended(scan::kDel);
    default:
      break;
  }
  // F1 has already returned as Help, so this serves F2 to F10. F3, for example, becomes scan::kF1
  // + 2.
  if (sc >= SDL_SCANCODE_F1 && sc <= SDL_SCANCODE_F10)
    return Extended(scan::kF1 + (sc - SDL_SCANCODE_F1));
  // SDL numbers the keypad digits 1 to 9 and then 0, so KP_1 to KP_0 spans all ten. With Num Lock
  // on they fall through and, without Ctrl, end as text.
  if ((sc >= SDL_SCANCODE_KP_1 && sc <= SDL_SCANCODE_KP_0) || sc == SDL_SCANCODE_KP_PERIOD) {
    if ((k.mod & KMOD_NUM) == 0) return KeypadCursor(sc);
  }
  // P and M as the layout has them; Ctrl-P stays the game's.
  if (!ctrl && !alt && (k.sym == SDLK_p || k.sym == SDLK_m)) {
    // The symbol ignores Shift, so a capital P or M is taken too.
    return {k.sym == SDLK_p ? KeyRole::Pause : KeyRole::Mute, ""};
  }
  // Ctrl together with Alt is left out because Windows reports AltGr that way, and AltGr types
  // characters on many layouts; such a press goes on to become text.
  if (ctrl && !alt) {
    // The letter as the layout has it (the key that types "q" gives Ctrl-Q), or where the
    // layout has no Latin letters, as the key's place on a US keyboard.
    int letter = -1;
    if (k.sym >= SDLK_a && k.sym <= SDLK_z) {
      letter = k.sym - SDLK_a;
    } else if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z) {
      letter = sc - SDL_SCANCODE_A;
    }
    // Ctrl-A to Ctrl-Z become characters 1 to 26. On a French layout the key that types "q" sits
    // at the US A position: its symbol gives 16 + 1 = 17, Ctrl-Q, where its place would have given
    // 1.
    if (letter >= 0) return Key(std::string(1, static_cast<char>(letter + 1)));
    return {};
  }
  // Without this test, pressing Shift alone would be reported as text.
  if (IsModifier(sc)) return {};
  return {KeyRole::Text, ""};
}

// Keeps only printable ASCII. Every byte of a multi-byte UTF-8 character is 128 or more, so such a
// character vanishes whole: "aéb" gives "ab". The pointer must not be null.
std::string PrintableText(const char* utf8) {
  std::string out;
  for (const char* p = utf8; *p != '\0'; ++p) {
    const auto c = static_cast<unsigned char>(*p);
    if (c >= 32 && c <= 126) out += static_cast<char>(c);
  }
  return out;
}

void OpenGamepads(Gamepads& g) {
  // BUTTON_A is then the south button on every controller, Nintendo layouts included.
  SDL_SetHint(SDL_HINT_GAMECONTROLLER_USE_BUTTON_LABELS, "0");
  // Devices already there arrive as "added" events like those plugged in later.
  g.available = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
}

// Returns true for every device and button event it knows, even when nothing changes, and false
// for the rest, so the caller can tell which events are still to be handled.
bool HandleGamepadEvent(Gamepads& g, const SDL_Event& ev) {
  switch (ev.type) {
    case SDL_CONTROLLERDEVICEADDED: {
      // In an "added" event, which is a device index; in the removal and button events it is the
      // instance id. The maps are keyed by the id, so it has to be fetched from the opened device.
      SDL_GameController* c = SDL_GameControllerOpen(ev.cdevice.which);
      if (c == nullptr) return true;
      const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c));
      if (g.controllers.count(id) != 0) {
        // SDL counts opens of the same device, so this gives back only the extra one and the
        // stored handle stays valid.
        SDL_GameControllerClose(c);
        return true;
      }
      g.controllers[id] = c;
      // The button may already be down when the device is opened, and no press event need follow,
      // so its present state is read.
      SetPressed(g, id, SDL_GameControllerGetButton(c, SDL_CONTROLLER_BUTTON_A) != 0);
      return true;
    }
    case SDL_CONTROLLERDEVICEREMOVED: {
      auto it = g.controllers.find(ev.cdevice.which);
      if (it != g.controllers.end()) {
        SDL_GameControllerClose(it->second);
        g.controllers.erase(it);
      }
      // A device pulled out with its button down may send no release; without this it would stay
      // pressed.
      g.pressed.erase(ev.cdevice.which);
      return true;
    }
    case SDL_JOYDEVICEADDED: {
      if (SDL_IsGameController(ev.jdevice.which)) return true;  // comes as a controller
      SDL_Joystick* j = SDL_JoystickOpen(ev.jdevice.which);
      if (j == nullptr) return true;
      const SDL_JoystickID id = SDL_JoystickInstanceID(j);
      // The id is also looked up among the controllers so that one device is never tracked in both
      // maps.
      if (g.joysticks.count(id) != 0 || g.controllers.count(id) != 0) {
        SDL_JoystickClose(j);
        return true;
      }
      g.joysticks[id] = j;
      SetPressed(g, id, SDL_JoystickNumButtons(j) > 0 && SDL_JoystickGetButton(j, 0) != 0);
      return true;
    }
    case SDL_JOYDEVICEREMOVED: {
      auto it = g.joysticks.find(ev.jdevice.which);
      if (it != g.joysticks.end()) {
        SDL_JoystickClose(it->second);
        g.joysticks.erase(it);
        // Erased only for a plain joystick, since SDL sends this event for controllers too and
        // those have their own removal case.
        g.pressed.erase(ev.jdevice.which);
      }
      return true;
    }
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
      if (ev.cbutton.button == SDL_CONTROLLER_BUTTON_A && g.controllers.count(ev.cbutton.which)) {
        SetPressed(g, ev.cbutton.which, ev.type == SDL_CONTROLLERBUTTONDOWN);
      }
      return true;
    case SDL_JOYBUTTONDOWN:
    case SDL_JOYBUTTONUP:
      // Only plain joysticks: a controller's buttons arrive as controller events too.
      if (ev.jbutton.button == 0 && g.joysticks.count(ev.jbutton.which)) {
        SetPressed(g, ev.jbutton.which, ev.type == SDL_JOYBUTTONDOWN);
      }
      return true;
    default:
      return false;
  }
}

void CloseGamepads(Gamepads& g) {
  // The handles are closed before the subsystem is shut down, as they are not valid after it.
  for (auto& [id, c] : g.controllers) SDL_GameControllerClose(c);
  for (auto& [id, j] : g.joysticks) SDL_JoystickClose(j);
  g.controllers.clear();
  g.joysticks.clear();
  g.pressed.clear();
  if (g.available) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
  // Together with the emptied maps this makes a second call do nothing.
  g.available = false;
}

}  // namespace gq
