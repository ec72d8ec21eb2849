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

// May be dealt now: not on the field, and not among the last few problems dealt.
bool Free(const Scheduler& s, const Problem& p) {
  return !OnField(s, p) && s.dealt - LastDealt(s, p) > kNoRepeatWithin;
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

int TimesDealt(const Scheduler& s, const Problem& p) {
  auto it = s.timesDealt.find(p);
  return it == s.timesDealt.end() ? 0 : it->second;
}

// Of the pool's free facts: one whose answer no ship on the field has; then, of the facts being
// learnt, the one dealt the fewest times this session (a missed one counting kMissedExtraTurns
// fewer), in the lowest box; then the one dealt longest ago (the pool's order, the teaching
// order, breaks ties). The facts being learnt all come before any comes again, the weakest most.
std::optional<Problem> Pick(const Scheduler& s, const std::vector<Problem>& pool, bool learning) {
  std::optional<Problem> best;
  std::tuple<bool, int, int, int> bestKey{};
  for (const Problem& p : pool) {
    if (!Free(s, p)) continue;
    const int turns = TimesDealt(s, p) - (WasMissed(s, p) ? kMissedExtraTurns : 0);
    const std::tuple<bool, int, int, int> key{SharesAnswer(s, p), learning ? turns : 0,
                                              learning ? Box(s, p) : 0, LastDealt(s, p)};
    if (!best || key < bestKey) {
      best = p;
      bestKey = key;
    }
  }
  return best;
}

// The next new fact in the teaching order, a division only once its multiplication was met
// (when the scope has it).
std::optional<Problem> PickNew(const Scheduler& s) {
  if (s.newDealt >= kNewPerSession) return std::nullopt;
  for (const Problem& p : s.fresh) {
    if (!Free(s, p)) continue;
    if (p.divide) {
      const Problem m = MultiplicationOf(p);
      if (Contains(s.fresh, m)) continue;
    }
    return p;
  }
  return std::nullopt;
}

std::optional<Problem> FromSlot(Scheduler& s, char slot) {
  if (slot == 'N') {
    std::optional<Problem> p = PickNew(s);
    if (p) {
      Remove(s.fresh, *p);
      s.learning.push_back(*p);
      ++s.newDealt;
    }
    return p;
  }
  return Pick(s, slot == 'D' ? s.learning : s.known, slot == 'D');
}

}  // namespace

Scheduler StartSession(const Scope& scope, const std::vector<PlayedGame>& record, int64_t today) {
  Scheduler s;
  s.scope = scope;
  s.today = today;
  s.problems = ScopeProblems(scope);
  s.boxes = BoxesFromHistory(record, today);
  s.newDealt = s.boxes.newToday;
  for (const Problem& p : s.problems) {
    auto it = s.boxes.facts.find(p);
    if (it == s.boxes.facts.end() || it->second.box == 0) {
      (IsOpeningProblem(p) ? s.known : s.fresh).push_back(p);
    } else if (it->second.box == 1 || IsDue(it->second, s.boxes.session, today)) {
      s.learning.push_back(p);
    } else {
      s.known.push_back(p);
    }
  }
  return s;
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
  const char slot = kWave[static_cast<std::size_t>(s.dealt) % kWave.size()];
  // When the slot's kind has nothing free, the others in the order of the wave's shares.
  const char* order = slot == 'D' ? "DKN" : slot == 'K' ? "KDN" : "NDK";
  for (const char* c = order; !p && *c != '\0'; ++c) p = FromSlot(s, *c);
  if (!p) {
    // Everything free was dealt too recently (a small scope): the one dealt longest ago that is
    // not on the field, or at worst any.
    std::vector<Problem> all = s.learning;
    all.insert(all.end(), s.known.begin(), s.known.end());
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
      s.fresh.erase(s.fresh.begin());
      s.learning.push_back(*p);
      ++s.newDealt;
    }
    if (!p) p = s.problems.empty() ? Problem{} : s.problems.front();
  }
  s.lastDealt[*p] = s.dealt;
  ++s.timesDealt[*p];
  ++s.dealt;
  if (lane >= 1 && lane <= 3) s.field[static_cast<std::size_t>(lane)] = *p;
  return *p;
}

void Missed(Scheduler& s, const Problem& p) {
  if (!Contains(s.problems, p)) return;
  Remove(s.known, p);
  if (!Contains(s.learning, p)) s.learning.push_back(p);
  if (Contains(s.fresh, p)) {
    Remove(s.fresh, p);
    ++s.newDealt;
  }
  FactBox& f = s.boxes.facts[p];
  f.box = 1;
  f.missed = true;
  for (const Scheduler::Comeback& c : s.comebacks) {
    if (c.problem == p) return;
  }
  s.comebacks.push_back({p, s.dealt + kComebackAfter});
}

}  // namespace gq::adaptive
