#pragma once
// The window host's own state beside the game: running, paused (with the help in place of the
// pause panel, or without), the run-time error on show, ended; what each input does to it, which
// panels it wants shown and whether the game's clock is held. Real time only for the notice and
// the joystick hint; no library of the outside world in here.
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clock.h"

namespace gq {

// How long a short notice (sound on or off, a screenshot saved) stays in the window.
inline constexpr Nanos kNoticeTime = 3 * kNanosPerSecond;
// How long adaptive practice's answer after a miss stays over the picture: long enough to read
// a problem and its answer, short enough to be gone before the next shot.
inline constexpr Nanos kAnswerTime = 2 * kNanosPerSecond;
// The game is taken to be in joystick mode this long after it last read the button: long enough
// to cover a shot or a crash, in which it reads nothing.
inline constexpr Nanos kJoystickMemory = 5 * kNanosPerSecond;

enum class SessionState { Running, Paused, Help, ErrorShown, Ended };

// A key press as the session sees it.
enum class SessionKey {
  Modifier,  // Shift, Ctrl, Alt, the lock keys: nothing happens
  Game,      // a key for the game (or one it does not know)
  Quit,      // Ctrl-C or Ctrl-Break, the game's own way out
  Pause,     // P, Pause
  Help,      // F1
  Mute,      // M
  Window,    // fullscreen, the screenshots: done at once in every state
};

// What becomes of an input.
enum class Outcome {
  Taken,       // by the session itself (a pause begun, ended or turned into the help), or nothing
  ToGame,      // goes on to the game as it would in a running game
  HostAction,  // the host does it now (fullscreen, a screenshot, the sound on or off)
  Quit,        // the wait after a run-time error is over
};

// What the window says over one of the game's screens while it is up: who is playing (at the
// title and the score screen), the settings refused (at the title), the lock (in the menu).
struct ScreenLines {
  std::string heading;
  std::vector<std::string> lines;
  bool operator==(const ScreenLines&) const = default;
};

struct Session {
  SessionState state = SessionState::Running;
  std::string screen;  // the game's screen now ("title", "play", ...), from its trace
  std::map<std::string, ScreenLines, std::less<>> screenLines;
  std::string notice;
  Nanos noticeUntil = 0;                  // real time
  std::string answer;                     // adaptive practice's answer after a miss
  Nanos answerUntil = 0;                  // real time
  Nanos buttonReadAt = -kJoystickMemory;  // real time the game last read the button
};

// The panels the window is to show.
struct SessionPanels {
  bool paused = false;    // the pause panel, or
  bool help = false;      // the help in its place
  bool joystick = false;  // the hint that no controller is connected
  bool error = false;     // what went wrong, after a run-time error
  std::string notice;
  std::string answer;  // over the running game only
  ScreenLines screen;  // over the game's screen now, while it runs
  bool operator==(const SessionPanels&) const = default;
};

// The game's clock stands still and nothing reaches the game.
inline bool ClockHeld(const Session& s) {
  return s.state == SessionState::Paused || s.state == SessionState::Help;
}

// A key went down (not one of the system's own repeats).
Outcome PressKey(Session& s, SessionKey key);
// A mouse button, a controller's button.
Outcome Click(Session& s);
Outcome PressButton(Session& s);
// The window lost the focus, was minimised or hidden: the player has gone elsewhere.
void LoseFocus(Session& s);
// A short notice, shown from real time `now` for kNoticeTime.
void ShowNotice(Session& s, std::string text, Nanos now);
// Adaptive practice's answer after a miss, shown from real time `now` for kAnswerTime.
void ShowAnswerAfterMiss(Session& s, std::string text, Nanos now);
// The game read the joystick button at real time `now`.
void ReadButton(Session& s, Nanos now);
// A line of the game's trace: a "screen" event says which screen is up now.
void TraceLineSeen(Session& s, std::string_view line);
// The screen's name in a "screen" event of the trace, or "".
std::string ScreenOfTraceLine(std::string_view line);
// The program has ended; with a run-time error its message stays up until a key.
void EndSession(Session& s, bool showError);

SessionPanels PanelsOf(const Session& s, Nanos now, bool controllerConnected);

}  // namespace gq
