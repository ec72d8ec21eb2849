#pragma once
// Turns the game's trace events into game records: which problems the ships carried, which were
// asked (the wanted answer was theirs), whether the first shot found them no later than their
// first chance (ChanceRule::Reachable) and how long that took, what the player fired at instead,
// which ships reached a building, how each game ended. Pure: it sees only the events, and the
// machine's time through the clock it is given. Events with an unknown lane, a missing field or a
// number out of range are skipped.
#include <array>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "record/game_record.h"
#include "trace_reader/trace_record.h"

namespace gq {

struct WallTime {
  int64_t unixSeconds = 0;  // seconds since 1970 (UTC)
  std::string localText;    // "YYYY-MM-DD HH:MM:SS" in local time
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
  // A lane's ship: its fact, whether it was fired at wrongly, and while its answer is the wanted
  // one, how the search for it goes.
  struct Lane {
    std::optional<Fact> fact;
    bool firedAt = false;
    bool asked = false;
    double askedAtMs = 0;
    std::optional<double> facingSinceMs;  // the head faces it now, since then (not before the ask)
    std::optional<double> chanceFromMs;   // its first chance is over; it began then
  };
  // The head turns from the ship at t: the first chance is over when this facing ends kChanceMs
  // or more after the ask.
  void FacingEnds(Lane& ship, double t);
  bool FoundAtOnce(const Lane& ship) const;
  // Where the time to a hit at t is counted from.
  static double ChanceStartMs(const Lane& ship, double t);

  void StartGame(double t);
  void FinishGame(double t, std::string ending);
  void EndAsks();
  void OnWanted(const TraceRecord& e);
  void OnHead(const TraceRecord& e);
  void OnFire(const TraceRecord& e, int lane);

  std::function<WallTime()> clock_;
  GameSettingsRecord settings_;
  std::optional<GameRecord> game_;
  double gameStartMs_ = 0;
  double lastMs_ = 0;
  std::optional<double> endMs_;  // the game's "end" event, when it came
  std::array<Lane, 4> lanes_;    // lanes 1..3
  int headLane_ = 0;             // the lane the head faces, 0 for none
  int shotsSinceWanted_ = 0;
  bool errorSeen_ = false;
  std::vector<GameRecord> finished_;
};

// True for the events the recorder reads (a caller may leave the others unparsed).
bool RecorderReads(std::string_view ev);

// The lane the head faces in a frame: frames 1..4 face lanes 1, 2, 3, 2; 0 for another frame.
int LaneFacedIn(int64_t frame);

// The settings of a game before any event told them: the options menu's start values.
GameSettingsRecord ClassicSettings();

}  // namespace gq
