/*
 * Plays the game at random from a seeded generator, judging its state from the live view. The game
 * drives it through two calls. SleepUntil acts during play and the score pause by comparing the
 * given time with due times that StartGamePlan draws for each game, while WaitForInput supplies
 * one input at a prompt and returns the emulated time it arrives. Key, Break, Button and Stop
 * carry out the inputs and write a trace record for each. Both calls run CheckProgress first, so a
 * game that gets nowhere ends in BotStuck; a planned stop ends in ProgramEnd.
 */
#include "bot_host.h"

#include <algorithm>
#include <cmath>

#include "platform/errors.h"
#include "platform/keyboard.h"
#include "platform/pc.h"
#include "platform/sound_input.h"

namespace gq::bot {
namespace {

constexpr Nanos kMs = kNanosPerMilli;
// Longer than any game (5 minutes) with its attack and score screen.
constexpr Nanos kStuckAfter = 20 * 60 * kNanosPerSecond;
// A full menu plan is at most 27 keys (four changes of six, two refused, then "5"), so a working
// menu stays far below this.
constexpr int kMaxWaitsOnScreen = 400;

// Emulated milliseconds as the trace writes them: whole microseconds.
double Millis(Nanos t) {
  // The integer division comes first and drops the rest: 1,234,567 ns gives 1234, then 1.234 ms.
  return static_cast<double>(t / 1000) / 1000.0;
}

const std::string kCtrlC = "\x03";
const std::string kCtrlP = "\x10";

std::vector<std::string> Extended() {
  std::vector<std::string> keys;
  // Relies on the scan codes of F1 to F10 being consecutive.
  for (int f = 0; f < 10; ++f) keys.push_back(ExtendedKey(scan::kF1 + f));
  for (int s : {scan::kHome, scan::kUp, scan::kPgUp, scan::kLeft, scan::kRight, scan::kEnd,
                scan::kDown, scan::kPgDn, scan::kIns, scan::kDel}) {
    keys.push_back(ExtendedKey(s));
  }
  return keys;
}

// Built at first use and kept for the whole process, so the references Pick returns into it stay
// valid.
const std::vector<std::string>& ExtendedKeys() {
  static const std::vector<std::string> k = Extended();
  return k;
}

const std::vector<std::string> kFireKeys = {"I", "i", "W", "w", " "};

// Keys that do nothing in play: letters and digits other than the commands, Enter, Esc,
// Backspace, Tab, Ctrl-P and other control keys.
std::vector<std::string> Idle() {
  std::vector<std::string> keys;
  // I, W and T are missing in both cases because they fire or end the game.
  for (char c : std::string("abcdefghjklmnopqrsuvxyzABCDEFGHJKLMNOPQRSUVXYZ0123456789.,-+")) {
    keys.push_back(std::string(1, c));
  }
  // Code 3 is left out: it is Ctrl-C, which quits a game in play.
  for (int code : {8, 9, 13, 27, 1, 2, 16, 26}) keys.push_back(std::string(1, char(code)));
  return keys;
}

const std::vector<std::string>& IdleKeys() {
  static const std::vector<std::string> k = Idle();
  return k;
}

}  // namespace

BotHost::BotHost(Pc& pc, const LiveView& live, uint64_t seed,
                 std::function<void(const TraceRecord&)> note)
    : pc_(pc), live_(live), rng_(seed), note_(std::move(note)) {
  plan_.games = Between(1, 7);
  const int e = Between(0, 99);
  // Of 100 draws, 55 end by Ctrl-C, 20 by Ctrl-Break and 25 by Stop.
  plan_.ending = e < 55 ? RunEnding::CtrlC : e < 75 ? RunEnding::CtrlBreak : RunEnding::Stop;
}

// The added nanosecond keeps the gap above zero, so a new due time is later than the moment it was
// drawn.
Nanos BotHost::Exp(double meanMs) {
  std::exponential_distribution<double> d(1.0 / meanMs);
  return static_cast<Nanos>(d(rng_) * kMs) + 1;
}

Nanos BotHost::Ms(double lo, double hi) {
  std::uniform_real_distribution<double> d(lo, hi);
  return static_cast<Nanos>(d(rng_) * kMs);
}

// The draw lies in [0, 1) and the comparison is strict, so a chance of 0 never succeeds; idle
// games rely on this for their aim.
bool BotHost::Chance(double p) {
  return std::uniform_real_distribution<double>(0, 1)(rng_) < p;
}

// lo must not exceed hi, so Pick, which asks for 0 to size - 1, needs a list that is not empty.
int BotHost::Between(int lo, int hi) {
  return std::uniform_int_distribution<int>(lo, hi)(rng_);
}

// The key enters the keyboard at once, even when `at` lies ahead; `at` just stamps the record. A
// record is written for each key, also in a burst longer than the buffer.
void BotHost::Key(const std::string& key, bool viaWait, Nanos at) {
  PushKey(pc_.keyboard, key);
  TraceRecord r;
  r.t = Millis(at);
  r.ev = "input";
  r.fields.push_back({"kind", {TraceValue::Kind::String, 0, "key", false}});
  r.fields.push_back({"key", {TraceValue::Kind::String, 0, key, false}});
  r.fields.push_back({"via", {TraceValue::Kind::String, 0, viaWait ? "wait" : "sleep", false}});
  note_(r);
}

// Recorded before PressBreak acts, so the input stands in the trace ahead of whatever it causes.
void BotHost::Break(bool viaWait, Nanos at) {
  TraceRecord r;
  r.t = Millis(at);
  r.ev = "input";
  r.fields.push_back({"kind", {TraceValue::Kind::String, 0, "break", false}});
  r.fields.push_back({"via", {TraceValue::Kind::String, 0, viaWait ? "wait" : "sleep", false}});
  note_(r);
  PressBreak(pc_);
}

// Sets the state that ButtonHeld reports to the game. A call that changes nothing is dropped, so
// presses and releases alternate in the trace.
void BotHost::Button(bool down, bool viaWait, Nanos at) {
  if (down == buttonHeld_) return;
  buttonHeld_ = down;
  TraceRecord r;
  r.t = Millis(at);
  r.ev = "input";
  r.fields.push_back({"kind", {TraceValue::Kind::String, 0, "button", false}});
  r.fields.push_back({"down", {TraceValue::Kind::Bool, 0, "", down}});
  r.fields.push_back({"via", {TraceValue::Kind::String, 0, viaWait ? "wait" : "sleep", false}});
  note_(r);
}

// The record has to come first, since the throw leaves the game's code and this call does not
// return.
void BotHost::Stop(Nanos at) {
  TraceRecord r;
  r.t = Millis(at);
  r.ev = "input";
  r.fields.push_back({"kind", {TraceValue::Kind::String, 0, "stop", false}});
  note_(r);
  throw ProgramEnd{0};
}

void BotHost::CheckProgress(Nanos now) {
  // Compares the count and not the name, so a second visit to the same screen is progress too. The
  // count starts at -1 here, which makes the first call set the timer.
  if (live_.screensSeen != lastScreensSeen_) {
    lastScreensSeen_ = live_.screensSeen;
    screenSince_ = now;
    waitsOnScreen_ = 0;
  }
  if (now - screenSince_ > kStuckAfter) {
    throw BotStuck("no new screen for " + std::to_string((now - screenSince_) / kNanosPerSecond) +
                   " s of emulated time on screen '" + live_.screen + "'");
  }
}

void BotHost::StartGamePlan(Nanos now) {
  gamesSeen_ = live_.gamesStarted;
  const Nanos runTime = live_.runTimeMinutes * 60 * kNanosPerSecond;
  const int k = Between(0, 99);
  // Shares in percent: 35 by time, 30 by key, 23 crashes, 12 idle.
  kind_ = k < 35   ? GameKind::ByTime
          : k < 65 ? GameKind::ByKey
          : k < 88 ? GameKind::Crashes
                   : GameKind::Idle;
  switch (kind_) {
    case GameKind::ByTime:
      aim_ = std::uniform_real_distribution<double>(0.5, 1)(rng_);
      meanGapMs_ = std::uniform_real_distribution<double>(300, 4000)(rng_);
      break;
    case GameKind::ByKey:
      aim_ = std::uniform_real_distribution<double>(0, 1)(rng_);
      meanGapMs_ = std::uniform_real_distribution<double>(200, 3000)(rng_);
      break;
    case GameKind::Crashes:
      aim_ = std::uniform_real_distribution<double>(0, 0.2)(rng_);
      meanGapMs_ = std::uniform_real_distribution<double>(100, 1500)(rng_);
      break;
    case GameKind::Idle:
      aim_ = 0;
      // A mean of about 28 hours. Typed bursts and the first button press do not depend on it and
      // can still hold a shot.
      meanGapMs_ = 1e8;  // no shots
      break;
  }
  // Any moment of the run time, or -1 for no end key. runTime is divided by kMs because Ms takes
  // milliseconds: two minutes give 0 to 120000.
  endKeyAt_ = kind_ == GameKind::ByKey ? now + Ms(0, static_cast<double>(runTime) / kMs) : -1;
  quitAt_ = -1;
  // Holds for the last planned game and any after it, in case the first quit did not end the run.
  // Stop is left to WaitForInput, at a prompt.
  if (gamesSeen_ >= plan_.games && plan_.ending != RunEnding::Stop) {
    quitAt_ = now + Ms(0, std::min<double>(static_cast<double>(runTime) / kMs, 90000));
  }
  NextShot(nextFire_, now);
  nextNoise_ = now + Exp(3000);
  nextBurst_ = now + Exp(25000);
  nextButton_ = now + Ms(0, 300);
  // Now and then the button is pressed in keyboard mode too, where it must do nothing.
  pressButtons_ = live_.joystick || Chance(0.2);
}

// Acts as if it were already t. The plan must be drawn before PlayActions, or the due times of the
// previous game would apply.
void BotHost::SleepUntil(Nanos t) {
  CheckProgress(t);
  if (live_.screen == "play") {
    if (live_.gamesStarted != gamesSeen_) StartGamePlan(t);
    PlayActions(t);
  } else if (live_.screen == "score") {
    ScorePauseActions(t);
  }
}

// Something overdue is done once, at `now`, and its next time counts from `now`, so a long sleep
// leaves no backlog.
void BotHost::PlayActions(Nanos now) {
  if (quitAt_ >= 0 && now >= quitAt_) {
    quitAt_ = -1;
    if (plan_.ending == RunEnding::CtrlBreak) {
      Break(false, now);
    } else {
      Key(kCtrlC, false, now);
    }
  }
  if (endKeyAt_ >= 0 && now >= endKeyAt_) {
    endKeyAt_ = -1;
    Key(Chance(0.5) ? "T" : "t", false, now);
  }
  // An aimed shot waits for the head to face a ship with the wanted answer (for a while).
  auto ready = [&] { return !aimThis_ || live_.FacingWanted() || now >= aimUntil_; };
  if (now >= nextFire_ && ready()) {
    // With the joystick, four in five due shots send no key, but the timer still moves on.
    if (!live_.joystick || Chance(0.2)) Key(Pick(kFireKeys), false, now);
    NextShot(nextFire_, now);
  }
  if (pressButtons_ && now >= nextButton_) {
    if (buttonHeld_) {
      Button(false, false, now);
      // The gap to the next press is drawn like that of a fire key. This also redraws aimThis_ and
      // aimUntil_, which both timers share, so the latest draw governs keys and button alike.
      NextShot(nextButton_, now);
    } else if (!live_.joystick || ready()) {
      Button(true, false, now);
      // Mostly a short press; sometimes held through several shots.
      nextButton_ = now + (Chance(0.8) ? Ms(5, 150) : Ms(200, 3000));
    }
  }
  if (now >= nextNoise_) {
    Key(Chance(0.5) ? Pick(ExtendedKeys()) : Pick(IdleKeys()), false, now);
    nextNoise_ = now + Exp(3000);
  }
  if (now >= nextBurst_) {
    // Typed ahead, more than the buffer holds at times.
    const int n = Between(3, 20);
    for (int i = 0; i < n; ++i) {
      // Half fire keys, 30% idle, 20% extended, all stamped with the same moment.
      const int w = Between(0, 9);
      Key(w < 5 ? Pick(kFireKeys) : w < 8 ? Pick(IdleKeys()) : Pick(ExtendedKeys()), false, now);
    }
    nextBurst_ = now + Exp(25000);
  }
}

void BotHost::NextShot(Nanos& next, Nanos now) {
  next = now + Exp(meanGapMs_);
  aimThis_ = Chance(aim_);
  // An aimed shot goes off unaimed once it is ten seconds overdue.
  aimUntil_ = next + 10 * kNanosPerSecond;
}

void BotHost::ScorePauseActions(Nanos now) {
  // Keys pressed before the prompt are thrown away, Ctrl-P among them.
  if (scorePauseDone_ == live_.screensSeen) return;
  // Marks this visit by its screen count, as SleepUntil may come here many times during one pause.
  scorePauseDone_ = live_.screensSeen;
  if (Chance(0.3)) {
    const int n = Between(1, 4);
    for (int i = 0; i < n; ++i) Key(Chance(0.4) ? kCtrlP : Pick(IdleKeys()), false, now);
  }
  if (Chance(0.02)) Break(false, now);
}

// For one change the plan may be "3", "6" (refused), "2", then "5" to leave; it is stored as 5, 2,
// 6, 3 and taken from the back. "break" is a marker that WaitForInput turns into Ctrl-Break, not a
// key.
void BotHost::BuildMenuPlan() {
  // Built in order, then reversed so the next key is at the back.
  std::vector<std::string> keys;
  auto refused = [&](const std::vector<std::string>& pool) {
    for (int n = Between(0, 2); n > 0; --n) keys.push_back(Pick(pool));
  };
  const std::vector<std::string> refusedOption = {"0",
                                                  "6",
                                                  "7",
                                                  "8",
                                                  "9",
                                                  "a",
                                                  "Z",
                                                  " ",
                                                  kCtrlC,
                                                  kCtrlP,
                                                  "\r",
                                                  ExtendedKey(scan::kF1 + 4),
                                                  ExtendedKey(scan::kUp),
                                                  "break"};
  // Indexed by option number; entry 0 is a filler because options start at 1.
  const std::vector<std::string> refusedValue[5] = {
      {},
      {"0", "x", "\x1b", ExtendedKey(scan::kF1), "break"},
      {"1", "2", "4", "5", "7", "8", "0"},
      {"6", "7", "8", "9", "0"},
      {"a", "1", "T", " ", kCtrlC, ExtendedKey(scan::kDown)},
  };
  for (int changes = Between(0, 4); changes > 0; --changes) {
    refused(refusedOption);
    const int option = Between(1, 4);
    keys.push_back(std::to_string(option));
    refused(refusedValue[option]);
    switch (option) {
      case 1:
        keys.push_back(std::to_string(Between(1, 9)));
        break;
      case 2:
        keys.push_back(Pick(std::vector<std::string>{"3", "6", "9"}));
        break;
      case 3: {
        // Short games are favoured so the soak stays quick.
        const int w = Between(0, 99);
        // One to five minutes with 40, 25, 15, 11 and 9 percent.
        keys.push_back(std::to_string(w < 40 ? 1 : w < 65 ? 2 : w < 80 ? 3 : w < 91 ? 4 : 5));
        break;
      }
      default:
        keys.push_back(Pick(std::vector<std::string>{"Y", "N", "y", "n"}));
        break;
    }
  }
  refused(refusedOption);
  keys.push_back("5");
  std::reverse(keys.begin(), keys.end());
  menuKeys_ = std::move(keys);
}

Nanos BotHost::WaitForInput() {
  const Nanos now = pc_.clock.now;
  CheckProgress(now);
  if (++waitsOnScreen_ > kMaxWaitsOnScreen) {
    throw BotStuck("the " + live_.screen + " screen took " + std::to_string(waitsOnScreen_) +
                   " inputs without moving on");
  }
  const std::string& screen = live_.screen;
  if (screen == "menu") {
    if (menuKeys_.empty()) BuildMenuPlan();
    // Copied, because pop_back destroys the element.
    const std::string key = menuKeys_.back();
    menuKeys_.pop_back();
    const Nanos at = now + Ms(5, 400);
    if (key == "break") {
      Break(true, at);
    } else {
      Key(key, true, at);
    }
    return at;
  }
  if (screen != "title" && screen != "score") {
    throw BotStuck("the game waits for input on screen '" + screen + "'");
  }

  const Nanos at = now + Ms(20, 1500);
  const bool runDone = live_.gamesStarted >= plan_.games;
  // Other endings should have come from the quit in play; the margin of four bounds a run where
  // they did not. With three games planned, it stops at a prompt once eight have started.
  if (runDone && (plan_.ending == RunEnding::Stop || live_.gamesStarted > plan_.games + 4)) {
    Stop(now);
  }
  // The button is let go before a choice, so the choice is what decides.
  if (buttonHeld_) Button(false, true, now);
  // Drops keys left from a menu that closed early, so the next visit starts with a fresh plan at
  // an option number.
  menuKeys_.clear();
  if (Chance(screen == "title" ? 0.3 : 0.2) && menuVisits_ < 6) {
    ++menuVisits_;
    Key(kCtrlP, true, at);
    return at;
  }
  // With the joystick: 5% break, 30% button, 7% extended, 5% Ctrl-C, 53% other keys. With the
  // keyboard: 5% break, 37% extended, 5% Ctrl-C, 8% button, 45% other keys.
  const int w = Between(0, 99);
  if (w < 5) {
    Break(true, at);
  } else if (live_.joystick && w < 35) {
    Button(true, true, at);
  } else if (w < 42) {
    Key(Pick(ExtendedKeys()), true, at);
  } else if (w < 47) {
    Key(kCtrlC, true, at);  // starts a game here, like any other key
  } else if (w < 55 && !live_.joystick) {
    Button(true, true, at);  // does nothing in keyboard mode; the next wait lets it go
  } else {
    const int k = Between(0, 2);
    Key(k == 0   ? Pick(kFireKeys)
        : k == 1 ? Pick(IdleKeys())
                 : std::string(Chance(0.5) ? "T" : "t"),
        true, at);
  }
  return at;
}

}  // namespace gq::bot
