// SPDX-License-Identifier: GPL-2.0-or-later
// The fluent child's goals in real games: at skills 3, 5 and 7, after six games on two days, at
// least 95 % of its asks found at once, at least 95 % of the facts asked enough to judge called
// known, none among the weakest. Prints a table; exit status 1 when a goal is missed.
//
//   build/bench/gorbel_real_fluent [--program build/gorbel] [--data data] [--minutes N]
//                                  [--keep DIR]   (the records and traces kept in DIR/skill-N)
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "bench/real_games/fluent_child.h"

namespace {

constexpr double kAtOnceGoal = 0.95;
constexpr double kKnownGoal = 0.95;

}  // namespace

int main(int argc, char** argv) {
  gq::real_games::FluentPlan plan;
  plan.program = GORBEL_BINARY;
  plan.data = GORBEL_DATA;
  plan.minutes = 5;
  std::string keep;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--keep") == 0) keep = argv[i + 1];
    if (std::strcmp(argv[i], "--program") == 0) plan.program = argv[i + 1];
    if (std::strcmp(argv[i], "--data") == 0) plan.data = argv[i + 1];
    if (std::strcmp(argv[i], "--minutes") == 0) plan.minutes = std::atoi(argv[i + 1]);
  }
  std::printf(
      "The fluent child (every fact known, 0.05-0.3 s a ship), %d games of %d minutes on "
      "%d days\n",
      plan.days * plan.gamesADay, plan.minutes, plan.days);
  std::printf(
      "| skill | asks | found at once | facts judged | called known | among the weakest |\n");
  std::printf("|---:|---:|---:|---:|---:|---:|\n");
  bool met = true;
  for (int skill : {3, 5, 7}) {
    std::error_code ec;
    const std::filesystem::path folder =
        !keep.empty()
            ? std::filesystem::path(keep) / ("skill-" + std::to_string(skill))
            : std::filesystem::temp_directory_path() /
                  ("gorbel-fluent-" + std::to_string(::getpid()) + "-" + std::to_string(skill));
    std::filesystem::remove_all(folder, ec);
    std::filesystem::create_directories(folder);
    plan.folder = folder.string();
    plan.skill = skill;
    plan.seed = static_cast<uint32_t>(skill);
    plan.keepTraces = !keep.empty();
    const gq::Result<gq::real_games::FluentResult> r = gq::real_games::MeasureFluentChild(plan);
    if (keep.empty()) std::filesystem::remove_all(folder, ec);
    if (!r) {
      std::fprintf(stderr, "gorbel_real_fluent: %s\n", r.error().c_str());
      return 2;
    }
    const double atOnce = r->asks > 0 ? 1.0 * r->atOnce / r->asks : 0;
    const double known = r->judgedFacts > 0 ? 1.0 * r->knownFacts / r->judgedFacts : 0;
    std::printf("| %d | %d | %.1f %% | %d | %d (%.1f %%) | %d |\n", skill, r->asks, 100 * atOnce,
                r->judgedFacts, r->knownFacts, 100 * known, r->weakest);
    met = met && atOnce >= kAtOnceGoal && known >= kKnownGoal && r->weakest == 0;
  }
  std::printf("%s\n", met ? "Every goal met." : "A goal missed.");
  return met ? 0 : 1;
}
