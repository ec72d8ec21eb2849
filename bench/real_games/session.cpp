// SPDX-License-Identifier: GPL-2.0-or-later
// A session of real games: each game a run of the program, the child deciding as the trace
// comes (bench/real_games/child.h).
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "bench/real_games/child.h"
#include "bench/real_games/game_process.h"
#include "platform/trace_names.h"
#include "record/game_recorder.h"
#include "record/store_sqlite.h"
#include "trace_reader/trace_record.h"

#ifndef GORBEL_LIBFAKETIME
#define GORBEL_LIBFAKETIME ""
#endif

namespace gq::real_games {
namespace {

// The script's steps while nothing is to be done: short beside the quickest reading time (50
// ms) and a facing (80 ms or more), so the child is never late by more than this.
constexpr double kStepMs = 20.0;
// The title shows at 700 ms; a key then starts the game.
constexpr double kStartKeyMs = 800.0;
// A fire key that brought no shot (pressed as the head turned) is pressed again after this.
constexpr double kShotTakesAtMostMs = 1500.0;
constexpr const char* kFireKey = "key i";

// Script times with three decimals: 1012.5 becomes "1012.500".
std::string Millis(double ms) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3f", ms);
  return text;
}

// "YYYY-MM-DD HH:MM:SS" (UTC) seconds later.
std::string Later(const std::string& at, int64_t seconds) {
  std::tm t{};
  // Text that does not hold all six numbers is handed back unchanged.
  if (std::sscanf(at.c_str(), "%d-%d-%d %d:%d:%d", &t.tm_year, &t.tm_mon, &t.tm_mday, &t.tm_hour,
                  &t.tm_min, &t.tm_sec) != 6) {
    return at;
  }
  // std::tm counts years from 1900 and months from 0. timegm reads the fields as UTC and gmtime_r
  // carries overflow into the date: "2027-01-04 23:59:30" plus 180 s gives "2027-01-05 00:02:30".
  t.tm_year -= 1900;
  t.tm_mon -= 1;
  const std::time_t then = ::timegm(&t) + seconds;
  std::tm out{};
  ::gmtime_r(&then, &out);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &out);
  return text;
}

std::optional<Fact> FactOf(const TraceRecord& e) {
  const std::string op = e.Str(trace_field::kOp);
  // Any other operation leaves the lane without a fact, so it can never match a wanted answer.
  if (op != "x" && op != "%") return std::nullopt;
  return Fact{op == "x" ? FactOperation::Multiply : FactOperation::Divide,
              static_cast<int>(e.Int(trace_field::kFirst)),
              static_cast<int>(e.Int(trace_field::kSecond))};
}

// One game: the child watching the trace and pressing the fire key.
class GamePlay {
 public:
  // Holds references to the child and the result, which must outlive it. The result is shared by
  // the session's games, so its counts add up across them.
  GamePlay(Child& child, int game, std::string startedAt, SessionResult& result)
      : child_(child), game_(game), startedAt_(std::move(startedAt)), result_(result) {}

  void Line(std::string_view text) {
    std::optional<TraceRecord> e = ParseTraceLine(text);
    if (e) Event(*e);
  }

  // The script's next line, given that the program has taken every line before.
  std::string NextLine() {
    // Decides from what the trace has shown so far, in order: end the script when the game is
    // over, press fire when the choice is ready and faced, otherwise let time pass.
    if (over_) return Millis(written_) + " end";
    // Forgetting the press allows another one. Without this, a key that brought no shot would
    // leave the ask waiting until it closed.
    if (ask_ && ask_->fired && written_ > ask_->firedMs + kShotTakesAtMostMs) ask_->fired = false;
    // The press waits for the head to face the chosen lane and for the reading time to pass. Lane
    // 0 means no shot, so such an ask runs on until the game closes it.
    if (playing_ && ask_ && ask_->choice.lane != 0 && !ask_->fired && written_ >= ask_->readyMs &&
        headLane_ == ask_->choice.lane) {
      ask_->fired = true;
      ask_->firedMs = written_;
      return Millis(written_) + " " + kFireKey;
    }
    double next = written_ + kStepMs;
    // Stops exactly at the ready time if that comes before the next step: from 1000 with readyMs
    // 1012.5 the next line is at 1012.5, not 1020.
    if (ask_ && !ask_->fired && ask_->readyMs > written_) next = std::min(next, ask_->readyMs);
    written_ = next;
    return Millis(written_) + " button up";  // the button is never held: nothing happens
  }

  double written() const { return written_; }
  // Sets the time of the line already written by the caller, from which the steps go on.
  void StartedAt(double ms) { written_ = ms; }
  bool over() const { return over_; }

 private:
  struct OpenAsk {
    int wanted = 0;
    std::vector<int> lanes;  // the lanes carrying the wanted answer
    Choice choice;
    double fromMs = 0;  // the ask, or the wrong shot after which it is asked again
    double readyMs = 0;
    bool fired = false;
    double firedMs = 0;
    int tries = 0;
  };

  std::vector<Fact> AskedFacts(const OpenAsk& a) const {
    std::vector<Fact> out;
    for (int l : a.lanes) out.push_back(*lanes_[l]);
    return out;
  }

  // Asks the child what to do, both for a new ask and after a wrong shot, and restarts the timing
  // from t. An answer of 2800 ms at t = 5000 makes the shot ready at 7800.
  void Decide(OpenAsk& a, double t) {
    Ask shown;
    shown.wanted = a.wanted;
    shown.lanes = lanes_;
    shown.tries = a.tries;
    shown.gameMs = t - gameStartMs_;
    shown.traceMs = t;
    shown.game = game_;
    shown.startedAt = startedAt_;
    a.choice = child_.onAsk ? child_.onAsk(shown) : Choice{};
    // A lane outside 0 to 3 becomes 0, no shot, so headLane_ is never compared with a lane that
    // cannot exist.
    if (a.choice.lane < 0 || a.choice.lane > 3) a.choice.lane = 0;
    a.fromMs = t;
    a.readyMs = t + std::max(0.0, a.choice.readingMs);
    a.fired = false;
  }

  void Tell(OutcomeKind kind, const OpenAsk& a, std::optional<Fact> firedAt,
            std::vector<Fact> asked, double t, int lane = 0) {
    if (!child_.onOutcome) return;
    Outcome o;
    o.kind = kind;
    o.wanted = a.wanted;
    o.firedAt = firedAt;
    // Lane 0 means there is no shot to compare. Otherwise a shot from a lane other than the chosen
    // one is marked as not aimed.
    o.aimed = lane == 0 || lane == a.choice.lane;
    o.asked = std::move(asked);
    o.gameMs = t - gameStartMs_;
    // Counted from the last wrong shot if there was one, because Decide moves fromMs.
    o.fromAskMs = t - a.fromMs;
    o.game = game_;
    o.shipArrived = kind == OutcomeKind::Unanswered && arrived_;
    child_.onOutcome(o);
  }

  void CloseUnanswered(double t) {
    // Without an open ask this does nothing, so a round's end followed by the game's end does not
    // count an ask twice.
    if (!ask_) return;
    ++result_.unanswered;
    // Must come before arrived_ is cleared, since Tell copies it into the outcome.
    Tell(OutcomeKind::Unanswered, *ask_, std::nullopt, AskedFacts(*ask_), t);
    ask_.reset();
    arrived_ = false;
  }

  void Event(const TraceRecord& e) {
    const std::string& ev = e.ev;
    const int64_t laneField = e.Int(trace_field::kLane, 0);
    // A missing or impossible lane becomes 0, and the problem and fire branches skip such events.
    const int lane = laneField >= 1 && laneField <= 3 ? static_cast<int>(laneField) : 0;
    if (ev == trace_event::kScreen) {
      if (e.Str(trace_field::kName) == trace_screen::kPlay) playing_ = true;
    } else if (ev == trace_event::kGame) {
      gameStartMs_ = e.t;
    } else if (ev == trace_event::kProblem && lane != 0) {
      // The problems have to arrive before the wanted answer, which is matched against whatever
      // the lanes hold at that moment.
      lanes_[lane] = FactOf(e);
    } else if (ev == trace_event::kHead) {
      headLane_ = LaneFacedIn(e.Int(trace_field::kFrame));
    } else if (ev == trace_event::kWanted) {
      // The old ask is closed first, so the child hears its outcome before it is asked the next
      // one. A child that keeps state for the current ask depends on this order.
      CloseUnanswered(e.t);
      OpenAsk a;
      a.wanted = static_cast<int>(e.Int(trace_field::kValue));
      for (int l = 1; l <= 3; ++l) {
        if (lanes_[l] && FactAnswer(*lanes_[l]) == a.wanted) a.lanes.push_back(l);
      }
      ++result_.asks;
      // Calls the child and fills in the choice and times before the ask is copied into ask_.
      Decide(a, e.t);
      ask_ = a;
      arrived_ = false;
    } else if (ev == trace_event::kFire && lane != 0) {
      Shot(e, lane);
    } else if (ev == trace_event::kAttack) {
      // An arrival with no ask open is not held against the next one.
      arrived_ = ask_.has_value();
    } else if (ev == trace_event::kRound) {
      CloseUnanswered(e.t);
      // No lane is faced until the next head event, so a fire key cannot go out on the last
      // round's facing.
      headLane_ = 0;
    } else if (ev == trace_event::kEnd) {
      CloseUnanswered(e.t);
      playing_ = false;
    } else if (ev == trace_event::kScore) {
      // The score ends the game for the child: the next line written is the script's end.
      over_ = true;
      ++result_.gamesPlayed;
    }
  }

  void Shot(const TraceRecord& e, int lane) {
    const TraceValue* hit = e.Find(trace_field::kHit);
    // A shot with no ask open, or whose record lacks a true or false hit, counts neither as hit
    // nor as miss.
    if (!ask_ || hit == nullptr || hit->kind != TraceValue::Kind::Bool) return;
    OpenAsk& a = *ask_;
    if (hit->flag) {
      ++result_.hits;
      Tell(OutcomeKind::Hit, a, lanes_[lane], AskedFacts(a), e.t, lane);
      // Other ships carrying the same answer were also asked but not shot. With 12 wanted, 3 x 4
      // in lane 1 and 2 x 6 in lane 2, a hit in lane 1 reports Hit for 3 x 4 and then Elsewhere
      // for 2 x 6.
      for (int l : a.lanes) {
        if (l != lane) Tell(OutcomeKind::Elsewhere, a, lanes_[lane], {*lanes_[l]}, e.t);
      }
      // Last, because a refers to the ask inside ask_ and is gone after this.
      ask_.reset();
      return;
    }
    ++result_.misses;
    // Told before Decide, which overwrites the choice and the start time this outcome is measured
    // by.
    Tell(OutcomeKind::Miss, a, lanes_[lane], AskedFacts(a), e.t, lane);
    // Raised before the child is asked again, so it sees tries above 0 and knows this is a repeat.
    // The ask stays open.
    ++a.tries;
    Decide(a, e.t);
  }

  Child& child_;
  int game_;
  std::string startedAt_;
  SessionResult& result_;
  // Indexed by lane number 1 to 3; element 0 stays empty.
  std::array<std::optional<Fact>, 4> lanes_;
  int headLane_ = 0;
  bool playing_ = false;
  bool over_ = false;
  bool arrived_ = false;  // a ship reached a building during the open ask
  double gameStartMs_ = 0;
  double written_ = 0;
  std::optional<OpenAsk> ask_;
};

std::vector<std::string> Arguments(const SessionPlan& plan, int game) {
  // The script comes in on standard input and the trace goes out on standard output, which lets
  // the child answer events while the game runs. Adding the game's number to the seed gives the
  // games of a session different values.
  std::vector<std::string> args = {"--headless",
                                   "--script",
                                   "/dev/stdin",
                                   "--trace",
                                   "/dev/stdout",
                                   "--ticks",
                                   std::to_string(plan.seed + static_cast<uint32_t>(game)),
                                   "--history",
                                   plan.history,
                                   "--player",
                                   plan.player,
                                   "--skill",
                                   std::to_string(plan.skill),
                                   "--range",
                                   std::to_string(plan.range),
                                   "--minutes",
                                   std::to_string(plan.minutes),
                                   "--ops",
                                   plan.ops};
  if (!plan.tables.empty()) args.insert(args.end(), {"--tables", plan.tables});
  if (plan.adaptive) args.push_back("--adaptive");
  if (!plan.data.empty()) args.insert(args.end(), {"--data", plan.data});
  return args;
}

Status PlayGame(const SessionPlan& plan, Child& child, int game, SessionResult& result) {
  if (std::string(GORBEL_LIBFAKETIME).empty()) {
    return Error{"the real-game harness was built without libfaketime (Debian: faketime)"};
  }
  // Each game later by the length of those before it and a minute between.
  const std::string startedAt = Later(plan.startedAt, game * (plan.minutes * 60 + 60));
  // A program built with AddressSanitizer takes libfaketime preloaded before it too.
  const char* asan = std::getenv("ASAN_OPTIONS");
  // The program's clock starts at startedAt and runs on from there, in UTC as Later computes it,
  // while the monotonic clock stays real. Options already in ASAN_OPTIONS are kept, with the new
  // one after them.
  const std::vector<std::string> setting = {
      std::string("LD_PRELOAD=") + GORBEL_LIBFAKETIME, "FAKETIME=@" + startedAt, "TZ=UTC",
      "FAKETIME_DONT_FAKE_MONOTONIC=1",
      std::string("ASAN_OPTIONS=") + (asan != nullptr ? std::string(asan) + ":" : "") +
          "verify_asan_link_order=0"};
  Result<std::unique_ptr<GameProcess>> started =
      GameProcess::Start(plan.program, Arguments(plan, game), setting);
  if (!started) return Error{started.error()};
  GameProcess& run = **started;
  GamePlay play(child, game, startedAt, result);
  std::FILE* kept = nullptr;
  if (!plan.traceDir.empty()) {
    const std::string path = plan.traceDir + "/game-" + std::to_string(game) + ".jsonl";
    kept = std::fopen(path.c_str(), "w");
    if (kept == nullptr) return Error{"cannot write " + path};
  }
  // The kept trace gets all lines, including those the child's side cannot parse.
  const auto line = [&](std::string_view text) {
    play.Line(text);
    if (kept != nullptr) {
      std::fwrite(text.data(), 1, text.size(), kept);
      std::fputc('\n', kept);
    }
  };
  // The longest a game can take: its minutes, the score screen and a margin.
  const double lastMs = kStartKeyMs + plan.minutes * 60000.0 + 30000.0;
  Status written = run.Write(Millis(kStartKeyMs) + " key a");
  // Keeps the play's time in step with the line just written, so the following lines carry later
  // times.
  play.StartedAt(kStartKeyMs);
  Status failed;
  for (bool waiting = true; written && waiting;) {
    // Takes in the trace up to the point where the program wants more script. It has to come
    // before NextLine, which chooses from the state those lines set. False means there is nothing
    // more to write for.
    Result<bool> settled = run.Settle(line);
    if (!settled) {
      failed = Error{settled.error()};
      break;
    }
    waiting = *settled;
    if (!waiting) break;
    if (play.written() > lastMs) {
      failed = Error{"the game did not end by " + Millis(lastMs) + " ms"};
      // Ends the script even on a timeout, so that Finish below is not left with a program still
      // expecting lines.
      written = run.Write(Millis(play.written()) + " end");
      break;
    }
    // Read before NextLine: once the game is over that call returns the end line, and nothing may
    // be written after it.
    const bool last = play.over();
    written = run.Write(play.NextLine());
    if (last) break;
  }
  // Runs after a failure too, and passes the remaining trace lines on, so the file must stay open
  // until it returns.
  Result<int> status = run.Finish(line);
  if (kept != nullptr) std::fclose(kept);
  // A failed write is reported first, then a failure in the loop, then the program's own exit
  // status with its error output.
  if (!written) return written;
  if (!failed) return failed;
  if (!status) return Error{status.error()};
  if (*status != 0) {
    return Error{plan.program + " ended with status " + std::to_string(*status) + ": " +
                 run.errors()};
  }
  return {};
}

}  // namespace

Result<SessionResult> PlaySession(const SessionPlan& plan, Child& child) {
  SessionResult result;
  for (int game = 0; game < plan.games; ++game) {
    // The first game that fails ends the session, and the counts gathered until then are dropped.
    if (Status played = PlayGame(plan, child, game, result); !played) {
      return Error{played.error()};
    }
  }
  return result;
}

Result<std::vector<StoredGame>> ReadRecord(const std::string& history, const std::string& player) {
  Result<HistoryStore> store = HistoryStore::OpenToRead(history);
  if (!store) return Error{store.error()};
  return store->LoadGames(player, "");
}

Result<std::map<Fact, Standing>> ReadStandings(const std::string& history,
                                               const std::string& player) {
  Result<std::vector<StoredGame>> games = ReadRecord(history, player);
  if (!games) return Error{games.error()};
  std::map<Fact, Standing> out;
  // Works from the player's whole record, so the standings cover all sessions so far and not just
  // the last one.
  for (const auto& [fact, summary] : SummariseFacts(*games)) out[fact] = StandingOf(summary);
  return out;
}

}  // namespace gq::real_games
