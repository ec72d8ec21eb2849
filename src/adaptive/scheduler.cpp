#include "adaptive/scheduler.h"

#include <algorithm>
#include <limits>
#include <tuple>

#include "adaptive/adaptive_numbers.h"

namespace gq::adaptive {
namespace {

bool Contains(const std::vector<Problem>& v, const Problem& p) {
  return std::find(v.begin(), v.end(), p) != v.end();
}

void Remove(std::vector<Problem>& v, const Problem& p) {
  v.erase(std::remove(v.begin(), v.end(), p), v.end());
}

int LastDealt(const Scheduler& s, const Problem& p) {
  auto it = s.lastDealt.find(p);
  return it == s.lastDealt.end() ? std::numeric_limits<int>::min() / 2 : it->second;
}

bool OnField(const Scheduler& s, const Problem& p) {
  for (int lane = 1; lane <= 3; ++lane) {
    if (s.field[static_cast<std::size_t>(lane)] == p) return true;
  }
  return false;
}

// May be dealt now: not on the field, not among the last few problems dealt, and not dealt its
// most in this game unless it was missed in it.
bool Free(const Scheduler& s, const Problem& p) {
  if (OnField(s, p) || s.dealt - LastDealt(s, p) <= kNoRepeatWithin) return false;
  auto it = s.inGame.find(p);
  return it == s.inGame.end() || it->second < kMostInAGame || s.missedInGame.count(p) > 0;
}

int Box(const Scheduler& s, const Problem& p) {
  auto it = s.boxes.facts.find(p);
  return it == s.boxes.facts.end() ? 0 : it->second.box;
}

// Another ship on the field has the same answer: the wanted answer would not tell them apart.
bool SharesAnswer(const Scheduler& s, const Problem& p) {
  for (int lane = 1; lane <= 3; ++lane) {
    const auto& q = s.field[static_cast<std::size_t>(lane)];
    if (q && Answer(*q) == Answer(p)) return true;
  }
  return false;
}

bool WasMissed(const Scheduler& s, const Problem& p) {
  auto it = s.boxes.facts.find(p);
  return it != s.boxes.facts.end() && it->second.missed;
}

// The day the fact was last asked: today once dealt in this session.
int64_t LastDay(const Scheduler& s, const Problem& p) {
  if (s.timesDealt.count(p) > 0) return s.today;
  auto it = s.boxes.facts.find(p);
  return it == s.boxes.facts.end() ? 0 : it->second.lastDay;
}

int TimesDealt(const Scheduler& s, const Problem& p) {
  auto it = s.timesDealt.find(p);
  return it == s.timesDealt.end() ? 0 : it->second;
}

// Asked today: in this run, or in today's games already in the record (a day of several runs
// is one session).
int AskedToday(const Scheduler& s, const Problem& p) {
  auto it = s.boxes.askedToday.find(p);
  return TimesDealt(s, p) + (it == s.boxes.askedToday.end() ? 0 : it->second);
}

// Asked today and not missed since: a fact missed in this morning's games is still to be asked
// this afternoon.
bool DoneToday(const Scheduler& s, const Problem& p) {
  return TimesDealt(s, p) > 0 || (AskedToday(s, p) > 0 && !WasMissed(s, p));
}

int Lapses(const Scheduler& s, const Problem& p) {
  auto it = s.boxes.facts.find(p);
  return it == s.boxes.facts.end() ? 0 : it->second.lapses;
}

// The share of the fact's sessions in which it was not found at once, drawn towards the share
// assumed for its stage of the teaching order while it has few sessions.
double LapseShare(const Scheduler& s, const Problem& p) {
  auto it = s.boxes.facts.find(p);
  const int sessions = it == s.boxes.facts.end() ? 0 : it->second.sessions;
  const int lapses = it == s.boxes.facts.end() ? 0 : it->second.lapses;
  const double assumed = kAssumedLapseShare[static_cast<std::size_t>(TeachingStage(p))];
  return (lapses + kAssumedLapseWeight * assumed) / (sessions + kAssumedLapseWeight);
}

// The record's share of sessions in which a fact was found at every first chance, for facts
// like this one, drawn towards the assumed share while the record has few of them.
double Rate(const BoxRate& r, double assumed) {
  return (r.atOnce + kAssumedWeight * assumed) / (r.sessions + kAssumedWeight);
}

// The chance that the problem, dealt now, is found at the first chance.
double Estimate(const Scheduler& s, const Problem& p) {
  if (TimesDealt(s, p) > 0) return kAgainSuccess;
  const int box = Box(s, p);
  if (box == 0 && IsOpeningProblem(p)) return Rate(s.boxes.openingFirst, kAssumedOpening);
  const auto b = static_cast<std::size_t>(box);
  return Rate(s.boxes.byBox[b], kAssumedSuccess[b]);
}

// What this child finds at once of the facts it knows (the top boxes, and the first asks of the
// first tables, which a beginner knows: the record of a new player tells of them first): the
// target is measured against it.
double TargetOf(const Boxes& b) {
  BoxRate known = b.openingFirst;
  for (int box = kTopBoxesFrom; box <= kTopBox; ++box) {
    known.sessions += b.byBox[static_cast<std::size_t>(box)].sessions;
    known.atOnce += b.byBox[static_cast<std::size_t>(box)].atOnce;
  }
  return std::min(kTargetMost, Rate(known, kAssumedTopSuccess) - kTargetBelowTopBoxes);
}

// How many more turns than the others the fact is owed: the more it was missed, the more.
int ExtraTurns(const Scheduler& s, const Problem& p) {
  return static_cast<int>(kTurnsWhenAlwaysMissed * LapseShare(s, p) + 0.5) +
         (WasMissed(s, p) ? kMissedExtraTurns : 0);
}

template <typename Key, typename KeyOf>
void Consider(const Scheduler& s, const std::vector<Problem>& pool, std::optional<Problem>& best,
              Key& bestKey, KeyOf keyOf) {
  for (const Problem& p : pool) {
    if (!Free(s, p)) continue;
    std::optional<Key> key = keyOf(p);
    if (key && (!best || *key < bestKey)) {
      best = p;
      bestKey = *key;
    }
  }
}

// A fact that may well be missed: of those not asked yet this session, due or being learnt before
// known, the one least likely to be found (by its box), the most missed of those, the first in
// the teaching order. One whose answer a ship on the field has comes last.
std::optional<Problem> PickHard(const Scheduler& s) {
  std::optional<Problem> best;
  std::tuple<bool, double, int> bestKey{};
  auto key = [&](const Problem& p) -> std::optional<std::tuple<bool, double, int>> {
    if (DoneToday(s, p)) return std::nullopt;
    return std::tuple<bool, double, int>{SharesAnswer(s, p), Estimate(s, p), -Lapses(s, p)};
  };
  Consider(s, s.learning, best, bestKey, key);
  if (!best) Consider(s, s.known, best, bestKey, key);
  return best;
}

// A due or learning fact not asked yet this session, the likeliest to be found first: below the
// target these still come, only in the easiest order.
std::optional<Problem> PickDue(const Scheduler& s) {
  std::optional<Problem> best;
  std::tuple<bool, double> bestKey{};
  auto key = [&](const Problem& p) -> std::optional<std::tuple<bool, double>> {
    if (DoneToday(s, p)) return std::nullopt;
    return std::tuple<bool, double>{SharesAnswer(s, p), -Estimate(s, p)};
  };
  Consider(s, s.learning, best, bestKey, key);
  return best;
}

// A fact that should be found: of the known ones and those asked already this session, one
// likely to be found at once before one that is not, then the one dealt the fewest times
// counting its extra turns (so the most missed facts come most), then the one asked the longest
// ago (so that spare ships go round the known facts, the mastered ones too), the teaching order
// breaking ties.
std::optional<Problem> PickSure(const Scheduler& s) {
  std::optional<Problem> best;
  using Key = std::tuple<bool, bool, int, int64_t, int>;
  Key bestKey{};
  auto key = [&](const Problem& p) -> std::optional<Key> {
    return Key{SharesAnswer(s, p), Estimate(s, p) < s.target, AskedToday(s, p) - ExtraTurns(s, p),
               LastDay(s, p), LastDealt(s, p)};
  };
  Consider(s, s.learning, best, bestKey, key);
  Consider(s, s.known, best, bestKey, key);
  return best;
}

// The next probe in the teaching order, a division only once its multiplication was met (when
// the scope has it), while fewer than kEnterLearningPerSession facts entered learning today. One
// whose answer a ship on the field has waits while another can go.
std::optional<Problem> PickProbe(const Scheduler& s) {
  if (EnteredLearning(s) >= kEnterLearningPerSession) return std::nullopt;
  for (int pass = 0; pass < 2; ++pass) {
    for (const Problem& p : s.fresh) {
      if (!Free(s, p) || (pass == 0 && SharesAnswer(s, p))) continue;
      if (p.divide && Contains(s.fresh, MultiplicationOf(p))) continue;
      return p;
    }
  }
  return std::nullopt;
}

// A probe dealt: among the known facts until it is missed.
void BringIn(Scheduler& s, const Problem& p) {
  Remove(s.fresh, p);
  s.probed.insert(p);
  s.known.push_back(p);
}

// Everything free was dealt too recently (a small scope): the one dealt longest ago that is
// not on the field, or at worst any.
Problem AnyProblem(Scheduler& s) {
  std::vector<Problem> all = s.learning;
  all.insert(all.end(), s.known.begin(), s.known.end());
  std::optional<Problem> p;
  int oldest = std::numeric_limits<int>::max();
  for (int pass = 0; pass < 2 && !p; ++pass) {
    for (const Problem& q : all) {
      if (pass == 0 && OnField(s, q)) continue;
      if (LastDealt(s, q) < oldest) {
        oldest = LastDealt(s, q);
        p = q;
      }
    }
  }
  if (!p && !s.fresh.empty()) {
    p = s.fresh.front();
    BringIn(s, *p);
  }
  return p ? *p : s.problems.empty() ? Problem{} : s.problems.front();
}

}  // namespace

Scheduler StartSession(const Scope& scope, const std::vector<PlayedGame>& record, int64_t today) {
  Scheduler s;
  s.scope = scope;
  s.today = today;
  s.problems = ScopeProblems(scope);
  s.boxes = BoxesFromHistory(record, today);
  s.target = TargetOf(s.boxes);
  for (const Problem& p : s.problems) {
    auto it = s.boxes.facts.find(p);
    if (it == s.boxes.facts.end() || it->second.box == 0) {
      s.fresh.push_back(p);
    } else if (it->second.box == 1 || IsDue(it->second, s.boxes.session, today)) {
      s.learning.push_back(p);
    } else {
      s.known.push_back(p);
    }
  }
  return s;
}

Scheduler Rescope(const Scheduler& was, const Scope& scope, const std::vector<PlayedGame>& record) {
  Scheduler now = StartSession(scope, record, was.today);
  now.probed = was.probed;
  now.probesMissed = was.probesMissed;
  now.dealt = was.dealt;
  now.sinceDue = was.sinceDue;
  now.expectedFound = was.expectedFound;
  now.lastDealt = was.lastDealt;
  now.timesDealt = was.timesDealt;
  now.inGame = was.inGame;
  now.missedInGame = was.missedInGame;
  now.comebacks = was.comebacks;
  now.field = was.field;
  for (const Problem& p : was.probed) {
    if (!Contains(now.fresh, p)) continue;
    Remove(now.fresh, p);
    (Contains(was.learning, p) ? now.learning : now.known).push_back(p);
  }
  for (const Problem& p : was.learning) {
    if (Contains(now.known, p)) {
      Remove(now.known, p);
      now.learning.push_back(p);
    }
  }
  for (const auto& [p, f] : was.boxes.facts) {
    if (f.missed && now.boxes.facts.count(p) > 0) now.boxes.facts[p] = f;
  }
  return now;
}

void StartGame(Scheduler& s) {
  s.inGame.clear();
  s.missedInGame.clear();
  s.field = {};
}

int EnteredLearning(const Scheduler& s) {
  return s.boxes.enteredToday + s.probesMissed;
}

Problem NextProblem(Scheduler& s, int lane) {
  // The lane's ship is gone (hit, or a new round).
  if (lane >= 1 && lane <= 3) s.field[static_cast<std::size_t>(lane)].reset();
  std::optional<Problem> p;
  // A missed fact whose time has come goes first.
  for (auto it = s.comebacks.begin(); it != s.comebacks.end(); ++it) {
    if (s.dealt >= it->at && Free(s, it->problem)) {
      p = it->problem;
      s.comebacks.erase(it);
      break;
    }
  }
  // At the target or above: a probe, else one that may be missed; below it, one that should be
  // found, but a due fact still every few ships. Either way the other kind when this one has
  // nothing free, and a probe when nothing else is.
  const bool hard = s.expectedFound >= s.target * s.dealt;
  if (!p && hard) {
    p = PickProbe(s);
    if (p) BringIn(s, *p);
  }
  if (!p && !hard && s.sinceDue + 1 >= kDueAtLeastOneIn) p = PickDue(s);
  if (!p && !hard) {
    // A probe likely to be found is a sure ship too.
    p = PickProbe(s);
    if (p && Estimate(s, *p) < s.target) p.reset();
    if (p) BringIn(s, *p);
  }
  if (!p) p = hard ? PickHard(s) : PickSure(s);
  if (!p) p = hard ? PickSure(s) : PickHard(s);
  if (!p) {
    p = PickProbe(s);
    if (p) BringIn(s, *p);
  }
  if (!p) p = AnyProblem(s);
  const bool dueFirstAsk = !DoneToday(s, *p) && Contains(s.learning, *p);
  s.sinceDue = dueFirstAsk ? 0 : s.sinceDue + 1;
  s.expectedFound += Estimate(s, *p);
  s.lastDealt[*p] = s.dealt;
  ++s.timesDealt[*p];
  ++s.inGame[*p];
  ++s.dealt;
  if (lane >= 1 && lane <= 3) s.field[static_cast<std::size_t>(lane)] = *p;
  return *p;
}

void Missed(Scheduler& s, const Problem& p) {
  if (!Contains(s.problems, p)) return;
  Remove(s.known, p);
  if (!Contains(s.learning, p)) s.learning.push_back(p);
  if (Contains(s.fresh, p)) Remove(s.fresh, p);
  FactBox& f = s.boxes.facts[p];
  if (s.probed.count(p) > 0 && !f.missed) ++s.probesMissed;
  f.box = 1;
  f.missed = true;
  s.missedInGame.insert(p);
  for (const Scheduler::Comeback& c : s.comebacks) {
    if (c.problem == p) return;
  }
  s.comebacks.push_back({p, s.dealt + kComebackAfter});
}

}  // namespace gq::adaptive
