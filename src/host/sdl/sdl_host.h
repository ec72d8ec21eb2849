#pragma once
// The desktop host: an SDL2 window showing the picture, the speaker on the sound card, the
// keyboard and game controllers as the PC's keyboard and joystick button, and real time.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/common/session.h"
#include "platform/host.h"

namespace gq {

struct Pc;

struct SdlOptions {
  int scale = 0;              // window = 320*scale x 240*scale (4:3); 0: the default 960x720
  bool fullscreen = false;    // start in desktop fullscreen
  bool squareAspect = false;  // --aspect square: square pixels (320x200 shape)
  bool mute = false;
  std::string renderer;       // "" choose automatically, "software", or an SDL render driver name
  std::string recordFile;     // "" no recording; else the headless script to write
  std::string screenshotDir;  // folder the program was started from (F12 PNGs go here)
  uint32_t ticks = 0;         // the tick count at start-up, written into the recording

  // The starting values for the recording's "# settings" line; empty when they are the original's.
  std::string recordSettings;

  // The display went away during the run (the host has ended the recording and written the
  // trace's exit line): finishes what the run writes (the practice record, the trace file)
  // before the program ends at once.
  std::function<void()> finishAtOnce;
  // The run has ended and the window is still up: finishes what the run saves (the practice
  // record) and returns what could not be saved, which the window shows before it closes ("" when
  // everything was saved).
  std::function<std::string()> finishBeforeClosing;
};

// The window as a host, with what only the window does beside the game.
class SdlWindowHost : public Host {
 public:
  // Before the game starts: asks who is playing, with a button for each name of the roster and
  // "someone else" when newPlayers. Nothing reaches the game and its clock does not run; the
  // game's time starts when the question is answered. Returns the name; throws ProgramEnd when
  // the window is closed, Ctrl-C is pressed or a signal comes.
  virtual std::string AskWhoIsPlaying(std::vector<std::string> names, bool newPlayers) = 0;
  // From now on, after each game's end (the game waiting at the score screen for the key that
  // starts the next): asks who plays next, the last player lit (first `player`), tells chosen
  // the name, then starts the next game as the space bar would. Nothing reaches the game while
  // it asks, and the game's clock does not run.
  virtual void AskAfterEachGame(std::vector<std::string> names, bool newPlayers, std::string player,
                                std::function<void(const std::string&)> chosen) = 0;
  // The lines shown over a screen of the game ("title", "score", "menu") while it is up.
  virtual void SetScreenLines(const std::string& screen, ScreenLines lines) = 0;
  // Who is playing and what, in the window's title bar ("" for none).
  virtual void SetTitlePlayer(const std::string& playing) = 0;
};

// Opens the window and the audio device. Throws std::runtime_error with a one-line message
// (e.g. "no display available: ...") when there is no display; no audio device is not an error
// (the game then runs silent with the same timing and says so once on standard error).
std::unique_ptr<SdlWindowHost> OpenSdlHost(Pc& pc, const SdlOptions& options);

}  // namespace gq
