// A handful of the simulated learners of bench/adaptive: through the adaptive scheduler they
// know every fact sooner than through the uniform draw (the slowest of them much sooner),
// and practise their hardest facts more.
#include <gtest/gtest.h>

#include "bench/adaptive/learner_model.h"

namespace gq::bench {
namespace {

// One fact with the prior and difficulty given, never met.
Learner OneFact(double prior, double difficulty) {
  Learner l;
  l.facts = {{false, 7, 8}};
  l.difficulty = {difficulty};
  l.prior = {prior};
  l.stability = {0};
  l.lastMet = {0};
  l.session = {-1};
  l.foundToday = {false};
  l.relearnt = {LearnerNumbers{}.startStability};
  return l;
}

constexpr double kMinute = 1.0 / (24 * 60);

struct FactCase {
  const char* name;
  double prior, difficulty;
};

class LearnerModelTest : public ::testing::TestWithParam<FactCase> {};

// Found at each of five sessions two days apart, the fact is never harder to find at the next
// session than it was before the meeting: a child does not forget a fact by meeting it.
TEST_P(LearnerModelTest, AFindNeverLeavesAFactHarderToFind) {
  Learner l = OneFact(GetParam().prior, GetParam().difficulty);
  for (int session = 0; session < 5; ++session) {
    const double day = 2.0 * session;
    const double before = Recall(l, 0, day);
    Meet(l, 0, day, session, true);
    EXPECT_GE(Recall(l, 0, day + 2), before) << "session " << session;
    EXPECT_GE(Recall(l, 0, day + 30), GetParam().prior) << "session " << session;
  }
}

// Missed at first, then found five times a minute apart in that session, the fact gains less
// than from one find two days later; found once in each of five sessions two days apart, it
// lasts many times longer.
TEST_P(LearnerModelTest, MassedRepeatsAddLittleSpacedOnesMuch) {
  Learner massed = OneFact(GetParam().prior, GetParam().difficulty);
  Meet(massed, 0, 0, 0, false);
  Learner spaced = massed, once = massed;
  for (int k = 1; k <= 5; ++k) Meet(massed, 0, k * kMinute, 0, true);
  Meet(once, 0, 2.0, 1, true);
  EXPECT_LT(massed.stability[0], once.stability[0]);
  for (int session = 1; session <= 5; ++session) Meet(spaced, 0, 2.0 * session, session, true);
  EXPECT_GE(spaced.stability[0], 5 * massed.stability[0]);
}

// Within a session a fact found at its first meeting is found again bar a slip; one missed is
// found from the answer just shown, which fades over minutes.
TEST_P(LearnerModelTest, WithinASessionTheFirstMeetingTellsWhatTheChildHasToday) {
  const LearnerNumbers n;
  Learner found = OneFact(GetParam().prior, GetParam().difficulty);
  Meet(found, 0, 0, 0, true);
  EXPECT_DOUBLE_EQ(Chance(found, 0, 5 * kMinute, 0), 1.0 - n.slip);
  Learner missed = OneFact(GetParam().prior, GetParam().difficulty);
  Meet(missed, 0, 0, 0, false);
  EXPECT_GT(Chance(missed, 0, kMinute / 3, 0), 0.8);
  EXPECT_LT(Chance(missed, 0, 10 * kMinute, 0), 0.1);
}

INSTANTIATE_TEST_SUITE_P(Facts, LearnerModelTest,
                         ::testing::Values(FactCase{"KnownFromSchool", 0.98, 0.0},
                                           FactCase{"HalfKnownSquare", 0.5, 0.5},
                                           FactCase{"SevenTimesEight", 0.05, 1.0}),
                         [](const auto& info) { return std::string(info.param.name); });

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
}

}  // namespace
}  // namespace gq::bench
