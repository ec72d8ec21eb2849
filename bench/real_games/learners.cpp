// SPDX-License-Identifier: GPL-2.0-or-later
// bench/real_games: simulated learners (memory_model.h) playing real headless games of the
// program, the classic draw against adaptive practice, session after session.
//   gorbel_real_learners [--learners N] [--sessions N] [--games N] [--minutes N] [--jobs N]
//                        [--folder DIR] [--verbose 1]
// prints the README's table and exits 1 when a goal is missed.
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "bench/real_games/learner_figures.h"

#ifndef GORBEL_BINARY
// Used when the build does not define the path of the program itself.
#define GORBEL_BINARY "gorbel"
#endif
#ifndef GORBEL_DATA
#define GORBEL_DATA ""
#endif

using namespace gq::real_games;

int main(int argc, char** argv) {
  int learners = 20, jobs = 4;
  bool verbose = false;
  LearnerPlan base;
  base.program = GORBEL_BINARY;
  base.data = GORBEL_DATA;
  std::string folder = (std::filesystem::temp_directory_path() / "gorbel-real-learners").string();
  // Options come in name and value pairs, so --verbose needs a value too and a lone last argument
  // is not read. A value that is not a number reads as 0.
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string name = argv[i];
    const int value = std::atoi(argv[i + 1]);
    if (name == "--learners") {
      learners = value;
    } else if (name == "--sessions") {
      base.sessions = value;
    } else if (name == "--games") {
      base.games = value;
    } else if (name == "--minutes") {
      base.minutes = value;
    } else if (name == "--jobs") {
      jobs = std::max(1, value);
    } else if (name == "--verbose") {
      verbose = value != 0;
    } else if (name == "--folder") {
      folder = argv[i + 1];
    } else {
      std::fprintf(stderr, "unknown option %s\n", name.c_str());
      return 2;
    }
  }
  // Sized before the threads start: a worker writes just the elements of the learners it took, so
  // the results need no lock.
  std::vector<LearnerPair> pairs(static_cast<std::size_t>(learners));
  std::atomic<int> next{0};
  std::mutex failing;
  std::string failure;
  auto work = [&] {
    // The atomic counter hands a learner number to one worker at most, however many jobs there
    // are.
    for (int k = next++; k < learners; k = next++) {
      for (bool adaptive : {false, true}) {
        LearnerPlan plan = base;
        // Both draws get the same seed and so the same child, which makes the two runs of a pair
        // comparable.
        plan.seed = 1 + static_cast<uint32_t>(k);
        plan.adaptive = adaptive;
        // Separate folders matter because PlayLearner deletes the history it finds in its own.
        plan.folder =
            folder + "/learner-" + std::to_string(k) + (adaptive ? "-adaptive" : "-classic");
        gq::Result<LearnerRun> run = PlayLearner(plan);
        if (!run) {
          // The failing worker stops here while the others carry on. If several fail, the last
          // message stays.
          std::lock_guard<std::mutex> lock(failing);
          failure = run.error();
          return;
        }
        (adaptive ? pairs[static_cast<std::size_t>(k)].adaptive
                  : pairs[static_cast<std::size_t>(k)].classic) = *run;
      }
      std::fprintf(stderr, "learner %d done\n", k + 1);
    }
  };
  std::vector<std::thread> threads;
  for (int j = 0; j < jobs; ++j) threads.emplace_back(work);
  for (std::thread& t : threads) t.join();
  // Read without the lock, as the threads have been joined. Exit status 2 means the runs could not
  // be completed, apart from 1 for a missed goal, and no figures are made from half-filled pairs.
  if (!failure.empty()) {
    std::fprintf(stderr, "gorbel_real_learners: %s\n", failure.c_str());
    return 2;
  }
  const Figures f = FiguresOf(pairs, base.sessions);
  std::printf(
      "%d learners, %d sessions of %d games of %d minutes, skill %d, multiply, range %d\n\n",
      learners, base.sessions, base.games, base.minutes, base.skill, base.range);
  PrintFigures(f, stdout);
  if (verbose) PrintSessions(pairs, stdout);
  return f.allMet ? 0 : 1;
}
