// The real-game learners: their memory keeps what spaced practice gives better than what massed
// practice gives, and a handful of them, playing short real games of the program, know more
// facts with adaptive practice than with the classic draw.
#include <gtest/gtest.h>

#include <filesystem>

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
// Three learners, four sessions of two one-minute games each: adaptive practice leaves them
// knowing more facts than the classic draw.
TEST(RealGameLearners, AdaptivePracticeBeatsTheClassicDraw) {
  ::gq::testing::TempDir work;
  std::vector<LearnerPair> pairs;
  for (uint32_t seed = 1; seed <= 3; ++seed) {
    LearnerPair pair;
    for (bool adaptive : {false, true}) {
      LearnerPlan plan;
      plan.program = GORBEL_LEARNERS_PROGRAM;
      plan.data = GORBEL_LEARNERS_DATA;
      plan.folder = (work.path() / (std::to_string(seed) + (adaptive ? "a" : "c"))).string();
      plan.adaptive = adaptive;
      plan.seed = seed;
      plan.sessions = 4;
      plan.games = 2;
      plan.minutes = 1;
      Result<LearnerRun> run = PlayLearner(plan);
      ASSERT_TRUE(run) << run.error();
      (adaptive ? pair.adaptive : pair.classic) = *run;
    }
    pairs.push_back(pair);
  }
  const Figures f = FiguresOf(pairs, 4);
  EXPECT_GT(f.knownAdaptive.back(), f.knownClassic.back());
  EXPECT_GE(f.laterAdaptive, f.laterClassic);
}
#endif

}  // namespace
}  // namespace gq::real_games
