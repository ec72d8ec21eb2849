// Which keys the window keeps for itself and which reach the game.
#include <gtest/gtest.h>

#include "host/sdl/sdl_input.h"
#include "keysym.h"

namespace gq {
namespace {

// Runs a table of SDL keys through MeaningOfKey and compares the role and, for keys passed on to
// the game, the characters sent. Ctrl turns P and M from window keys into control characters, 0x10
// and carriage return. F2 sends a zero and '<', and its string is given a length of 2 because a
// plain literal would end at the zero.
TEST(KeyMeaning, HostKeysNeverReachTheGameAndTheGamesKeysStayIts) {
  struct Case {
    const char* name;
    SDL_Keysym key;
    KeyRole role;
    std::string gameKey;
  };
  const Case cases[] = {
      {"P", Keysym(SDL_SCANCODE_P, SDLK_p), KeyRole::Pause, ""},
      {"Shift+P", Keysym(SDL_SCANCODE_P, SDLK_p, KMOD_LSHIFT), KeyRole::Pause, ""},
      {"Ctrl+P", Keysym(SDL_SCANCODE_P, SDLK_p, KMOD_LCTRL), KeyRole::Key, "\x10"},
      {"Pause", Keysym(SDL_SCANCODE_PAUSE, SDLK_PAUSE), KeyRole::Pause, ""},
      {"Ctrl+Pause", Keysym(SDL_SCANCODE_PAUSE, SDLK_PAUSE, KMOD_RCTRL), KeyRole::Break, ""},
      {"M", Keysym(SDL_SCANCODE_M, SDLK_m), KeyRole::Mute, ""},
      // The layout's M (AZERTY has it where QWERTY has the semicolon).
      {"M on AZERTY", Keysym(SDL_SCANCODE_SEMICOLON, SDLK_m), KeyRole::Mute, ""},
      {"Ctrl+M", Keysym(SDL_SCANCODE_M, SDLK_m, KMOD_LCTRL), KeyRole::Key, "\r"},
      {"F1", Keysym(SDL_SCANCODE_F1, SDLK_F1), KeyRole::Help, ""},
      {"F2", Keysym(SDL_SCANCODE_F2, SDLK_F2), KeyRole::Key, std::string("\0<", 2)},
      {"F11", Keysym(SDL_SCANCODE_F11, SDLK_F11), KeyRole::Fullscreen, ""},
      {"Alt+Enter", Keysym(SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_LALT), KeyRole::Fullscreen, ""},
      {"F12", Keysym(SDL_SCANCODE_F12, SDLK_F12), KeyRole::Screenshot, ""},
      {"Shift+F12", Keysym(SDL_SCANCODE_F12, SDLK_F12, KMOD_LSHIFT), KeyRole::RawScreenshot, ""},
      {"W", Keysym(SDL_SCANCODE_W, SDLK_w), KeyRole::Text, ""},
      {"Escape", Keysym(SDL_SCANCODE_ESCAPE, SDLK_ESCAPE), KeyRole::Key, "\x1b"},
  };
  for (const Case& c : cases) {
    const KeyMeaning m = MeaningOfKey(c.key);
    EXPECT_EQ(m.role, c.role) << c.name;
    // The characters are compared only for this role. In other rows gameKey is just a filler, so
    // W, whose role is Text, has only its role checked.
    if (c.role == KeyRole::Key) {
      EXPECT_EQ(m.key, c.gameKey) << c.name;
    }
  }
}

}  // namespace
}  // namespace gq
