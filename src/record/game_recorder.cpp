#include "record/game_recorder.h"

#include <algorithm>
#include <cmath>
#include <ctime>

#include "platform/trace_names.h"
#include "values/starting_values.h"

namespace gq {
namespace {

// Times from a trace whose clock jumped (or was made up) are kept within this: a day, in ms.
constexpr double kLongestMs = 86400000.0;

// A number given as a number or as text ("7"); fallback otherwise.
int NumberField(const TraceRecord& r, std::string_view key, int fallback) {
  const TraceValue* v = r.Find(key);
  if (v == nullptr) return fallback;
  // Below a million the rounded value fits an int; NaN and infinity take the fallback.
  if (v->kind == TraceValue::Kind::Number && std::isfinite(v->number) &&
      std::fabs(v->number) < 1e6) {
    return static_cast<int>(std::lround(v->number));
  }
  // At most six digits get through, so n cannot overflow; a sign or a space gives the fallback.
  if (v->kind == TraceValue::Kind::String && !v->text.empty() && v->text.size() < 7) {
    int n = 0;
    for (char c : v->text) {
      if (c < '0' || c > '9') return fallback;
      n = n * 10 + (c - '0');
    }
    return n;
  }
  return fallback;
}

// A yes/no given as a boolean, "y"/"n" or 1/0.
bool FlagField(const TraceRecord& r, std::string_view key, bool fallback) {
  const TraceValue* v = r.Find(key);
  if (v == nullptr) return fallback;
  if (v->kind == TraceValue::Kind::Bool) return v->flag;
  if (v->kind == TraceValue::Kind::Number) return v->number != 0;
  if (v->kind == TraceValue::Kind::String && !v->text.empty()) {
    // Only the first character counts, so "yes" reads as true.
    const char c = v->text[0];
    if (c == 'y' || c == 'Y' || c == '1') return true;
    if (c == 'n' || c == 'N' || c == '0') return false;
  }
  return fallback;
}

// Text given as text, or a number written out.
std::string TextField(const TraceRecord& r, std::string_view key, std::string fallback) {
  const TraceValue* v = r.Find(key);
  if (v == nullptr) return fallback;
  if (v->kind == TraceValue::Kind::String) return v->text;
  if (v->kind == TraceValue::Kind::Number) return std::to_string(std::lround(v->number));
  return fallback;
}

}  // namespace

bool RecorderReads(std::string_view ev) {
  // Has to name each event Feed acts on: a caller that leaves the others unparsed would lose one
  // missing here.
  for (std::string_view name :
       {trace_event::kStartup, trace_event::kSetting, trace_event::kScreen, trace_event::kRound,
        trace_event::kProblem, trace_event::kWanted, trace_event::kHead, trace_event::kFire,
        trace_event::kAttack, trace_event::kEnd, trace_event::kScore, trace_event::kQuit,
        trace_event::kError, trace_event::kExit}) {
    if (ev == name) return true;
  }
  return false;
}

int LaneFacedIn(int64_t frame) {
  if (frame < 1 || frame > 4) return 0;
  return frame == 4 ? 2 : static_cast<int>(frame);
}

WallTime WallTimeNow() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
  return {static_cast<int64_t>(now), text};
}

GameSettingsRecord ClassicSettings() {
  const GameSettings start;
  return {start.skillLevel,
          start.problemRange,
          start.runTimeMinutes,
          start.joystickControl,
          "",
          "both"};
}

GameRecorder::GameRecorder(std::function<WallTime()> clock)
    : clock_(std::move(clock)), settings_(ClassicSettings()) {}

void GameRecorder::StartGame(double t) {
  // A game still open is closed first, at the time of the current event, which Feed has already
  // put in lastMs_.
  if (game_) FinishGame(lastMs_, "closed");
  const WallTime now = clock_();
  game_.emplace();
  game_->startedUnix = now.unixSeconds;
  game_->startedAt = now.localText;
  // A copy, so a setting changed during the game shows only in the next one.
  game_->settings = settings_;
  gameStartMs_ = t;
  endMs_.reset();
  lanes_ = {};
  headLane_ = 0;
  shotsSinceWanted_ = 0;
}

void GameRecorder::FinishGame(double t, std::string ending) {
  if (!game_) return;
  // A reason from an end event wins: a game that ended with "time" keeps it when the score arrives
  // with "closed".
  if (game_->ending.empty()) game_->ending = std::move(ending);
  game_->playedMs =
      static_cast<int64_t>(std::llround(std::clamp(t - gameStartMs_, 0.0, kLongestMs)));
  // A game left before a shot was fired or a ship arrived (a key that started a game by
  // chance) tells nothing about any fact.
  bool played = game_->hits + game_->misses > 0;
  for (const auto& [fact, tally] : game_->facts) played = played || tally.reachedBuilding > 0;
  if (played) finished_.push_back(std::move(*game_));
  // Moving the record out leaves game_ engaged; the reset is what tells InGame and Feed that no
  // game is open.
  game_.reset();
}

void GameRecorder::EndAsks() {
  for (Lane& l : lanes_) {
    l.asked = false;
    l.facingSinceMs.reset();
    l.chanceFromMs.reset();
  }
}

void GameRecorder::FacingEnds(Lane& ship, double t) {
  if (!ship.facingSinceMs) return;
  if (!ship.chanceFromMs && t - ship.askedAtMs >= kChanceMs) ship.chanceFromMs = ship.facingSinceMs;
  ship.facingSinceMs.reset();
}

// Found at once: the first shot since the ask, before the first chance is over (a hit before
// any chance, quicker than a child is expected to be, counts too).
bool GameRecorder::FoundAtOnce(const Lane& ship) const {
  return shotsSinceWanted_ == 0 && !ship.chanceFromMs;
}

// A find is timed from the start of the first chance: the one that is over, else the facing the
// hit came in; from the ask for a hit sooner than a chance could end.
double GameRecorder::ChanceStartMs(const Lane& ship, double t) {
  if (ship.chanceFromMs) return *ship.chanceFromMs;
  if (t - ship.askedAtMs < kChanceMs || !ship.facingSinceMs) return ship.askedAtMs;
  return *ship.facingSinceMs;
}

void GameRecorder::OnWanted(const TraceRecord& e) {
  EndAsks();
  shotsSinceWanted_ = 0;
  const int64_t value = e.Int(trace_field::kValue);
  const int64_t lane = e.Int(trace_field::kLane);
  if (value < 0 || lane < 1 || lane > 3 || !lanes_[lane].fact ||
      FactAnswer(*lanes_[lane].fact) != value) {
    return;
  }
  // Every ship that carries the wanted answer is asked, not only the one it was taken from.
  for (int l = 1; l <= 3; ++l) {
    Lane& ship = lanes_[l];
    if (!ship.fact || FactAnswer(*ship.fact) != value) continue;
    ship.asked = true;
    ship.askedAtMs = e.t;
    if (headLane_ == l) ship.facingSinceMs = e.t;
    ++game_->facts[*ship.fact].asked;
  }
}

void GameRecorder::OnHead(const TraceRecord& e) {
  const int faced = LaneFacedIn(e.Int(trace_field::kFrame));
  if (faced == 0) return;
  for (int l = 1; l <= 3; ++l) {
    Lane& ship = lanes_[l];
    if (!ship.asked) continue;
    if (faced != l) FacingEnds(ship, e.t);
    if (!ship.facingSinceMs && faced == l) ship.facingSinceMs = e.t;
  }
  headLane_ = faced;
}

void GameRecorder::OnFire(const TraceRecord& e, int lane) {
  GameRecord& g = *game_;
  const TraceValue* hitField = e.Find(trace_field::kHit);
  if (hitField == nullptr || hitField->kind != TraceValue::Kind::Bool) return;
  const bool hit = hitField->flag;
  ++(hit ? g.hits : g.misses);
  if (lane == 0 || !lanes_[lane].fact) return;
  Lane& ship = lanes_[lane];
  const Fact fact = *ship.fact;
  // A shot whose answer is not its ship's does not fit the lanes as the trace told them.
  if (e.Has(trace_field::kAnswer) && e.Int(trace_field::kAnswer) != FactAnswer(fact)) return;
  FactTally& tally = g.facts[fact];
  if (hit) {
    ++tally.hit;
    if (ship.asked) {
      for (int l = 1; l <= 3; ++l) {
        if (l != lane && lanes_[l].asked && lanes_[l].fact) {
          ++g.facts[*lanes_[l].fact].foundElsewhere;
        }
      }
      ++tally.found;
      if (FoundAtOnce(ship)) ++tally.firstChance;
      tally.foundMs.push_back(static_cast<int>(
          std::lround(std::clamp(e.t - ChanceStartMs(ship, e.t), 0.0, kLongestMs))));
    }
    EndAsks();
  } else {
    ++tally.firedAtWrongly;
    ship.firedAt = true;
    for (const Lane& asked : lanes_) {
      if (asked.asked && asked.fact) ++g.facts[*asked.fact].takenFor[fact];
    }
  }
  ++shotsSinceWanted_;
}

void GameRecorder::Feed(const TraceRecord& e) {
  lastMs_ = e.t;
  const std::string& ev = e.ev;
  if (ev == trace_event::kStartup) {
    const GameSettingsRecord classic = ClassicSettings();
    settings_.skill = NumberField(e, trace_field::kSkill, classic.skill);
    settings_.range = NumberField(e, trace_field::kRange, classic.range);
    settings_.minutes = NumberField(e, trace_field::kMinutes, classic.minutes);
    settings_.joystick = FlagField(e, trace_field::kJoystick, classic.joystick);
    settings_.tables = TextField(e, trace_field::kTables, classic.tables);
    settings_.ops = TextField(e, trace_field::kOps, classic.ops);
    settings_.adaptive = e.Str(trace_field::kMode) == trace_mode::kAdaptive;
    return;
  }
  if (ev == trace_event::kSetting) {
    const std::string name = e.Str(trace_field::kName);
    if (name == trace_setting::kSkillLevel)
      settings_.skill = NumberField(e, trace_field::kValue, settings_.skill);
    if (name == trace_setting::kProblemRange)
      settings_.range = NumberField(e, trace_field::kValue, settings_.range);
    if (name == trace_setting::kRunTimeMinutes)
      settings_.minutes = NumberField(e, trace_field::kValue, settings_.minutes);
    if (name == trace_setting::kJoystickControl)
      settings_.joystick = FlagField(e, trace_field::kValue, settings_.joystick);
    return;
  }
  if (ev == trace_event::kScreen) {
    if (e.Str(trace_field::kName) == trace_screen::kPlay) StartGame(e.t);
    return;
  }
  if (ev == trace_event::kError) {
    errorSeen_ = true;
    return;
  }
  if (ev == trace_event::kExit) {
    EndOfProgram();
    return;
  }
  if (!game_) return;
  GameRecord& g = *game_;
  const int64_t laneField = e.Int(trace_field::kLane, 0);
  const int lane = laneField >= 1 && laneField <= 3 ? static_cast<int>(laneField) : 0;
  if (ev == trace_event::kRound) {
    ++g.rounds;
    EndAsks();
    headLane_ = 0;  // a round starts with the head in its firing pose, facing no ship
  } else if (ev == trace_event::kProblem) {
    const std::string op = e.Str(trace_field::kOp);
    const int64_t first = e.Int(trace_field::kFirst, -1);
    const int64_t second = e.Int(trace_field::kSecond, -1);
    if (lane == 0 || (op != "x" && op != "%") || first < 0 || first > 999 || second < 0 ||
        second > 999) {
      return;
    }
    const Fact f{op == "x" ? FactOperation::Multiply : FactOperation::Divide,
                 static_cast<int>(first), static_cast<int>(second)};
    lanes_[lane] = Lane{};
    lanes_[lane].fact = f;
    ++g.facts[f].shown;
  } else if (ev == trace_event::kWanted) {
    OnWanted(e);
  } else if (ev == trace_event::kHead) {
    OnHead(e);
  } else if (ev == trace_event::kFire) {
    OnFire(e, lane);
  } else if (ev == trace_event::kAttack) {
    if (lane == 0 || !lanes_[lane].fact) return;
    // A ship pushed on by wrong shots at it says nothing about its own fact.
    const Lane& ship = lanes_[lane];
    if (ship.asked || !ship.firedAt) ++g.facts[*ship.fact].reachedBuilding;
  } else if (ev == trace_event::kEnd) {
    EndAsks();
    g.ending = e.Str(trace_field::kReason);
    if (g.ending.empty()) g.ending = "key";
    endMs_ = e.t;
  } else if (ev == trace_event::kScore) {
    g.hits = static_cast<int>(e.Int(trace_field::kHits, g.hits));
    g.misses = static_cast<int>(e.Int(trace_field::kMisses, g.misses));
    FinishGame(endMs_.value_or(e.t), "closed");
  } else if (ev == trace_event::kQuit) {
    FinishGame(e.t, "quit");
  }
}

void GameRecorder::EndOfProgram() {
  // A game whose end event came without a score keeps its own end time and reason.
  FinishGame(endMs_.value_or(lastMs_), errorSeen_ ? "error" : "closed");
}

std::vector<GameRecord> GameRecorder::TakeFinished() {
  std::vector<GameRecord> out;
  // The swap empties finished_, so each game is handed out once.
  out.swap(finished_);
  return out;
}

}  // namespace gq
