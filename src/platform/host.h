#pragma once
// The seam between the emulated PC and the world outside. The game runs on one thread and
// calls the host only through the platform; the host shows pc.screen (its frame buffer and
// colour state) whenever the game waits, and pushes key events into pc.keyboard.
#include <string>

#include "platform/clock.h"

namespace gq {

struct Pc;

class Host {
 public:
  virtual ~Host() = default;

  // The game has run up to emulated time t and waits for it: keep to the schedule (sleep),
  // take in input and show the picture meanwhile. May throw ProgramEnd (window closed, end of
  // a script).
  virtual void SleepUntil(Nanos t) = 0;

  // A wait loop found no key (and no button): block until input may have arrived, and return
  // the emulated time it arrived at (never before pc.clock.now).
  virtual Nanos WaitForInput() = 0;

  // Starts a square wave of hz for length, at the current emulated time (the platform has
  // already waited for the tone before it), and silences the speaker.
  virtual void StartTone(int hz, Nanos length) = 0;
  virtual void SilenceTone() = 0;

  // Joystick button 1 held down.
  virtual bool ButtonHeld() = 0;

  // Before ProgramEnded after a run-time error: what went wrong in plain words for the person
  // at the computer (which file, in which folder, and why), already said on standard error.
  virtual void ExplainError(const std::string& whatWentWrong) { (void)whatWentWrong; }

  // The program has ended: status 0 normally; after a run-time error, error holds its
  // message (already shown on pc.screen) and the status is non-zero.
  virtual void ProgramEnded(int status, const char* error) = 0;

  // Adaptive practice, after a miss: the asked problem with its answer ("7 X 8 = 56"), shown over
  // the picture for a moment while the game goes on; never drawn into the game's picture.
  virtual void ShowAnswer(const std::string& text) { (void)text; }
  // A short notice for the person at the computer, already said on standard error.
  virtual void Notify(const std::string& text) { (void)text; }
  // A comment line ("adaptive 7x8") for the recording of the run, if the host makes one: it is
  // written as "# " and the text, after the input recorded so far.
  virtual void RecordComment(const std::string& text) { (void)text; }

  // A file the host was asked to write (a recording, a screenshot of a script) could not be
  // written whole; the host has said so on standard error. The run then exits non-zero.
  virtual bool WritesFailed() const { return false; }
};

}  // namespace gq
