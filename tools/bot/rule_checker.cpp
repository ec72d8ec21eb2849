/*
 * Follows a game's trace record by record with a small model of the game and notes each record
 * that the model does not allow. Feed sends inputs to OnInput, which stores them as credits and
 * expectations, and sends the game's records to OnScreen, OnPlayEvent or its own branches, which
 * use these up. Most play rules are obligations: one record, such as a hit, sets what must come
 * next, and a later record clears it. BeginRun must come before a run's records and EndRun after
 * them; figures and violations carry on from run to run.
 */
#include "rule_checker.h"

#include <algorithm>
#include <cstdio>
#include <sstream>

#include "platform/trace_names.h"

namespace gq::bot {
namespace {

// The half second the clock reads ahead (it rounds to the nearest second) and the longest run of
// effects during which the run time is not tested (a shot, an attack and the passes after them).
constexpr double kClockLeadMs = 500;
constexpr double kEndSlackMs = 5000;
// In joystick mode a shot starts in the pass that finds the button down; its fire record comes
// after the three firing tones.
constexpr double kButtonToFireMs = 1000;

// A Ctrl-Break input is also handled as this key, so a prompt that is waiting takes it as an
// ordinary keypress.
constexpr const char* kCtrlC = "\x03";
// At the title and score prompts this key leads to the menu; any other input there starts a game.
constexpr const char* kCtrlP = "\x10";

// The head goes through frames 1, 2, 3, 4 and so faces lanes 1, 2, 3, 2 before it starts again: it
// passes the middle lane on the way back. Frame 0, before the first step, gives 0, which is no
// lane.
int FacedLane(int headFrame) {
  return headFrame == 4 ? 2 : headFrame;
}

bool IsFireKey(const std::string& k) {
  return k == "I" || k == "i" || k == "W" || k == "w" || k == " ";
}
bool IsEndKey(const std::string& k) {
  return k == "T" || k == "t";
}

// The names must be spelled as in the setting records, because Feed compares the two. The default
// stands for option 4, the only other value OnMenuKey stores.
const char* SettingName(int option) {
  switch (option) {
    case 1:
      return "skillLevel";
    case 2:
      return "problemRange";
    case 3:
      return "runTimeMinutes";
    default:
      return "joystickControl";
  }
}

// One character per accepted key. Option 4 takes both cases of Y and N, which Feed folds together
// before it compares.
const char* AcceptedKeys(int option) {
  switch (option) {
    case 1:
      return "123456789";
    case 2:
      return "369";
    case 3:
      return "12345";
    default:
      return "YNyn";
  }
}

// Makes keys readable in messages: a zero byte followed by ';' becomes "extended 59" and Ctrl-P
// becomes "code 16". The casts to uint8_t keep codes above 127 from coming out negative.
std::string Printable(const std::string& key) {
  if (key.size() == 2 && key[0] == '\0') return "extended " + std::to_string(uint8_t(key[1]));
  if (key.size() == 1 && uint8_t(key[0]) < 32) return "code " + std::to_string(uint8_t(key[0]));
  return "'" + key + "'";
}

// Indexed by the numeric value of Screen, so the order of the names must follow that enum.
const char* ScreenName(int s) {
  static const char* kNames[] = {"start-up", "title", "menu", "play", "score", "the end"};
  return kNames[s];
}

}  // namespace

// Only notes the violation; checking goes on. That is why the callers still take over the traced
// state after a failure: otherwise one fault would be reported again with each later record.
void RuleChecker::Fail(double t, const std::string& rule, const std::string& detail) {
  violations_.push_back({t, rule, detail});
}

void RuleChecker::BeginRun() {
  ++figures_.runs;
  screen_ = Screen::None;
  // The settings a run is taken to start with. The trace tells of changes only, so these must
  // agree with the game's own starting values, or games played before a menu visit are judged by
  // the wrong ones.
  skill_ = 7;
  range_ = 9;
  runTime_ = 2;
  joystick_ = false;
  // The lowest and highest scores are checked within one run, so games of the run before must not
  // count.
  finished_.clear();
  game_ = GameState{};
  menu_ = MenuModel{};
  startupSeen_ = exitSeen_ = errorSeen_ = stopped_ = false;
  breakPending_ = breakFresh_ = buttonDown_ = false;
  // Far enough in the past that a button which was never released cannot excuse a shot in joystick
  // mode.
  buttonUpAt_ = -1e18;
  decidingInput_.reset();
  endSeen_ = false;
}

void RuleChecker::EndRun() {
  figures_.emulatedMs += runMs_;
  runMs_ = 0;
  if (!exitSeen_) Fail(0, "run ends", "the run has no exit record");
}

// True while the game still owes a record: problems or a wanted answer, the advance after a miss,
// an attack, or the round or end after an attack. Head steps, shots, T and Ctrl-C must not take
// effect in between.
bool RuleChecker::Busy() const {
  const GameState& g = game_;
  return !g.expectProblems.empty() || g.expectWanted || g.pendingMissLane != 0 ||
         g.expectAttackLane != 0 || g.expectRoundOrEnd;
}

void RuleChecker::CheckStillInTime(double t) {
  // For a run time of 2 minutes this is 120000 - 500 + 5000 = 124500 ms after the game's start.
  const double limit = game_.runTime * 60000.0 - kClockLeadMs + kEndSlackMs;
  if (game_.startT >= 0 && t - game_.startT > limit) {
    Fail(t, "game ends by time",
         "the game is still going " + std::to_string(int((t - game_.startT) / 1000)) +
             " s after its start with a run time of " + std::to_string(game_.runTime) + " min");
    game_.startT = -1;  // report once
  }
}

void RuleChecker::Feed(const TraceRecord& r) {
  // Inputs are dealt with before anything else, so they neither use up breakFresh_ nor count as
  // records after the exit.
  if (r.ev == "input") {
    OnInput(r);
    return;
  }
  // True for just the first game record after a Ctrl-Break input. A tone in that place is let
  // through below; a later one with the break still pending is not.
  const bool fresh = breakFresh_;
  breakFresh_ = false;
  runMs_ = std::max(runMs_, r.t);
  if (exitSeen_) {
    Fail(r.t, "run ends", "record \"" + r.ev + "\" after the exit");
    return;
  }

  if (r.ev == trace_event::kStartup) {
    if (startupSeen_) Fail(r.t, "start-up", "start-up ran twice");
    startupSeen_ = true;
  } else if (r.ev == trace_event::kScreen) {
    OnScreen(r);
  } else if (r.ev == trace_event::kSetting) {
    if (screen_ != Screen::Menu) Fail(r.t, "menu", "a setting changed outside the menu");
    const std::string name = r.Str(trace_field::kName);
    std::string value;
    if (name == "joystickControl") {
      joystick_ = r.Bool(trace_field::kValue);
      value = joystick_ ? "Y" : "N";
    } else {
      const int v = static_cast<int>(r.Int(trace_field::kValue));
      value = std::to_string(v);
      // A name that is none of these three is not legal with any value, so an unknown setting is
      // reported too.
      const bool legal = (name == "skillLevel" && v >= 1 && v <= 9) ||
                         (name == "problemRange" && (v == 3 || v == 6 || v == 9)) ||
                         (name == "runTimeMinutes" && v >= 1 && v <= 5);
      if (!legal) Fail(r.t, "menu", "setting " + name + " got the value " + value);
      // Stored even when the value was not legal, so the next game is judged by the setting the
      // trace says it has.
      if (name == "skillLevel") skill_ = v;
      if (name == "problemRange") range_ = v;
      if (name == "runTimeMinutes") runTime_ = v;
    }
    ++figures_.settingChanges;
    if (inputsKnown_) {
      if (!menu_.expectSetting) {
        Fail(r.t, "menu", "setting " + name + " changed without an accepted key");
      } else {
        // These are references into expectSetting, which is why it is reset only after the last
        // use of them.
        const auto& [wantName, wantValue] = *menu_.expectSetting;
        std::string got = value;
        if (name == "joystickControl") {
          got = joystick_ ? "Y" : "N";
        }
        std::string want = wantValue;
        // The trace gives the joystick setting as true or false while the expectation holds the
        // key itself, so "y" must become "Y" before the two are compared.
        if (wantName == "joystickControl") want = (want == "Y" || want == "y") ? "Y" : "N";
        if (name != wantName || got != want) {
          Fail(r.t, "menu",
               "setting " + name + "=" + got + ", but the keys asked for " + wantName + "=" + want);
        }
      }
      menu_.expectSetting.reset();
    }
  } else if (r.ev == trace_event::kTone) {
    const int64_t f = r.Int(trace_field::kFreq);
    const int64_t units = r.Int(trace_field::kUnits);
    if (f < 37 || f > 32767 || units < 1) {
      Fail(r.t, "tone",
           "tone of " + std::to_string(f) + " Hz, " + std::to_string(units) + " units");
    }
    if (inputsKnown_ && breakPending_ && !fresh) {
      Fail(r.t, "Ctrl-Break", "a tone played while a Ctrl-Break was pending");
      breakPending_ = false;
    }
  } else if (r.ev == trace_event::kError) {
    errorSeen_ = true;
    const std::string message = r.Str(trace_field::kMessage);
    // The one run-time error the rules accept, and with known inputs only if a Ctrl-Break is
    // pending during play. It uses up that break.
    if (message == "*Break") {
      ++figures_.breakErrors;
      if (inputsKnown_ && !breakPending_) {
        Fail(r.t, "run-time error", "*Break without a pending Ctrl-Break");
      }
      if (inputsKnown_ && screen_ != Screen::Play) {
        Fail(r.t, "run-time error",
             std::string("*Break on the ") + ScreenName(int(screen_)) +
                 " screen, where no tone plays");
      }
    } else {
      Fail(r.t, "run-time error", "the program ended with \"" + message + "\"");
    }
    breakPending_ = false;
  } else if (r.ev == trace_event::kExit) {
    exitSeen_ = true;
    const int64_t status = r.Int(trace_field::kStatus);
    if (status != (errorSeen_ ? 1 : 0)) {
      Fail(r.t, "run ends", "exit status " + std::to_string(status));
    }
    // An ending without an error needs a reason: a quit record, which has already set the screen
    // to Ended, or a stop input from the bot.
    if (inputsKnown_ && !errorSeen_ && screen_ != Screen::Ended && !stopped_) {
      Fail(r.t, "run ends", "the program ended without Ctrl-C or a stop of the bot");
    }
    screen_ = Screen::Ended;
  } else {
    OnPlayEvent(r);
  }
}

void RuleChecker::OnInput(const TraceRecord& r) {
  const std::string kind = r.Str(trace_field::kKind);
  const bool viaWait = r.Str("via") == "wait";
  // A wait for input comes only after a poll that found nothing: no Ctrl-Break was pending.
  if (viaWait) breakPending_ = false;

  if (kind == "stop") {
    stopped_ = true;
    return;
  }
  if (kind == "button") {
    const bool down = r.Bool("down");
    // Only changes of state count. A repeated press adds nothing to the figures, and a repeated
    // release does not move buttonUpAt_, from which the time allowed for a late shot is measured.
    if (down && !buttonDown_) ++figures_.buttonPresses;
    if (!down && buttonDown_) buttonUpAt_ = r.t;
    buttonDown_ = down;
    if (down && viaWait && joystick_ && (screen_ == Screen::Title || screen_ == Screen::Score) &&
        !decidingInput_) {
      // The text only has to differ from Ctrl-P, so that the button is expected to start a game
      // and not to open the menu.
      decidingInput_ = "button";
    }
    return;
  }

  std::string key;
  if (kind == "break") {
    ++figures_.breaks;
    // Set after the reset for waits above, so a break that itself ends a wait is still pending
    // afterwards.
    breakPending_ = true;
    breakFresh_ = true;
    key = kCtrlC;
  } else {
    key = r.Str("key");
    ++figures_.keysPressed;
    if (key.size() == 2 && key[0] == '\0') ++figures_.extendedKeys;
  }

  switch (screen_) {
    case Screen::Play:
      // A break gets no quit credit here; the quit rule looks at breakPending_ instead.
      if (kind == "break") break;
      // Each key is a credit that a later shot, end or quit must find. In joystick mode fire keys
      // earn none, since the button is checked there.
      if (!game_.joystick && IsFireKey(key)) ++game_.fireKeys;
      if (IsEndKey(key)) ++game_.endKeys;
      if (key == kCtrlC) ++game_.quitKeys;
      break;
    case Screen::Title:
    case Screen::Score:
      // The first input taken by the wait decides where the prompt leads; later ones do not
      // replace it.
      if (viaWait && !decidingInput_) decidingInput_ = key;
      break;
    case Screen::Menu:
      if (viaWait) OnMenuKey(r.t, key);
      break;
    default:
      break;
  }
}

// Models the menu as two steps, an option key and then a value key. It is called when the menu
// waits for a key again, so whatever the key before should have done must have shown in the trace
// by now; an expectation still open is a failure.
void RuleChecker::OnMenuKey(double t, const std::string& key) {
  if (menu_.expectSetting) {
    Fail(t, "menu", "the accepted key for " + menu_.expectSetting->first + " changed nothing");
    menu_.expectSetting.reset();
  }
  if (menu_.expectLeave) {
    Fail(t, "menu", "option 5 did not leave the menu");
    menu_.expectLeave = false;
  }
  const bool oneChar = key.size() == 1;
  if (menu_.waitingValueOf == 0) {
    if (oneChar && key[0] >= '1' && key[0] <= '4') {
      menu_.waitingValueOf = key[0] - '0';
    } else if (key == "5") {
      menu_.expectLeave = true;
    } else {
      // A refused option key leaves waitingValueOf at 0, so the next key is again read as an
      // option.
      ++figures_.refusedMenuKeys;
    }
    return;
  }
  const std::string accepted = AcceptedKeys(menu_.waitingValueOf);
  if (oneChar && accepted.find(key[0]) != std::string::npos) {
    // A setting record must follow. For example "2" waits for a range, "4" is refused and leaves
    // the option waiting, and "6" then expects problemRange=6.
    menu_.expectSetting = std::make_pair(std::string(SettingName(menu_.waitingValueOf)), key);
    menu_.waitingValueOf = 0;
  } else {
    ++figures_.refusedMenuKeys;
  }
}

void RuleChecker::OnScreen(const TraceRecord& r) {
  const std::string name = r.Str(trace_field::kName);
  // Kept because screen_ is overwritten below while the message still has to name the old screen.
  const Screen from = screen_;
  auto wrong = [&] {
    Fail(r.t, "screens", "screen " + name + " follows " + ScreenName(int(from)));
  };
  // What the title or score prompt should lead to, by the first input it took.
  auto checkDecision = [&](bool toMenu) {
    if (!inputsKnown_) return;
    if (!decidingInput_) {
      // With no deciding input a game may still start, by a pending Ctrl-Break or by a button
      // already held in joystick mode. The menu always needs its key.
      const bool allowed = !toMenu && (breakPending_ || (joystick_ && buttonDown_));
      if (!allowed) Fail(r.t, "screens", "screen " + name + " without a key");
    } else if ((*decidingInput_ == kCtrlP) != toMenu) {
      Fail(r.t, "screens", "the key " + Printable(*decidingInput_) + " led to screen " + name);
    }
    if (!toMenu) breakPending_ = false;  // taken as the key that started the game
  };

  if (name == "title") {
    if (from == Screen::Menu) {
      // Option 5 is the only way from the menu back to the title; the flag was set by OnMenuKey.
      if (inputsKnown_ && !menu_.expectLeave) Fail(r.t, "menu", "left the menu without option 5");
    } else if (from != Screen::None) {
      wrong();
    }
    screen_ = Screen::Title;
  } else if (name == "menu") {
    if (from != Screen::Title && from != Screen::Score) wrong();
    checkDecision(true);
    screen_ = Screen::Menu;
    menu_ = MenuModel{};
    ++figures_.menuVisits;
  } else if (name == "play") {
    if (from != Screen::Title && from != Screen::Score) wrong();
    checkDecision(false);
    screen_ = Screen::Play;
    StartGame(r.t);
  } else if (name == "score") {
    // The score screen needs an end record from the game just played. A quit leaves endSeen_
    // unset, so no score may follow it.
    if (from != Screen::Play || !endSeen_) wrong();
    screen_ = Screen::Score;
  } else {
    Fail(r.t, "screens", "unknown screen " + name);
  }
  // Each prompt starts without a decision; an input left over from the last one would otherwise be
  // blamed for the next change of screen.
  decidingInput_.reset();
  endSeen_ = false;
}

// Copies the settings into the game, which is then judged by these copies. The settings count as
// played once a game starts, whether or not it is finished.
void RuleChecker::StartGame(double t) {
  game_ = GameState{};
  game_.startT = t;
  game_.skill = skill_;
  game_.range = range_;
  game_.runTime = runTime_;
  game_.joystick = joystick_;
  ++figures_.games;
  figures_.skills.insert(skill_);
  figures_.ranges.insert(range_);
  figures_.runTimes.insert(runTime_);
  figures_.joystick.insert(joystick_);
}

void RuleChecker::OnPlayEvent(const TraceRecord& r) {
  static const std::set<std::string> kPlayRecords = {"game", "round", "problem", "wanted",
                                                     "head", "fire",  "advance", "attack",
                                                     "end",  "score", "quit"};
  // Other records (such as ones added to the trace later) take no part in the rules.
  if (!kPlayRecords.count(r.ev)) return;
  GameState& g = game_;
  const double t = r.t;
  // After an end or quit no further play records may come. The score record is the exception,
  // because it is written once the score screen is up, when the game has already ended.
  if (screen_ != Screen::Play || g.ended) {
    if (r.ev != trace_event::kScore || screen_ != Screen::Score) {
      Fail(t, "screens", "record \"" + r.ev + "\" outside play");
      return;
    }
  }

  if (r.ev == trace_event::kGame) {
    if (g.round != 0) Fail(t, "game start", "game record after the first round");
    const int64_t endMinute = r.Int(trace_field::kEndMinute);
    const int64_t startSecond = r.Int(trace_field::kStartSecond);
    if (endMinute != g.runTime) {
      Fail(t, "game start",
           "endMinute " + std::to_string(endMinute) + " with a run time of " +
               std::to_string(g.runTime));
    }
    if (startSecond != 0 && startSecond != 1) {
      Fail(t, "game start", "startSecond " + std::to_string(startSecond));
    }
    // The run time is measured from this record, which replaces the time of the screen change set
    // by StartGame.
    g.startT = t;
  } else if (r.ev == trace_event::kRound) {
    const int64_t n = r.Int(trace_field::kN);
    if (n != g.round + 1)
      Fail(t, "rounds", "round " + std::to_string(n) + " after round " + std::to_string(g.round));
    // Rounds after the first must follow an attack, which is what sets expectRoundOrEnd.
    if (n > 1 && !g.expectRoundOrEnd) Fail(t, "rounds", "a new round without an attack");
    if (n > 3) Fail(t, "rounds", "a fourth round");
    g.round = static_cast<int>(n);
    g.expectRoundOrEnd = false;
    // A round brings a problem for lanes 1, 2 and 3 in this order, and then the wanted answer.
    g.expectProblems = {1, 2, 3};
    g.expectWanted = false;
    g.wantedKnown = false;
    g.headFrame = 0;
    g.pendingMissLane = 0;
    g.fireKeys = g.endKeys = g.quitKeys = 0;  // the round set-up flushes the keyboard
    for (Lane& l : g.lanes) l = Lane{};
  } else if (r.ev == trace_event::kProblem) {
    const int lane = static_cast<int>(r.Int(trace_field::kLane));
    // The front of the queue is the one lane allowed next. During a round start it runs through
    // the three lanes; after a hit it holds just the lane that was hit.
    if (g.expectProblems.empty() || g.expectProblems.front() != lane) {
      Fail(t, "problems",
           "a problem for lane " + std::to_string(lane) + " without a round start or a hit there");
    } else {
      g.expectProblems.pop_front();
    }
    const std::string op = r.Str(trace_field::kOp);
    const int64_t first = r.Int(trace_field::kFirst), second = r.Int(trace_field::kSecond),
                  answer = r.Int(trace_field::kAnswer);
    const int64_t kind = r.Int(trace_field::kKind);
    const int p = g.range;
    bool ok;
    if (op == "x") {
      ok = first >= 0 && first <= p && second >= 0 && second <= p && answer == first * second;
    } else if (op == "%") {
      // For a division the first operand must be the product of the other two: with range 9, 42 %
      // 7 = 6 passes since 42 = 6 * 7. The range limits divisor and answer, not the first operand,
      // and a divisor of 0 is refused.
      ok = second >= 1 && second <= p && answer >= 0 && answer <= p && first == answer * second;
    } else {
      ok = false;
    }
    if (!ok) {
      Fail(t, "problems",
           std::to_string(first) + " " + op + " " + std::to_string(second) + " = " +
               std::to_string(answer) + " with the range " + std::to_string(p));
    }
    // The ship's kind goes with the size of its first operand: 42 needs kind 4 or 5, while 7 needs
    // 1, 2 or 3.
    const bool kindOk = first > 9 ? (kind == 4 || kind == 5) : (kind >= 1 && kind <= 3);
    if (!kindOk) {
      Fail(t, "problems",
           "ship kind " + std::to_string(kind) + " for the operand " + std::to_string(first));
    }
    // The new ship starts at step 1. The range test keeps a bad lane number from writing outside
    // the array.
    if (lane >= 1 && lane <= 3) g.lanes[lane] = Lane{static_cast<int>(answer), 1, true};
    if (g.expectProblems.empty()) g.expectWanted = true;
  } else if (r.ev == trace_event::kWanted) {
    const int lane = static_cast<int>(r.Int(trace_field::kLane));
    const int value = static_cast<int>(r.Int(trace_field::kValue));
    if (!g.expectWanted) Fail(t, "wanted answer", "a new wanted answer without a round or a hit");
    if (lane < 1 || lane > 3 || !g.lanes[lane].known || g.lanes[lane].answer != value) {
      Fail(t, "wanted answer",
           "wanted " + std::to_string(value) +
               " is not the answer of the ship "
               "in lane " +
               std::to_string(lane));
    }
    g.wanted = value;
    g.wantedKnown = true;
    g.expectWanted = false;
    g.pendingMissLane = 0;
    // The credits are dropped here and not at the shot, so keys pressed between the hit and the
    // new wanted answer are lost as well.
    if (g.hitFlushPending) {
      g.fireKeys = g.endKeys = g.quitKeys = 0;  // a hit flushes the keyboard
      g.hitFlushPending = false;
    }
  } else if (r.ev == trace_event::kHead) {
    CheckStillInTime(t);
    const int frame = static_cast<int>(r.Int(trace_field::kFrame));
    if (Busy()) Fail(t, "head frames", "a head step while a round start, hit or miss is pending");
    // Gives 1 after 0, 4 after 3, and 1 again after 4.
    if (frame != g.headFrame % 4 + 1) {
      Fail(t, "head frames",
           "frame " + std::to_string(frame) + " after frame " + std::to_string(g.headFrame));
    }
    g.headFrame = frame;
  } else if (r.ev == trace_event::kFire) {
    CheckStillInTime(t);
    ++figures_.shots;
    const int lane = static_cast<int>(r.Int(trace_field::kLane));
    const int answer = static_cast<int>(r.Int(trace_field::kAnswer));
    const int wanted = static_cast<int>(r.Int(trace_field::kWanted));
    const bool hit = r.Bool(trace_field::kHit);
    if (Busy()) Fail(t, "fire", "a shot while a round start, hit or miss is pending");
    if (g.headFrame < 1) Fail(t, "fire", "a shot before the first head frame");
    if (lane != FacedLane(g.headFrame)) {
      Fail(t, "fire",
           "head frame " + std::to_string(g.headFrame) + " fired at lane " + std::to_string(lane));
    }
    if (lane >= 1 && lane <= 3 && g.lanes[lane].answer != answer) {
      Fail(t, "fire",
           "lane " + std::to_string(lane) + " judged with the answer " + std::to_string(answer) +
               ", its ship has " + std::to_string(g.lanes[lane].answer));
    }
    if (!g.wantedKnown || wanted != g.wanted) {
      Fail(t, "fire",
           "judged against " + std::to_string(wanted) + ", the gorbel shows " +
               std::to_string(g.wanted));
    }
    // The answers decide, not the lane: if the wanted 12 came from lane 1 and the ship in lane 3
    // also has 12, a shot at lane 3 is a hit.
    if (hit != (answer == wanted)) {
      Fail(t, "fire",
           std::string(hit ? "hit" : "miss") + " with the answer " + std::to_string(answer) +
               " and the wanted " + std::to_string(wanted));
    }
    if (inputsKnown_) {
      if (!g.joystick) {
        if (g.fireKeys <= 0) Fail(t, "fire", "a shot without a fire key");
        // Each shot uses up one key, so two shots need two fire keys.
        --g.fireKeys;
      } else if (!buttonDown_ && t - buttonUpAt_ > kButtonToFireMs) {
        // A button released at 5000 ms still explains a shot recorded at 5900 ms, but not one at
        // 6100 ms.
        Fail(t, "fire", "a shot in joystick mode without the button");
      }
    }
    if (hit) {
      ++g.hits;
      ++figures_.hits;
      // After a hit the same lane must get a new problem, and then a new wanted answer must come
      // before play goes on.
      g.expectProblems = {lane};
      g.hitFlushPending = true;
    } else {
      ++g.misses;
      ++figures_.misses;
      // A miss must be followed by an advance of the ship in this lane.
      g.pendingMissLane = lane;
    }
  } else if (r.ev == trace_event::kAdvance) {
    CheckStillInTime(t);
    ++figures_.advances;
    const int lane = static_cast<int>(r.Int(trace_field::kLane));
    const int step = static_cast<int>(r.Int(trace_field::kStep));
    // Busy is not used here because it also counts a pending miss, and this advance is the very
    // record that settles one.
    if (!g.expectProblems.empty() || g.expectWanted || g.expectAttackLane || g.expectRoundOrEnd) {
      Fail(t, "advance", "a ship advance while a round start or hit is pending");
    }
    // Without a pending miss a ship in any lane may advance.
    if (g.pendingMissLane != 0 && lane != g.pendingMissLane) {
      Fail(t, "advance",
           "lane " + std::to_string(lane) + " advanced after a miss on lane " +
               std::to_string(g.pendingMissLane));
    }
    g.pendingMissLane = 0;
    if (lane < 1 || lane > 3) {
      Fail(t, "advance", "lane " + std::to_string(lane));
      // Leaves before the lane is used as an index.
      return;
    }
    if (step != g.lanes[lane].step + 1 || step > 6) {
      Fail(t, "advance",
           "lane " + std::to_string(lane) + " went from step " +
               std::to_string(g.lanes[lane].step) + " to " + std::to_string(step));
    }
    g.lanes[lane].step = step;
    // A ship starts at step 1, so its fifth advance brings it to step 6, and an attack from that
    // lane must come next.
    if (step >= 6) g.expectAttackLane = lane;
  } else if (r.ev == trace_event::kAttack) {
    ++figures_.attacks;
    const int lane = static_cast<int>(r.Int(trace_field::kLane));
    const int building = static_cast<int>(r.Int(trace_field::kBuilding));
    if (g.expectAttackLane == 0 || lane != g.expectAttackLane) {
      Fail(t, "attack", "lane " + std::to_string(lane) + " attacked without reaching step 6");
    }
    if (building != g.round) {
      Fail(
          t, "attack",
          "building " + std::to_string(building) + " attacked in round " + std::to_string(g.round));
    }
    g.expectAttackLane = 0;
    ++g.attacks;
    // After an attack the game either sets up the next round or ends.
    g.expectRoundOrEnd = true;
  } else if (r.ev == trace_event::kEnd) {
    const std::string reason = r.Str(trace_field::kReason);
    ++figures_.endings[reason];
    if (reason == "time") {
      // A pending miss is allowed here, unlike in Busy, so the time may run out between a missed
      // shot and the advance it causes.
      if (!g.expectProblems.empty() || g.expectWanted || g.expectAttackLane || g.expectRoundOrEnd) {
        Fail(t, "game ends by time", "the run time ended the game in the middle of a step");
      }
      const double elapsed = t - g.startT;
      // The clock's lead lets a game of 2 minutes end from 119500 ms on, with a further 0.01 ms of
      // tolerance.
      if (elapsed < g.runTime * 60000.0 - kClockLeadMs - 0.01) {
        Fail(t, "game ends by time",
             "ended after " + std::to_string(elapsed) + " ms with a run time of " +
                 std::to_string(g.runTime) + " min");
      }
    } else if (reason == "key") {
      if (Busy()) Fail(t, "game ends by T", "T took effect while a shot or advance was pending");
      if (inputsKnown_ && g.endKeys <= 0) Fail(t, "game ends by T", "ended without a T or t key");
      --g.endKeys;
    } else if (reason == "rounds") {
      // The third attack is the last: the end must come directly after it, with expectRoundOrEnd
      // still set.
      if (g.attacks != 3 || !g.expectRoundOrEnd) {
        Fail(t, "game ends by crashes", "ended after " + std::to_string(g.attacks) + " attacks");
      }
    } else {
      Fail(t, "game ends", "unknown reason " + reason);
    }
    g.ended = true;
    endSeen_ = true;
  } else if (r.ev == trace_event::kScore) {
    if (screen_ != Screen::Score) {
      Fail(t, "records", "score record outside the score screen");
      return;
    }
    const int hits = static_cast<int>(r.Int(trace_field::kHits));
    const int misses = static_cast<int>(r.Int(trace_field::kMisses));
    if (hits != g.hits || misses != g.misses) {
      Fail(t, "records",
           "score " + std::to_string(hits) + "/" + std::to_string(misses) + ", the game had " +
               std::to_string(g.hits) + " hits and " + std::to_string(g.misses) + " misses");
    }
    // The game just finished is added before the limits are worked out, since the score record has
    // to include it. Games that were quit never get here.
    finished_.emplace_back(g.hits, g.misses);
    ++figures_.finishedGames;
    // The starting values give way to the first game's. Games of 5 hits and 2 misses, then 8 and
    // 1, give 5-8 hits and 1-2 misses.
    int lowHits = 1000, highHits = 0, lowMisses = 1000, highMisses = 0;
    for (const auto& [h, m] : finished_) {
      lowHits = std::min(lowHits, h);
      highHits = std::max(highHits, h);
      lowMisses = std::min(lowMisses, m);
      highMisses = std::max(highMisses, m);
    }
    if (r.Int(trace_field::kLowHits) != lowHits || r.Int(trace_field::kHighHits) != highHits ||
        r.Int(trace_field::kLowMisses) != lowMisses ||
        r.Int(trace_field::kHighMisses) != highMisses) {
      std::ostringstream s;
      s << "records " << r.Int(trace_field::kLowHits) << "-" << r.Int(trace_field::kHighHits)
        << " hits, " << r.Int(trace_field::kLowMisses) << "-" << r.Int(trace_field::kHighMisses)
        << " misses; the finished games give " << lowHits << "-" << highHits << " and " << lowMisses
        << "-" << highMisses;
      Fail(t, "records", s.str());
    }
  } else if (r.ev == trace_event::kQuit) {
    if (Busy()) Fail(t, "quit", "Ctrl-C took effect while a shot or advance was pending");
    // Either a Ctrl-C credit or a pending Ctrl-Break explains a quit; the break is then used up.
    if (inputsKnown_ && g.quitKeys <= 0 && !breakPending_) {
      Fail(t, "quit", "the program quit without Ctrl-C or Ctrl-Break");
    }
    breakPending_ = false;
    ++figures_.quitGames;
    g.ended = true;
    // Tells Feed that the exit record which follows has its reason.
    screen_ = Screen::Ended;
  }
}

std::string DescribeFigures(const Figures& f, double wallSeconds) {
  // Joins a set's values with spaces. Sets are ordered, so the output does not depend on the order
  // of play.
  auto list = [](const auto& set) {
    std::string s;
    for (auto v : set) s += (s.empty() ? "" : " ") + std::to_string(int(v));
    return s;
  };
  std::ostringstream o;
  o << f.runs << " runs, " << f.finishedGames + f.quitGames << " complete games ("
    << f.finishedGames << " to the score screen, " << f.quitGames << " quit) of " << f.games
    << " started; " << f.breakErrors << " runs ended by *Break\n";
  o << "  shots " << f.shots << ": hits " << f.hits << ", misses " << f.misses << "; ship advances "
    << f.advances << ", buildings destroyed " << f.attacks << "\n";
  // Each count is tested first because at() throws for an ending that never came up.
  o << "  game endings: time " << (f.endings.count("time") ? f.endings.at("time") : 0) << ", T "
    << (f.endings.count("key") ? f.endings.at("key") : 0) << ", third crash "
    << (f.endings.count("rounds") ? f.endings.at("rounds") : 0) << ", Ctrl-C " << f.quitGames
    << "\n";
  o << "  played with skill {" << list(f.skills) << "}, range {" << list(f.ranges)
    << "}, run time {" << list(f.runTimes) << "}, joystick {"
    << (f.joystick.count(false) ? "off" : "") << (f.joystick.size() == 2 ? " " : "")
    << (f.joystick.count(true) ? "on" : "") << "}\n";
  o << "  input: " << f.keysPressed << " keys (" << f.extendedKeys << " extended), " << f.breaks
    << " Ctrl-Breaks, " << f.buttonPresses << " button presses; menu: " << f.menuVisits
    << " visits, " << f.settingChanges << " changes, " << f.refusedMenuKeys << " refused keys\n";
  char tail[128];
  std::snprintf(tail, sizeof tail, "  emulated %.1f h in %.2f s of wall time", f.emulatedMs / 3.6e6,
                wallSeconds);
  o << tail;
  return o.str();
}

// Names what the batch never tried, an empty list meaning full coverage. The settings come from
// games started, while the ways of ending need a game that reached its end or quit record.
std::vector<std::string> CoverageGaps(const Figures& f) {
  std::vector<std::string> gaps;
  for (int s = 1; s <= 9; ++s) {
    if (!f.skills.count(s)) gaps.push_back("skill level " + std::to_string(s));
  }
  for (int p : {3, 6, 9}) {
    if (!f.ranges.count(p)) gaps.push_back("problem range " + std::to_string(p));
  }
  for (int m = 1; m <= 5; ++m) {
    if (!f.runTimes.count(m)) gaps.push_back("run time " + std::to_string(m));
  }
  // The set holds booleans, so a size of 2 means that both modes were played.
  if (f.joystick.size() < 2) gaps.push_back("keyboard and joystick mode");
  for (const char* reason : {"time", "key", "rounds"}) {
    if (!f.endings.count(reason)) gaps.push_back(std::string("a game ended by ") + reason);
  }
  if (f.quitGames == 0) gaps.push_back("a game ended by Ctrl-C");
  if (f.breaks == 0) gaps.push_back("Ctrl-Break");
  if (f.refusedMenuKeys == 0) gaps.push_back("refused menu keys");
  if (f.extendedKeys == 0) gaps.push_back("extended keys");
  return gaps;
}

}  // namespace gq::bot
