#include "record/game_recorder.h"

#include <algorithm>
#include <cmath>
#include <ctime>

#include "resources/startup.h"

namespace gq {
namespace {

// A number given as a number or as text ("7"); fallback otherwise.
int NumberField(const TraceRecord& r, std::string_view key, int fallback) {
  const TraceValue* v = r.Find(key);
  if (v == nullptr) return fallback;
  if (v->kind == TraceValue::Kind::Number && std::isfinite(v->number) &&
      std::fabs(v->number) < 1e6) {
    return static_cast<int>(std::lround(v->number));
  }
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
  if (game_) FinishGame(lastMs_, "closed");
  const WallTime now = clock_();
  game_.emplace();
  game_->startedUnix = now.unix;
  game_->startedAt = now.localText;
  game_->settings = settings_;
  gameStartMs_ = t;
  endMs_.reset();
  lanes_ = {};
}

void GameRecorder::FinishGame(double t, std::string ending) {
  if (!game_) return;
  if (game_->ending.empty()) game_->ending = std::move(ending);
  game_->playedMs = static_cast<int64_t>(std::llround(std::max(0.0, t - gameStartMs_)));
  // A game left before a shot was fired or a ship arrived (a key that started a game by
  // chance) tells nothing about any fact.
  bool played = game_->hits + game_->misses > 0;
  for (const auto& [fact, tally] : game_->facts) played = played || tally.reachedBuilding > 0;
  if (played) finished_.push_back(std::move(*game_));
  game_.reset();
}

void GameRecorder::Feed(const TraceRecord& e) {
  lastMs_ = e.t;
  const std::string& ev = e.ev;
  if (ev == "startup") {
    const GameSettingsRecord classic = ClassicSettings();
    settings_.skill = NumberField(e, "skill", classic.skill);
    settings_.range = NumberField(e, "range", classic.range);
    settings_.minutes = NumberField(e, "minutes", classic.minutes);
    settings_.joystick = FlagField(e, "joystick", classic.joystick);
    settings_.tables = TextField(e, "tables", classic.tables);
    settings_.ops = TextField(e, "ops", classic.ops);
    return;
  }
  if (ev == "setting") {
    const std::string name = e.Str("name");
    if (name == "skillLevel") settings_.skill = NumberField(e, "value", settings_.skill);
    if (name == "problemRange") settings_.range = NumberField(e, "value", settings_.range);
    if (name == "runTimeMinutes") settings_.minutes = NumberField(e, "value", settings_.minutes);
    if (name == "joystickControl") settings_.joystick = FlagField(e, "value", settings_.joystick);
    return;
  }
  if (ev == "screen") {
    if (e.Str("name") == "play") StartGame(e.t);
    return;
  }
  if (ev == "error") {
    errorSeen_ = true;
    return;
  }
  if (ev == "exit") {
    EndOfProgram();
    return;
  }
  if (!game_) return;
  GameRecord& g = *game_;
  const int64_t lane = e.Int("lane", 0);
  const std::optional<Fact>* onLane = lane >= 1 && lane <= 3 ? &lanes_[lane] : nullptr;
  if (ev == "round") {
    ++g.rounds;
  } else if (ev == "problem") {
    const std::string op = e.Str("op");
    const int64_t first = e.Int("first", -1);
    const int64_t second = e.Int("second", -1);
    if (onLane == nullptr || (op != "x" && op != "%") || first < 0 || first > 999 || second < 0 ||
        second > 999) {
      return;
    }
    const Fact f{op == "x" ? FactOperation::Multiply : FactOperation::Divide,
                 static_cast<int>(first), static_cast<int>(second)};
    lanes_[lane] = f;
    ++g.facts[f].shown;
  } else if (ev == "fire") {
    const bool hit = e.Bool("hit");
    ++(hit ? g.hits : g.misses);
    if (onLane == nullptr || !onLane->has_value()) return;
    FactTally& tally = g.facts[**onLane];
    ++(hit ? tally.hit : tally.firedAtWrongly);
  } else if (ev == "attack") {
    if (onLane == nullptr || !onLane->has_value()) return;
    ++g.facts[**onLane].reachedBuilding;
  } else if (ev == "end") {
    g.ending = e.Str("reason");
    if (g.ending.empty()) g.ending = "key";
    endMs_ = e.t;
  } else if (ev == "score") {
    g.hits = static_cast<int>(e.Int("hits", g.hits));
    g.misses = static_cast<int>(e.Int("misses", g.misses));
    FinishGame(endMs_.value_or(e.t), "closed");
  } else if (ev == "quit") {
    FinishGame(e.t, "quit");
  }
}

void GameRecorder::EndOfProgram() {
  FinishGame(endMs_.value_or(lastMs_), errorSeen_ ? "error" : "closed");
}

std::vector<GameRecord> GameRecorder::TakeFinished() {
  std::vector<GameRecord> out;
  out.swap(finished_);
  return out;
}

}  // namespace gq
