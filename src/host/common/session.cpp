/*
 * Decides what an input does to the session's state and, through the Outcome, who deals with it
 * next. Notices, answers, button reads and trace lines merely leave texts and real times in the
 * Session. PanelsOf derives the panels from all this for a given moment and changes nothing, so an
 * expired text is not cleared, just no longer shown.
 */
#include "host/common/session.h"

#include <utility>

#include "platform/trace_names.h"
#include "trace_reader/trace_record.h"

namespace gq {

Outcome PressKey(Session& s, SessionKey key) {
  switch (s.state) {
    case SessionState::Running:
      if (key == SessionKey::Pause || key == SessionKey::Help) {
        s.state = key == SessionKey::Help ? SessionState::Help : SessionState::Paused;
        return Outcome::Taken;
      }
      if (key == SessionKey::Mute || key == SessionKey::Window) return Outcome::HostAction;
      return Outcome::ToGame;
    case SessionState::Paused:
    case SessionState::Help:
      switch (key) {
        case SessionKey::Modifier:
          return Outcome::Taken;
        case SessionKey::Mute:
        case SessionKey::Window:
          return Outcome::HostAction;
        // From the pause, F1 swaps the panel and the clock stays held; from the help it breaks out
        // of the switch and resumes the game.
        case SessionKey::Help:
          if (s.state == SessionState::Paused) {
            s.state = SessionState::Help;  // in place of the pause panel
            return Outcome::Taken;
          }
          break;
        case SessionKey::Quit:
          // Whoever presses Ctrl-C means it, paused or not: the game takes it as it would.
          s.state = SessionState::Running;
          return Outcome::ToGame;
        default:
          break;
      }
      // Any other key goes on, P and F1 included, and goes no further.
      s.state = SessionState::Running;
      return Outcome::Taken;
    case SessionState::ErrorShown:
      if (key == SessionKey::Window) return Outcome::HostAction;
      return key == SessionKey::Modifier ? Outcome::Taken : Outcome::Quit;
    case SessionState::Ended:
      return Outcome::Taken;
  }
  return Outcome::Taken;
}

Outcome Click(Session& s) {
  // Ends a pause or the help; an error on show stays, and the click does not reach the game.
  if (ClockHeld(s)) s.state = SessionState::Running;
  return Outcome::Taken;
}

Outcome PressButton(Session& s) {
  if (s.state == SessionState::ErrorShown) return Outcome::Quit;
  if (ClockHeld(s)) {
    s.state = SessionState::Running;
    return Outcome::Taken;
  }
  return Outcome::ToGame;
}

void LoseFocus(Session& s) {
  // The help also becomes a plain pause, while an error on show or an ended session stays as it
  // is.
  if (s.state == SessionState::Running || ClockHeld(s)) s.state = SessionState::Paused;
}

void ShowNotice(Session& s, std::string text, Nanos now) {
  s.notice = std::move(text);
  s.noticeUntil = now + kNoticeTime;
}

void ShowAnswerAfterMiss(Session& s, std::string text, Nanos now) {
  s.answer = std::move(text);
  s.answerUntil = now + kAnswerTime;
}

void ReadButton(Session& s, Nanos now) {
  s.buttonReadAt = now;
}

std::string ScreenOfTraceLine(std::string_view line) {
  if (TraceLineEvent(line) != trace_event::kScreen) return "";
  const std::optional<TraceRecord> ev = ParseTraceLine(line);
  return ev ? ev->Str(trace_field::kName) : "";
}

void TraceLineSeen(Session& s, std::string_view line) {
  // Lines that name no screen leave the last one in place.
  if (std::string screen = ScreenOfTraceLine(line); !screen.empty()) s.screen = std::move(screen);
}

void EndSession(Session& s, bool showError) {
  s.state = showError ? SessionState::ErrorShown : SessionState::Ended;
}

SessionPanels PanelsOf(const Session& s, Nanos now, bool controllerConnected) {
  SessionPanels p;
  p.paused = ClockHeld(s);
  p.help = s.state == SessionState::Help;
  // buttonReadAt starts at minus kJoystickMemory, so at time 0 the difference is exactly the limit
  // and no hint shows before a first read.
  p.joystick = s.state == SessionState::Running && !controllerConnected &&
               now - s.buttonReadAt < kJoystickMemory;
  p.error = s.state == SessionState::ErrorShown;
  if (now < s.noticeUntil) p.notice = s.notice;
  // The answer is hidden while the clock is held, but its real time runs on, so it can expire
  // during a pause.
  if (now < s.answerUntil && !ClockHeld(s) && s.state != SessionState::ErrorShown) {
    p.answer = s.answer;
  }
  if (s.state == SessionState::Running) {
    if (const auto it = s.screenLines.find(s.screen); it != s.screenLines.end()) {
      p.screen = it->second;
    }
  }
  return p;
}

}  // namespace gq
