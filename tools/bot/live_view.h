#pragma once
// What the bot knows of the game while it runs, kept up to date from the trace as the game
// writes it.
#include <array>
#include <string>

#include "trace_reader/trace_record.h"

namespace gq::bot {

struct LiveView {
  std::string screen;  // "", title, menu, play, score
  bool joystick = false;
  int runTimeMinutes = 2;
  int gamesStarted = 0;
  int screensSeen = 0;  // changes whenever a screen starts
  int headFrame = 0;
  int wanted = -1;
  std::array<int, 4> laneAnswer{-1, -1, -1, -1};
  bool ended = false;

  // The lane the gorbel faces holds the wanted answer.
  bool FacingWanted() const {
    if (headFrame < 1) return false;
    const int lane = headFrame == 4 ? 2 : headFrame;
    return laneAnswer[lane] == wanted;
  }

  void Feed(const TraceRecord& r) {
    if (r.ev == "screen") {
      screen = r.Str("name");
      ++screensSeen;
      if (screen == "play") {
        ++gamesStarted;
        headFrame = 0;
        wanted = -1;
      }
    } else if (r.ev == "setting") {
      const std::string name = r.Str("name");
      if (name == "joystickControl") joystick = r.Bool("value");
      if (name == "runTimeMinutes") runTimeMinutes = static_cast<int>(r.Int("value"));
    } else if (r.ev == "round") {
      headFrame = 0;
    } else if (r.ev == "head") {
      headFrame = static_cast<int>(r.Int("frame"));
    } else if (r.ev == "problem") {
      const int64_t lane = r.Int("lane");
      if (lane >= 1 && lane <= 3) laneAnswer[lane] = static_cast<int>(r.Int("answer"));
    } else if (r.ev == "wanted") {
      wanted = static_cast<int>(r.Int("value"));
    } else if (r.ev == "end" || r.ev == "quit") {
      headFrame = 0;
    } else if (r.ev == "exit") {
      ended = true;
    }
  }
};

}  // namespace gq::bot
