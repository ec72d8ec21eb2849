#pragma once
// The soak bot's host: it plays the game as a restless person would, from what the trace shows
// of the game so far. Keys at random moments (fire keys, aimed or not, T, Ctrl-C, extended keys,
// bursts typed ahead), Ctrl-Break, the joystick button held and released, and the menu with
// every option, accepted and refused keys. Every input is also written into the trace as an
// "input" record for the rule checker.
#include <cstdint>
#include <functional>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "live_view.h"
#include "platform/host.h"
#include "trace_reader/trace_record.h"

namespace gq {
struct Pc;
}

namespace gq::bot {

// The bot found the game stuck (no progress for a long emulated time) or in a state it cannot
// be in; the run is a failure.
struct BotStuck : std::runtime_error {
  using std::runtime_error::runtime_error;
};

enum class RunEnding { CtrlC, CtrlBreak, Stop };

struct RunPlan {
  int games = 1;  // games to play before the run is ended
  RunEnding ending = RunEnding::CtrlC;
};

class BotHost : public Host {
 public:
  BotHost(Pc& pc, const LiveView& live, uint64_t seed,
          std::function<void(const TraceRecord&)> note);

  void SleepUntil(Nanos t) override;
  Nanos WaitForInput() override;
  void StartTone(int, Nanos) override {}
  void SilenceTone() override {}
  bool ButtonHeld() override { return buttonHeld_; }
  void ProgramEnded(int, const char*) override {}

  const RunPlan& plan() const { return plan_; }

 private:
  enum class GameKind { ByTime, ByKey, Crashes, Idle };

  void StartGamePlan(Nanos now);
  void PlayActions(Nanos now);
  void ScorePauseActions(Nanos now);
  void NextShot(Nanos& next, Nanos now);
  void BuildMenuPlan();
  void CheckProgress(Nanos now);

  void Key(const std::string& key, bool viaWait, Nanos at);
  void Break(bool viaWait, Nanos at);
  void Button(bool down, bool viaWait, Nanos at);
  [[noreturn]] void Stop(Nanos at);

  Nanos Exp(double meanMs);
  Nanos Ms(double lo, double hi);
  bool Chance(double p);
  int Between(int lo, int hi);  // inclusive
  template <typename T>
  const T& Pick(const std::vector<T>& v) {
    return v[static_cast<std::size_t>(Between(0, static_cast<int>(v.size()) - 1))];
  }

  Pc& pc_;
  const LiveView& live_;
  std::mt19937_64 rng_;
  std::function<void(const TraceRecord&)> note_;
  RunPlan plan_;
  bool buttonHeld_ = false;

  // The game in progress.
  int gamesSeen_ = 0;
  GameKind kind_ = GameKind::ByTime;
  double aim_ = 0;  // chance that a shot waits for the head to face the wanted answer
  double meanGapMs_ = 1000;
  Nanos nextFire_ = 0, nextNoise_ = 0, nextBurst_ = 0, nextButton_ = 0;
  Nanos endKeyAt_ = -1, quitAt_ = -1;
  bool pressButtons_ = false;
  bool aimThis_ = false;
  Nanos aimUntil_ = 0;

  // The score screen visit whose pause has had its keys.
  int scorePauseDone_ = -1;
  std::vector<std::string> menuKeys_;  // planned menu keys, last first
  int menuVisits_ = 0;

  int lastScreensSeen_ = -1;
  Nanos screenSince_ = 0;
  int waitsOnScreen_ = 0;
};

}  // namespace gq::bot
