#pragma once
// Checks a run of the game against the rules that must always hold, from its trace. The bot
// adds its own "input" records (kind key|break|button|stop) to the stream, so rules that depend
// on what was pressed can be checked too; a trace read from a file has none, and those rules are
// then left out.
#include <array>
#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "trace_reader/trace_record.h"

namespace gq::bot {

struct Violation {
  double t = 0;
  std::string rule;
  std::string detail;
};

struct Figures {
  int runs = 0;
  int games = 0;          // games started
  int finishedGames = 0;  // games that reached the score screen
  int quitGames = 0;      // games ended by Ctrl-C (or Ctrl-Break taken as Ctrl-C)
  int breakErrors = 0;    // runs ended by the *Break error
  int shots = 0;
  int hits = 0;
  int misses = 0;
  int advances = 0;
  int attacks = 0;
  int menuVisits = 0;
  int settingChanges = 0;
  int refusedMenuKeys = 0;
  int keysPressed = 0;
  int extendedKeys = 0;
  int breaks = 0;
  int buttonPresses = 0;
  double emulatedMs = 0;
  std::map<std::string, int> endings;  // by reason: time, key, rounds
  std::set<int> skills, ranges, runTimes;
  std::set<bool> joystick;
};

class RuleChecker {
 public:
  // inputsKnown: the stream carries the bot's input records.
  explicit RuleChecker(bool inputsKnown = true) : inputsKnown_(inputsKnown) {}

  // A new program run: settings, records and screens start afresh.
  void BeginRun();
  void Feed(const TraceRecord& r);
  // The run is over: it must have ended with an exit record.
  void EndRun();

  const std::vector<Violation>& violations() const { return violations_; }
  const Figures& figures() const { return figures_; }

 private:
  enum class Screen { None, Title, Menu, Play, Score, Ended };
  struct Lane {
    int answer = 0;
    int step = 0;
    bool known = false;
  };
  struct GameState {
    double startT = -1;
    int skill = 0, range = 0, runTime = 0;
    bool joystick = false;
    int round = 0;
    int attacks = 0;
    int hits = 0, misses = 0;
    std::array<Lane, 4> lanes{};
    int wanted = 0;
    bool wantedKnown = false;
    int headFrame = 0;
    std::deque<int> expectProblems;
    bool expectWanted = false;
    bool hitFlushPending = false;
    int pendingMissLane = 0;
    int expectAttackLane = 0;
    bool expectRoundOrEnd = false;
    bool ended = false;
    // Keys typed in play since the last keyboard flush.
    int fireKeys = 0, endKeys = 0, quitKeys = 0;
  };
  struct MenuModel {
    int waitingValueOf = 0;  // 0: waiting for an option number
    std::optional<std::pair<std::string, std::string>> expectSetting;  // name, value text
    bool expectLeave = false;
  };

  void Fail(double t, const std::string& rule, const std::string& detail);
  void OnInput(const TraceRecord& r);
  void OnMenuKey(double t, const std::string& key);
  void OnScreen(const TraceRecord& r);
  void OnPlayEvent(const TraceRecord& r);
  void StartGame(double t);
  bool Busy() const;
  void CheckStillInTime(double t);

  bool inputsKnown_;
  std::vector<Violation> violations_;
  Figures figures_;

  // Per run.
  Screen screen_ = Screen::None;
  int skill_ = 7, range_ = 9, runTime_ = 2;
  bool joystick_ = false;
  std::vector<std::pair<int, int>> finished_;  // hits, misses of each finished game
  GameState game_;
  MenuModel menu_;
  bool startupSeen_ = false;
  bool exitSeen_ = false;
  bool errorSeen_ = false;
  bool stopped_ = false;
  bool breakPending_ = false;
  bool breakFresh_ = false;
  bool buttonDown_ = false;
  double buttonUpAt_ = -1e18;
  // The first key (or break, or button) taken at the title or score prompt: "" for none yet.
  std::optional<std::string> decidingInput_;
  bool endSeen_ = false;
  double runMs_ = 0;
};

// A one-line description of the figures and the coverage gaps (empty when all were met).
std::string DescribeFigures(const Figures& f, double wallSeconds);
std::vector<std::string> CoverageGaps(const Figures& f);

}  // namespace gq::bot
