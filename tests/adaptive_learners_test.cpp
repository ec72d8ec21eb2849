// A handful of the simulated learners of bench/adaptive: through the adaptive scheduler they
// know every fact sooner than through the uniform draw (the slowest of them much sooner),
// practise their hardest facts more, and have more of their sessions in the success aimed for.
#include <gtest/gtest.h>

#include "bench/adaptive/learner_model.h"

namespace gq::bench {
namespace {

TEST(SimulatedLearners, AdaptivePracticeBeatsTheUniformDraw) {
  const adaptive::Scope scope{9, 0, adaptive::Ops::Multiply};
  constexpr int kSessions = 40;
  std::vector<LearnerResult> adaptive, uniform;
  for (uint32_t seed = 1; seed <= 8; ++seed) {
    adaptive.push_back(Practise(scope, Draw::Adaptive, kSessions, seed));
    uniform.push_back(Practise(scope, Draw::Uniform, kSessions, seed));
  }
  const Summary a = Summarise(adaptive, kSessions), u = Summarise(uniform, kSessions);
  EXPECT_LT(a.medianSessions, u.medianSessions);
  EXPECT_LT(a.p90Sessions, 0.9 * u.p90Sessions);
  EXPECT_EQ(a.mastered, 1.0);
  EXPECT_GT(a.hardestShareMet, 1.5 * u.hardestShareMet);
  EXPECT_GE(a.retained, 0.9);
  EXPECT_GT(a.successInBand, 1.5 * u.successInBand);
}

}  // namespace
}  // namespace gq::bench
