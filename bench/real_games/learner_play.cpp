// SPDX-License-Identifier: GPL-2.0-or-later
#include "bench/real_games/learner_play.h"

#include <algorithm>
#include <filesystem>
#include <numeric>
#include <set>

#include "bench/real_games/child.h"

namespace gq::real_games {
namespace {

// The session days: the week's days, week after week.
int64_t SessionDay(const LearnerPlan& p, int session) {
  // weekDays must not be empty, since its size divides here. With three days, session 4 is week 1,
  // day index 1: 20822 + 7 + 2 = 20831, the second Wednesday.
  const int perWeek = static_cast<int>(p.weekDays.size());
  return p.firstDay + 7 * (session / perWeek) +
         p.weekDays[static_cast<std::size_t>(session % perWeek)];
}

// Seconds after midnight, the same hour as the " 16:00:00" that PlayLearner puts in startedAt. The
// two have to change together, or the memory's clock and the program's clock drift apart.
constexpr double kSessionHour = 16 * 3600.0;
// Between two games of a session: the score screen and the next start.
constexpr double kBetweenGames = 60;

}  // namespace

std::string DateOfDay(int64_t z) {
  // Days to the civil calendar (proleptic Gregorian).
  z += 719468;
  // Eras are 400 years of 146097 days counted from 1 March of year 0. The negative branch makes
  // the division round down instead of towards zero. Day 20822 becomes 740290, which gives era 5
  // and day 9805 within it.
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  // Years start in March here, so a leap day falls at the end of one. In the example yoe is 26,
  // doy 309, mp 10 and d 4.
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  const int64_t d = doy - (153 * mp + 2) / 5 + 1;
  const int64_t m = mp < 10 ? mp + 3 : mp - 9;
  // January and February belong to the March-based year before, so they get one added back: 26 +
  // 2000 + 1 = 2027, giving 2027-01-04.
  const int64_t y = yoe + era * 400 + (m <= 2 ? 1 : 0);
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", static_cast<int>(y), static_cast<int>(m),
                static_cast<int>(d));
  return text;
}

Result<LearnerRun> PlayLearner(const LearnerPlan& plan, const ActrNumbers& n) {
  std::error_code ec;
  std::filesystem::create_directories(plan.folder, ec);
  const std::string history = plan.folder + "/history.sqlite";
  // PlayLearner starts from an empty record, so a folder left by an earlier run adds no games to
  // this one.
  std::filesystem::remove(history, ec);

  std::vector<Fact> facts;
  for (int b = 0; b <= plan.range; ++b) {
    // The order of this list fixes the order of mem.memory, and index() relies on the two
    // matching. Range 9 gives 100 facts.
    for (int a = 0; a <= plan.range; ++a) facts.push_back({FactOperation::Multiply, a, b});
  }
  std::mt19937 random(plan.seed);
  const double firstReal = static_cast<double>(SessionDay(plan, 0)) * 86400 + kSessionHour;
  // Uses up draws from random before the reading speed is taken, so a change in how many draws it
  // makes also changes readSeconds for the same seed.
  Memory mem = MakeMemory(facts, firstReal, random, n);
  LearnerRun run;
  run.readSeconds =
      std::uniform_real_distribution<double>(plan.readFastest, plan.readSlowest)(random);
  // The child's own draws, apart from the learner's making, so both draws meet the same child.
  std::mt19937 chance(plan.seed * 2654435761u + 17);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  // A fact outside the list would give facts.size(), past the end of mem.memory. The session is
  // therefore played with the same range and with multiply alone.
  auto index = [&](const Fact& f) {
    return static_cast<std::size_t>(std::find(facts.begin(), facts.end(), f) - facts.begin());
  };
  // The ten facts hardest for this child: the least likely recalled at the start.
  std::vector<std::size_t> order(facts.size());
  std::iota(order.begin(), order.end(), 0);
  const double startPsych = mem.clock.lastPsych;
  // Facts without a single presentation tie at -1e9. The stable sort keeps those in list order, so
  // a seed has the same ten under both draws.
  std::stable_sort(order.begin(), order.end(), [&](std::size_t x, std::size_t y) {
    return Activation(mem.memory[x], startPsych, n) < Activation(mem.memory[y], startPsych, n);
  });
  std::set<Fact> hardest;
  for (std::size_t k = 0; k < 10 && k < order.size(); ++k) hardest.insert(facts[order[k]]);

  double sessionReal = 0;
  int lastFired = 0;
  bool shown = false;  // this ask's answer was shown already
  Child child;
  // Turns a moment of a game into the learner's psychological time. Game 2 of two-minute games
  // starts 2 * (120 + 60) = 360 s into the session, the same spacing PlayGame gives the start
  // times. It advances mem.clock, and a moment earlier than the last one asked just returns the
  // current time.
  auto now = [&](int game, double gameMs) {
    const double real = sessionReal + game * (plan.minutes * 60 + kBetweenGames) + gameMs / 1000;
    return PsychTime(mem.clock, real, false, n);
  };
  // Reads the ships in random order, adding up the time, and stops at the first one recalled with
  // the wanted answer. At 0.5 s a ship and an activation of 0 (0.9 s to recall), finding it on the
  // second ship after recalling the first takes 2.8 s, returned as 2800 ms.
  child.onAsk = [&](const Ask& a) -> Choice {
    const double psych = now(a.game, a.gameMs);
    if (a.tries == 0) {
      lastFired = 0;
      shown = false;
    }
    std::vector<int> lanes;
    for (int l = 1; l <= 3; ++l) {
      // After a wrong shot the child does not try the same lane again at once. The first try of an
      // ask clears this.
      if (a.lanes[static_cast<std::size_t>(l)] && l != lastFired) lanes.push_back(l);
    }
    std::shuffle(lanes.begin(), lanes.end(), chance);
    double seconds = 0;
    std::vector<int> unsure;
    for (int l : lanes) {
      const Fact& f = *a.lanes[static_cast<std::size_t>(l)];
      seconds += run.readSeconds;
      const double m = Activation(mem.memory[index(f)], psych, n);
      if (unit(chance) < RecallChance(m, n)) {
        seconds += LatencySeconds(m, n);
        if (FactAnswer(f) == a.wanted) {
          lastFired = l;
          return {l, 1000 * seconds};
        }
      } else {
        // A ship that is not recalled costs its reading time but no recall latency.
        unsure.push_back(l);
      }
    }
    // Everything read was recalled and none of it matched, or there was no ship to read, so there
    // is nothing to guess at.
    if (unsure.empty()) return {};
    // Not sure of any: a guess among the ships it could not answer.
    const int guess =
        unsure[std::uniform_int_distribution<std::size_t>(0, unsure.size() - 1)(chance)];
    lastFired = guess;
    return {guess, 1000 * (seconds + run.readSeconds)};
  };
  child.onOutcome = [&](const Outcome& o) {
    // A hit strengthens the fact that was shot, under either draw, so later asks in the same
    // session already see the gain.
    if (o.kind == OutcomeKind::Hit && o.firedAt) {
      Present(mem.memory[index(*o.firedAt)], now(o.game, o.gameMs), n);
    }
    // Adaptive practice shows the asked problems with their answers after a wrong shot or a
    // ship's arrival: the child reads them, once an ask.
    const bool answerShown =
        o.kind == OutcomeKind::Miss || (o.kind == OutcomeKind::Unanswered && o.shipArrived);
    // shown stays set through repeated misses of one ask, so two wrong shots still make one
    // presentation.
    if (plan.adaptive && answerShown && !shown) {
      shown = true;
      for (const Fact& f : o.asked) Present(mem.memory[index(f)], now(o.game, o.gameMs), n);
    }
  };
  std::set<Fact> metBefore;

  std::size_t gamesBefore = 0;
  for (int s = 0; s < plan.sessions; ++s) {
    const int64_t day = SessionDay(plan, s);
    sessionReal = static_cast<double>(day) * 86400 + kSessionHour;
    SessionFigures fig;
    // Has to run before any ask of the session: it charges the gap since the last play at the
    // reduced rate. Two days away, 172800 s, become 4320 s.
    const double psych = PsychTime(mem.clock, sessionReal, true, n);
    fig.knownBefore = KnownFacts(mem, psych, n);
    // Taken once at the start, so a fact learnt halfway through still counts as unknown in all of
    // this session's figures.
    std::set<Fact> unknown;
    for (const Fact& f : facts) {
      if (RecallChance(Activation(mem.memory[index(f)], psych, n), n) < n.knownAt)
        unknown.insert(f);
    }
    fig.unknownAtStart = static_cast<int>(unknown.size());
    for (const Fact& f : hardest) fig.hardestUnknown += unknown.count(f) > 0 ? 1 : 0;
    for (const Fact& f : hardest) {
      fig.hardestLearning = fig.hardestLearning ||
                            RecallChance(Activation(mem.memory[index(f)], psych, n), n) < n.knownAt;
    }
    SessionPlan sp;
    sp.program = plan.program;
    sp.data = plan.data;
    sp.history = history;
    sp.player = "Learner";
    sp.startedAt = DateOfDay(day) + " 16:00:00";
    sp.games = plan.games;
    sp.minutes = plan.minutes;
    sp.skill = plan.skill;
    sp.range = plan.range;
    sp.ops = "multiply";
    sp.adaptive = plan.adaptive;
    // PlayGame adds the game's number, so steps of 10 leave room for ten games a session. Seed 3,
    // session 2 gives 3021, and its four games use 3021 to 3024 under either draw.
    sp.seed = plan.seed * 1000 + static_cast<uint32_t>(s) * 10 + 1;
    Result<SessionResult> played = PlaySession(sp, child);
    if (!played) return Error{played.error()};
    Result<std::vector<StoredGame>> games = ReadRecord(history, sp.player);
    if (!games) return Error{games.error()};
    std::set<Fact> seen;
    // The record holds all sessions so far. Starting at gamesBefore counts just the new games,
    // which relies on the store listing them in the order played.
    for (std::size_t g = gamesBefore; g < games->size(); ++g) {
      for (const auto& [fact, t] : (*games)[g].game.facts) {
        const int judged = std::max(0, JudgedAsks(t));
        fig.judgedAsks += judged;
        // Capped at judged so that foundAtOnce cannot exceed judgedAsks.
        fig.foundAtOnce += std::min(t.firstChance, judged);
        fig.hardestAsks += hardest.count(fact) > 0 ? judged : 0;
        fig.unknownAsks += unknown.count(fact) > 0 ? judged : 0;
        fig.hardestUnknownAsks += unknown.count(fact) > 0 && hardest.count(fact) > 0 ? judged : 0;
        if (unknown.count(fact) == 0) {
          fig.knownAsks += judged;
          fig.knownAtOnce += std::min(t.firstChance, judged);
        }
        // metBefore grows after the session, so three asks of a new fact in its first session
        // count as three.
        fig.firstMeetings += metBefore.count(fact) == 0 ? judged : 0;
        if (judged > 0) seen.insert(fact);
      }
    }
    fig.distinct = static_cast<int>(seen.size());
    for (const Fact& f : seen) fig.unknownDistinct += unknown.count(f) > 0 ? 1 : 0;
    metBefore.insert(seen.begin(), seen.end());
    gamesBefore = games->size();
    run.sessions.push_back(fig);
  }
  const int64_t last = SessionDay(plan, plan.sessions - 1);
  // PsychTime moves the clock it is given, so both later measurements work on copies and mem.clock
  // stays at the last moment of play.
  PsychClock after = mem.clock;
  run.knownAfter = KnownFacts(
      mem,
      PsychTime(after, static_cast<double>(SessionDay(plan, plan.sessions)) * 86400 + kSessionHour,
                true, n),
      n);
  PsychClock later = mem.clock;
  run.knownLater = KnownFacts(
      mem, PsychTime(later, static_cast<double>(last + 28) * 86400 + kSessionHour, true, n), n);
  return run;
}

}  // namespace gq::real_games
