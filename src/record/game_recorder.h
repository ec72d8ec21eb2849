#pragma once
// Turns the game's trace events into game records: which problems the ships carried, what the
// player fired at, which ships reached a building, how each game ended. Pure: it sees only the
// events, and the machine's time through the clock it is given.
#include <array>
#include <functional>
#include <optional>
#include <vector>

#include "record/game_record.h"
#include "trace_reader/trace_record.h"

namespace gq {

struct WallTime {
  int64_t unix = 0;       // seconds since 1970 (UTC)
  std::string localText;  // "YYYY-MM-DD HH:MM:SS" in local time
};

// The machine's time now.
WallTime WallTimeNow();

class GameRecorder {
 public:
  explicit GameRecorder(std::function<WallTime()> clock = WallTimeNow);

  void Feed(const TraceRecord& event);
  // The program ended: a game still in progress is finished as "closed" (or "error" after a
  // run-time error) with what it played so far.
  void EndOfProgram();

  bool InGame() const { return game_.has_value(); }
  // The games finished since the last call, oldest first; games in which nothing was fired and
  // no ship arrived are left out.
  std::vector<GameRecord> TakeFinished();

 private:
  void StartGame(double t);
  void FinishGame(double t, std::string ending);

  std::function<WallTime()> clock_;
  GameSettingsRecord settings_;
  std::optional<GameRecord> game_;
  double gameStartMs_ = 0;
  double lastMs_ = 0;
  std::optional<double> endMs_;               // the game's "end" event, when it came
  std::array<std::optional<Fact>, 4> lanes_;  // lanes 1..3
  bool errorSeen_ = false;
  std::vector<GameRecord> finished_;
};

// The settings of a game before any event told them: the options menu's start values.
GameSettingsRecord ClassicSettings();

}  // namespace gq
