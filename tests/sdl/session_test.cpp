// The window host's pause, help, focus, error and notice rules, without a window.
#include "host/common/session.h"

#include <gtest/gtest.h>

#include <ostream>

#include "host/sdl/sdl_input.h"
#include "keysym.h"

namespace gq {
namespace {

using K = SessionKey;
using O = Outcome;
using S = SessionState;

// One step of a session: the state before, the key pressed, and the outcome and state PressKey
// must give. The name becomes part of the test's name, so it has to be unique and made of letters,
// digits or underscores.
struct KeyCase {
  const char* name;
  S before;
  K key;
  O outcome;
  S after;
};

// GoogleTest finds this through argument-dependent lookup, so it has to stay in the namespace of
// KeyCase; without it a failure would print the struct's bytes.
void PrintTo(const KeyCase& c, std::ostream* os) {
  *os << c.name;
}

class SessionKeyTest : public testing::TestWithParam<KeyCase> {};

TEST_P(SessionKeyTest, KeyPress) {
  const KeyCase& c = GetParam();
  Session s;
  // The state is set directly, so a case does not depend on the keys that would lead there.
  s.state = c.before;
  EXPECT_EQ(PressKey(s, c.key), c.outcome);
  EXPECT_EQ(s.state, c.after);
}

// A modifier arrives as a press of its own, ahead of the key it modifies, so it must not end a
// pause or the wait after an error: otherwise the Shift of Shift+F12 would quit before F12 came.
// Ctrl-C in a pause both resumes the game and is passed on to it. Once an error is shown, M quits
// like a game key, while the window keys still act.
INSTANTIATE_TEST_SUITE_P(
    Rules, SessionKeyTest,
    testing::Values(
        // Running: the game's keys and Ctrl-C go to it, P and F1 hold it, the window's keys act.
        KeyCase{"RunningGameKey", S::Running, K::Game, O::ToGame, S::Running},
        KeyCase{"RunningCtrlC", S::Running, K::Quit, O::ToGame, S::Running},
        KeyCase{"RunningModifier", S::Running, K::Modifier, O::ToGame, S::Running},
        KeyCase{"RunningP", S::Running, K::Pause, O::Taken, S::Paused},
        KeyCase{"RunningF1", S::Running, K::Help, O::Taken, S::Help},
        KeyCase{"RunningM", S::Running, K::Mute, O::HostAction, S::Running},
        KeyCase{"RunningF11", S::Running, K::Window, O::HostAction, S::Running},
        // Paused: any key goes on and goes no further, P and F1 too; F1 first turns the pause
        // panel into the help; Ctrl-C and Ctrl-Break go on to the game, which quits in play.
        KeyCase{"PausedGameKey", S::Paused, K::Game, O::Taken, S::Running},
        KeyCase{"PausedP", S::Paused, K::Pause, O::Taken, S::Running},
        KeyCase{"PausedF1", S::Paused, K::Help, O::Taken, S::Help},
        KeyCase{"PausedCtrlC", S::Paused, K::Quit, O::ToGame, S::Running},
        KeyCase{"PausedModifier", S::Paused, K::Modifier, O::Taken, S::Paused},
        KeyCase{"PausedM", S::Paused, K::Mute, O::HostAction, S::Paused},
        KeyCase{"PausedF12", S::Paused, K::Window, O::HostAction, S::Paused},
        KeyCase{"HelpF1", S::Help, K::Help, O::Taken, S::Running},
        KeyCase{"HelpP", S::Help, K::Pause, O::Taken, S::Running},
        KeyCase{"HelpCtrlC", S::Help, K::Quit, O::ToGame, S::Running},
        KeyCase{"HelpModifier", S::Help, K::Modifier, O::Taken, S::Help},
        KeyCase{"HelpM", S::Help, K::Mute, O::HostAction, S::Help},
        // After a run-time error: any key but a modifier ends the wait; the window's keys act.
        KeyCase{"ErrorGameKey", S::ErrorShown, K::Game, O::Quit, S::ErrorShown},
        KeyCase{"ErrorCtrlC", S::ErrorShown, K::Quit, O::Quit, S::ErrorShown},
        KeyCase{"ErrorP", S::ErrorShown, K::Pause, O::Quit, S::ErrorShown},
        KeyCase{"ErrorM", S::ErrorShown, K::Mute, O::Quit, S::ErrorShown},
        KeyCase{"ErrorModifier", S::ErrorShown, K::Modifier, O::Taken, S::ErrorShown},
        KeyCase{"ErrorF12", S::ErrorShown, K::Window, O::HostAction, S::ErrorShown},
        KeyCase{"EndedP", S::Ended, K::Pause, O::Taken, S::Ended}),
    [](const testing::TestParamInfo<KeyCase>& info) { return std::string(info.param.name); });

// Takes one session through a chain of states, so the order of the calls matters. A click or
// button press that ends a pause is used up by doing so; the game sees a button press only while
// it runs.
TEST(SessionTest, ClicksButtonsAndFocus) {
  Session s;
  LoseFocus(s);
  EXPECT_TRUE(ClockHeld(s));
  EXPECT_EQ(Click(s), O::Taken);
  EXPECT_FALSE(ClockHeld(s));
  EXPECT_EQ(Click(s), O::Taken);  // a click in a running game is nothing
  EXPECT_EQ(PressButton(s), O::ToGame);

  PressKey(s, K::Help);
  LoseFocus(s);  // the help gives way to the pause panel
  EXPECT_EQ(s.state, S::Paused);
  EXPECT_EQ(PressButton(s), O::Taken);
  EXPECT_EQ(s.state, S::Running);

  // The flag tells an ending by error from a plain one. If losing focus turned ErrorShown into
  // Paused, the next press would resume a finished game. A click leaves the error showing, while
  // the button quits.
  EndSession(s, true);
  LoseFocus(s);  // nothing to hold once the game has ended
  EXPECT_EQ(s.state, S::ErrorShown);
  EXPECT_EQ(Click(s), O::Taken);
  EXPECT_EQ(PressButton(s), O::Quit);
  // A second call may replace the first ending: this one moves the session from ErrorShown to
  // Ended.
  EndSession(s, false);
  LoseFocus(s);
  EXPECT_EQ(s.state, S::Ended);
}

TEST(SessionTest, PanelsFollowTheState) {
  constexpr Nanos kNow = 100 * kNanosPerSecond;
  Session s;
  // Builds the expected value from three flags; what it does not set, such as the joystick hint,
  // keeps its default.
  auto panels = [](bool paused, bool help, bool error) {
    SessionPanels p;
    p.paused = paused;
    p.help = help;
    p.error = error;
    return p;
  };
  EXPECT_EQ(PanelsOf(s, kNow, false), panels(false, false, false));
  PressKey(s, K::Pause);
  EXPECT_EQ(PanelsOf(s, kNow, false), panels(true, false, false));
  PressKey(s, K::Help);
  // Help opened from a pause sets both flags, so paused alone does not tell the two panels apart.
  EXPECT_EQ(PanelsOf(s, kNow, false), panels(true, true, false));
  PressKey(s, K::Game);
  EXPECT_EQ(PanelsOf(s, kNow, false), panels(false, false, false));
  EndSession(s, true);
  EXPECT_EQ(PanelsOf(s, kNow, false), panels(false, false, true));
}

TEST(SessionTest, ScreenLinesFollowTheGamesScreenWhileItRuns) {
  Session s;
  // Lines are looked up by the screen's name. A screen with no entry, such as play below, shows
  // none instead of keeping those of the screen before.
  s.screenLines["title"] = {"Playing as Ana", {"Not used: a line"}};
  s.screenLines["score"] = {"Playing as Ana", {}};
  const ScreenLines none;
  EXPECT_EQ(PanelsOf(s, 0, false).screen, none);  // before the first screen
  TraceLineSeen(s, R"({"t":700.000,"ev":"screen","name":"title"})");
  EXPECT_EQ(PanelsOf(s, 0, false).screen, s.screenLines["title"]);
  // This event carries a name that has lines, so going by the name without checking ev would
  // wrongly switch to score.
  TraceLineSeen(s, R"({"t":800.000,"ev":"tone","hz":40,"name":"score"})");  // not a screen
  EXPECT_EQ(PanelsOf(s, 0, false).screen, s.screenLines["title"]);
  PressKey(s, K::Pause);
  EXPECT_EQ(PanelsOf(s, 0, false).screen, none);  // the pause panel alone
  PressKey(s, K::Game);
  TraceLineSeen(s, R"({"t":900.000,"ev":"screen","name":"play"})");
  EXPECT_EQ(PanelsOf(s, 0, false).screen, none);
  TraceLineSeen(s, R"({"t":990.000,"ev":"screen","name":"score"})");
  EXPECT_EQ(PanelsOf(s, 0, false).screen, s.screenLines["score"]);
}

// The time is passed in, so nothing here waits. A period includes its start but not its end: the
// notice is there at kNow + kNoticeTime - 1 and gone one nanosecond later.
TEST(SessionTest, TheNoticeTheAnswerAndTheJoystickHintRunOutInRealTime) {
  constexpr Nanos kNow = 100 * kNanosPerSecond;
  Session s;
  ShowNotice(s, "Sound off (M: sound on)", kNow);
  EXPECT_EQ(PanelsOf(s, kNow + kNoticeTime - 1, true).notice, "Sound off (M: sound on)");
  EXPECT_EQ(PanelsOf(s, kNow + kNoticeTime, true).notice, "");

  ShowAnswerAfterMiss(s, "7 X 8 = 56", kNow);
  EXPECT_EQ(PanelsOf(s, kNow + kAnswerTime - 1, true).answer, "7 X 8 = 56");
  EXPECT_EQ(PanelsOf(s, kNow + kAnswerTime, true).answer, "");
  // The check below asks at kNow again, when the answer still has time left, so it is the pause
  // that hides it.
  PressKey(s, K::Pause);
  EXPECT_EQ(PanelsOf(s, kNow, true).answer, "");  // not over the pause panel
  PressKey(s, K::Game);

  // Notes that the game read the joystick button. The hint needs a recent read, no controller and
  // a running game; the checks below take these away one at a time, which is why the pause is
  // lifted before the session ends.
  ReadButton(s, kNow);
  EXPECT_TRUE(PanelsOf(s, kNow + kJoystickMemory - 1, false).joystick);
  EXPECT_FALSE(PanelsOf(s, kNow + kJoystickMemory, false).joystick);
  EXPECT_FALSE(PanelsOf(s, kNow, true).joystick);  // a controller is there
  PressKey(s, K::Pause);
  EXPECT_FALSE(PanelsOf(s, kNow, false).joystick);  // under the pause panel
  PressKey(s, K::Game);
  EndSession(s, false);
  EXPECT_FALSE(PanelsOf(s, kNow, false).joystick);
}

TEST(SessionTest, WindowKeysAsTheSessionSeesThem) {
  struct Case {
    const char* name;
    SDL_Keysym key;
    SessionKey want;
  };
  // Ctrl changes what a key means: Ctrl+P goes to the game and does not pause, and Ctrl+Pause
  // quits as Ctrl+C does. Shift makes no difference to F12.
  const Case cases[] = {
      {"Ctrl+C", Keysym(SDL_SCANCODE_C, SDLK_c, KMOD_LCTRL), K::Quit},
      {"Ctrl+Pause", Keysym(SDL_SCANCODE_PAUSE, SDLK_PAUSE, KMOD_RCTRL), K::Quit},
      {"Ctrl+P", Keysym(SDL_SCANCODE_P, SDLK_p, KMOD_LCTRL), K::Game},
      {"W", Keysym(SDL_SCANCODE_W, SDLK_w), K::Game},
      {"Ctrl+1", Keysym(SDL_SCANCODE_1, SDLK_1, KMOD_LCTRL), K::Game},
      {"Shift", Keysym(SDL_SCANCODE_LSHIFT, SDLK_LSHIFT), K::Modifier},
      {"P", Keysym(SDL_SCANCODE_P, SDLK_p), K::Pause},
      {"F1", Keysym(SDL_SCANCODE_F1, SDLK_F1), K::Help},
      {"M", Keysym(SDL_SCANCODE_M, SDLK_m), K::Mute},
      {"Shift+F12", Keysym(SDL_SCANCODE_F12, SDLK_F12, KMOD_LSHIFT), K::Window},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SessionKeyOf(MeaningOfKey(c.key), c.key.scancode), c.want) << c.name;
  }
}

}  // namespace
}  // namespace gq
