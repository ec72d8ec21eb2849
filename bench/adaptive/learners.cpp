// bench/adaptive: simulated learners through the adaptive scheduler against the uniform draw.
//   gorbel_learners [--learners N] [--sessions N] [--range N] [--tables LIST] [--ops OPS]
//                   [--growth X] [--floor X] [--massed X] [--slip X] [--short MINUTES]
//                   [--relearn X]
//                   [--start DAYS] [--keeps X] [--hard X] [--timed yes|no]
// prints the tables of the README and exits 1 when a goal is missed. The last nine change the
// learner model's numbers (LearnerNumbers).
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

#include "bench/adaptive/learner_model.h"

using gq::bench::Draw;
using gq::bench::Practise;
using gq::bench::Summarise;
using gq::bench::Summary;

// The learner model's numbers that an option sets, by the option's name; nullptr for another.
static double* ModelNumber(gq::bench::LearnerNumbers& n, const std::string& name) {
  // Built on each call, as the pointers lead into the caller's n; writing through the result
  // changes that object, which must outlive it.
  const std::pair<const char*, double*> kOptions[] = {
      {"--growth", &n.growth},         {"--floor", &n.spacedFloor}, {"--massed", &n.massedShare},
      {"--relearn", &n.relearnGrowth}, {"--slip", &n.slip},         {"--short", &n.shortMinutes},
      {"--start", &n.startStability},  {"--keeps", &n.missKeeps},   {"--hard", &n.hardGrowth}};
  for (const auto& [option, number] : kOptions) {
    if (name == option) return number;
  }
  return nullptr;
}

// Runs each learner twice, once under each draw, then prints the comparison and a table by
// session. Returns 0 when the goals are met, 1 when one is missed and 2 for an unknown option.
int main(int argc, char** argv) {
  int learners = 1000, sessions = 60;
  gq::adaptive::Scope scope{9, 0, gq::adaptive::Ops::Multiply};
  std::string tablesText = "all", opsText = "multiply";
  gq::bench::LearnerNumbers numbers;
  // Options are read in pairs of name and value, hence the step of two.
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string name = argv[i], value = argv[i + 1];
    if (name == "--learners") {
      learners = std::atoi(value.c_str());
    } else if (name == "--sessions") {
      sessions = std::atoi(value.c_str());
    } else if (name == "--range") {
      scope.range = std::atoi(value.c_str());
    } else if (name == "--tables") {
      tablesText = value;
      // Cleared first, so the list replaces the earlier choice. Each digit 1..9 sets the bit of
      // its own number and other characters are skipped: "2,5" gives 4 + 32 = 36.
      scope.tables = 0;
      for (char c : value) {
        if (c >= '1' && c <= '9')
          scope.tables = static_cast<uint16_t>(scope.tables | 1u << (c - '0'));
      }
    } else if (name == "--ops") {
      opsText = value;
      scope.ops = value == "both"     ? gq::adaptive::Ops::Both
                  : value == "divide" ? gq::adaptive::Ops::Divide
                                      : gq::adaptive::Ops::Multiply;
    } else if (name == "--timed") {
      numbers.timed = value != "no";
    } else if (double* number = ModelNumber(numbers, name)) {
      *number = std::atof(value.c_str());
    } else {
      std::fprintf(stderr, "unknown option %s\n", name.c_str());
      return 2;
    }
  }
  std::vector<gq::bench::LearnerResult> adaptive, uniform;
  for (int k = 0; k < learners; ++k) {
    // Both runs of learner k share a seed, so they start from the same prior knowledge and reading
    // pace, and the difference comes from the draw and what follows from it.
    const uint32_t seed = 1000u + static_cast<uint32_t>(k);
    adaptive.push_back(Practise(scope, Draw::Adaptive, sessions, seed, numbers));
    uniform.push_back(Practise(scope, Draw::Uniform, sessions, seed, numbers));
  }
  const Summary a = Summarise(adaptive, sessions), u = Summarise(uniform, sessions);
  const std::size_t facts = gq::adaptive::ScopeProblems(scope).size();
  // The share ten facts get when all are equally likely: 10 of 50 facts would be 20 %. It is a
  // yardstick in the table, not a goal.
  const double uniformHardest = 10.0 / static_cast<double>(facts);

  std::printf("%d learners, range %d, tables %s, ops %s (%zu facts), at most %d sessions\n\n",
              learners, scope.range, tablesText.c_str(), opsText.c_str(), facts, sessions);
  std::printf("| figure | adaptive | uniform | goal | met |\n|---|---|---|---|---|\n");
  // Collects the verdicts of the rows and decides the exit code, so one missed goal is enough for
  // exit 1.
  bool all = true;
  // Rows that only inform pass true for met, which leaves the exit code alone though they print
  // "yes".
  auto row = [&](const char* figure, const std::string& av, const std::string& uv,
                 const std::string& goal, bool met) {
    all = all && met;
    std::printf("| %s | %s | %s | %s | %s |\n", figure, av.c_str(), uv.c_str(), goal.c_str(),
                met ? "yes" : "no");
  };
  // f must hold exactly one conversion for a double, with percent signs doubled; text beyond 63
  // characters is cut.
  auto fmt = [](const char* f, double v) {
    char b[64];
    std::snprintf(b, sizeof b, f, v);
    return std::string(b);
  };
  // The goal moves with the uniform run: a uniform median of 30 sessions asks for at most 18.
  // Learners without mastery enter as sessions + 1, so with the default 60 a uniform median of 61
  // asks for 36.6.
  row("median sessions to mastery", fmt("%.1f", a.medianSessions), fmt("%.1f", u.medianSessions),
      fmt("at most 60%% of uniform: %.1f", 0.6 * u.medianSessions),
      a.medianSessions <= 0.6 * u.medianSessions);
  row("90th percentile sessions to mastery", fmt("%.1f", a.p90Sessions), fmt("%.1f", u.p90Sessions),
      "at most 15", a.p90Sessions <= 15);
  row("learners mastered within 20 sessions", fmt("%.0f %%", 100 * a.within20),
      fmt("%.0f %%", 100 * u.within20), "", true);
  row("facts still known 28 days after mastery", fmt("%.1f %%", 100 * a.retained),
      fmt("%.1f %%", 100 * u.retained), "", true);
  row("success per session, median", fmt("%.1f %%", 100 * a.medianSuccess),
      fmt("%.1f %%", 100 * u.medianSuccess), "", true);
  row("sessions with success in 75..90 %", fmt("%.0f %%", 100 * a.successInBand),
      fmt("%.0f %%", 100 * u.successInBand), "", true);
  row("problems given to the learner's ten hardest facts", fmt("%.1f %%", 100 * a.hardestShare),
      fmt("%.1f %%", 100 * u.hardestShare), fmt("uniform share: %.1f %%", 100 * uniformHardest),
      true);
  // Printed without row, so its goal and met columns stay blank and it has no part in the exit
  // code.
  std::printf("| the same, in the sessions after every fact was met | %.1f %% | %.1f %% | | |\n",
              100 * a.hardestShareMet, 100 * u.hardestShareMet);

  // Adaptive practice session by session (the learners still practising): where success leaves
  // the band, beside the misses the facts met before could give at most and those it needs.
  std::printf(
      "\n| session | learners | median success | in 75..90 %% | misses possible | "
      "misses for 90 %% |\n|---|---|---|---|---|---|\n");
  // Has no bound of its own; the break below ends it once too few learners are left.
  for (std::size_t k = 0;; ++k) {
    std::vector<double> success, possible, needed;
    for (const gq::bench::LearnerResult& r : adaptive) {
      // A learner who reached mastery has no entry for later sessions. The three vectors read
      // below grow together, one entry a session, so this one test covers them all.
      if (k >= r.success.size()) continue;
      success.push_back(r.success[k]);
      possible.push_back(r.possibleMisses[k]);
      // The misses that would put success at exactly 90 %: 10 for 100 problems.
      needed.push_back(0.10 * r.problems[k]);
    }
    // Stops when under a twentieth still practise, 50 of 1000, as medians of so few say little.
    // Below 20 learners the division gives 0, and the empty test ends the loop and keeps the share
    // below from dividing by zero.
    if (success.size() < adaptive.size() / 20 || success.empty()) break;
    const double band =
        static_cast<double>(std::count_if(success.begin(), success.end(),
                                          [](double x) { return x >= 0.75 && x <= 0.90; })) /
        success.size();
    std::printf("| %zu | %zu | %.1f %% | %.0f %% | %.1f | %.1f |\n", k + 1, success.size(),
                100 * gq::bench::Median(success), 100 * band, gq::bench::Median(possible),
                gq::bench::Median(needed));
  }
  return all ? 0 : 1;
}
