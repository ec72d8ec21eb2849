// The real-game learners: their memory keeps what spaced practice gives better than what massed
// practice gives, and a handful of them, playing a few short sessions of real games of the
// program, know more facts with adaptive practice than with the classic draw.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <thread>

#include "bench/real_games/memory_model.h"
#ifdef GORBEL_REAL_LEARNERS
#include "bench/real_games/learner_figures.h"
#include "game_fixture.h"
#endif

namespace gq::real_games {
namespace {

// The same five presentations a minute apart or a session apart: a week after the last, the
// spaced ones leave the fact more likely recalled, the harder facts as the easier.
TEST(RealGameMemory, SpacedPresentationsOutlastMassedOnes) {
  const ActrNumbers n;
  for (double beta : {0.5, 2.0, 3.0}) {
    FactMemory massed, spaced;
    massed.beta = spaced.beta = beta;
    PsychClock clock;
    double psych = 0;
    for (int k = 0; k < 5; ++k) Present(massed, psych + 60 * k, n);
    for (int k = 0; k < 5; ++k) {
      psych = PsychTime(clock, 2 * 86400.0 * k, true, n);
      Present(spaced, psych, n);
    }
    const double week = PsychTime(clock, 2 * 86400.0 * 4 + 7 * 86400, true, n);
    EXPECT_GT(Activation(spaced, week, n), Activation(massed, week, n)) << "beta " << beta;
    // And a presentation never leaves the fact less likely recalled at once.
    const double before = Activation(spaced, week, n);
    Present(spaced, week, n);
    EXPECT_GE(Activation(spaced, week + 1, n), before);
  }
}

#ifdef GORBEL_REAL_LEARNERS
// Four learners, five sessions of two two-minute games each, the two draws of a learner played
// side by side: adaptive practice leaves them knowing more facts than the classic draw.
TEST(RealGameLearners, AdaptivePracticeBeatsTheClassicDraw) {
  ::gq::testing::TempDir work;
  std::vector<LearnerPair> pairs(4);
  for (uint32_t seed = 1; seed <= pairs.size(); ++seed) {
    std::string errors[2];
    std::vector<std::thread> draws;
    for (bool adaptive : {false, true}) {
      draws.emplace_back([&, adaptive] {
        LearnerPlan plan;
        plan.program = GORBEL_LEARNERS_PROGRAM;
        plan.data = GORBEL_LEARNERS_DATA;
        plan.folder = (work.path() / (std::to_string(seed) + (adaptive ? "a" : "c"))).string();
        plan.adaptive = adaptive;
        plan.seed = seed;
        plan.sessions = 5;
        plan.games = 2;
        plan.minutes = 2;
        Result<LearnerRun> run = PlayLearner(plan);
        if (!run) {
          errors[adaptive] = run.error();
          return;
        }
        LearnerPair& pair = pairs[seed - 1];
        (adaptive ? pair.adaptive : pair.classic) = *run;
      });
    }
    for (std::thread& t : draws) t.join();
    ASSERT_EQ(errors[0] + errors[1], "");
  }
  const Figures f = FiguresOf(pairs, 5);
  EXPECT_GT(f.knownAdaptive.back(), f.knownClassic.back() + 1)
      << f.knownAdaptive.back() << " against " << f.knownClassic.back();
}
#endif

}  // namespace
}  // namespace gq::real_games
