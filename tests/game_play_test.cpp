// Play: the head sweep at the pace of the skill level, the lane a shot goes to, hits and misses,
// ship crashes and the three rounds, the ways a game ends, and the joystick mode.
#include <gtest/gtest.h>

#include "game_fixture.h"
#include "platform/sound_input.h"
#include "platform/time_constants.h"
#include "play/game_loop.h"
#include "state/game.h"

namespace gq::testing {
namespace {

// Dividing by 1e6 as doubles gives milliseconds, the measure of the trace times, and keeps the
// fractions. Since the 17000 units of a shot make 340 ms, one unit is 0.02 ms; an advance's tones
// then last 6 ms and the pause after a miss 40 ms.
constexpr double kPassMs = static_cast<double>(kPassDuration) / 1e6;
constexpr double kUnitMs = static_cast<double>(kDelayUnit) / 1e6;
// An advance: three tones, each followed by the 100 units of moveShipToneDelay.
constexpr double kAdvanceTonesMs = 3 * 100 * kUnitMs;
// A shot up to its judging: three tones with their 4000 units, the lines' 1000, two erasures.
constexpr double kShotMs = (3 * 4000 + 1000 + 2 * 2000) * kUnitMs;
// RecordMiss's pause after the count is shown.
constexpr double kMissPauseMs = 2000 * kUnitMs;
// Covers rounding in sums of doubles and nothing more: an event late by a single delay unit still
// fails.
constexpr double kEps = 1e-6;

// Events apart from the tones.
std::vector<TraceLine> Story(const GameRun& run) {
  std::vector<TraceLine> out;
  for (const TraceLine& e : run.events()) {
    // Without the tones, neighbours in the list mean something: tests read the event after a shot
    // as fire + 1 and the one before an attack as i - 1.
    if (e.ev != "tone") out.push_back(e);
  }
  return out;
}

// A ship advances in pass limit + 1. The head steps in pass 1 and then at one, two and three times
// limit / 4 in whole numbers: 125 gives 31, 62 and 93, and 390 gives 97, 194 and 291.
struct PaceCase {
  int skill;
  int limit;
  std::array<int, 4> headPasses;
};

class HeadSweepTest : public ::testing::TestWithParam<PaceCase> {};

TEST_P(HeadSweepTest, HeadStepsAtTheQuartersAndAShipAdvancesPastTheLimit) {
  const PaceCase c = GetParam();
  SyntheticData data;
  GameRun run(data.path());
  double start = 800;
  // Skill 7 is tested without touching the options. For the others ChangeOptions returns the time
  // at which the game key can be typed, and the later times count from it.
  if (c.skill != 7) start = ChangeOptions(run, 800, "1" + std::to_string(c.skill));
  run.KeyAt(start, "a");
  // Two sweeps need 2 * (limit + 1) passes and the tones of two advances; the extra half sweep
  // leaves room for those tones. At limit 180 that is 452.5 passes for 362 passes and 12 ms.
  run.SetTimeLimit(start + 2.5 * (c.limit + 1) * kPassMs);
  run.Run();

  const double t0 = run.First("game")->t;
  const std::vector<TraceLine> heads = run.Events("head");
  const std::vector<TraceLine> advances = run.Events("advance");
  // Stops the test here if events are lacking, because the checks below index heads up to 7 and
  // advances up to 1.
  ASSERT_GE(heads.size(), 8u) << Describe(run.events());
  ASSERT_GE(advances.size(), 2u);
  // Pass k of the game runs at t0 + k passes.
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(heads[i].Int("frame"), i + 1);
    EXPECT_NEAR(heads[i].t, t0 + c.headPasses[i] * kPassMs, kEps) << "head step " << i + 1;
  }
  // The advance is traced after its tones, so they add to the pass time: with limit 180 it is due
  // 6 ms after pass 181.
  EXPECT_NEAR(advances[0].t, t0 + (c.limit + 1) * kPassMs + kAdvanceTonesMs, kEps);
  // The counter starts again from 0; the frames go on from where they stood.
  for (int i = 0; i < 4; ++i) {
    // Four steps make a full cycle, so the frame is 1 again here although nothing resets it.
    EXPECT_EQ(heads[4 + i].Int("frame"), i + 1);
    EXPECT_NEAR(heads[4 + i].t, advances[0].t + c.headPasses[i] * kPassMs, kEps);
  }
  EXPECT_NEAR(advances[1].t, advances[0].t + (c.limit + 1) * kPassMs + kAdvanceTonesMs, kEps);
}

INSTANTIATE_TEST_SUITE_P(Skills, HeadSweepTest,
                         ::testing::Values(PaceCase{7, 180, {1, 45, 90, 135}},
                                           PaceCase{9, 125, {1, 31, 62, 93}},
                                           PaceCase{3, 390, {1, 97, 194, 291}},
                                           PaceCase{1, 600, {1, 150, 300, 450}}),
                         [](const ::testing::TestParamInfo<PaceCase>& info) {
                           return "Skill" + std::to_string(info.param.skill);
                         });

// Frames 1 to 4 face lanes 1, 2, 3 and 2. Lane 2 is faced twice in a cycle, so the frame cannot
// serve as the lane number.
struct AimCase {
  const char* key;
  int frame;
  int lane;
};

class FireTest : public ::testing::TestWithParam<AimCase> {};

TEST_P(FireTest, FireKeyShootsAtTheLaneTheHeadFaces) {
  const AimCase c = GetParam();
  SyntheticData data;
  GameRun run(data.path());
  run.KeyAt(800, "a");
  // The frames come round again, so without this flag a later sweep could type the key once more
  // and spoil the count of one shot.
  bool typed = false;
  run.On("head", [&](GameRun& r, const TraceLine& e) {
    if (!typed && e.Int("frame") == c.frame) {
      r.Key(c.key);
      typed = true;
    }
  });
  run.SetTimeLimit(3000);
  run.Run();
  const std::vector<TraceLine> fires = run.Events("fire");
  ASSERT_EQ(fires.size(), 1u) << Describe(run.events());
  EXPECT_EQ(fires[0].Int("lane"), c.lane);
}

INSTANTIATE_TEST_SUITE_P(Frames, FireTest,
                         ::testing::Values(AimCase{"I", 1, 1}, AimCase{"i", 2, 2},
                                           AimCase{"W", 3, 3}, AimCase{"w", 4, 2},
                                           AimCase{"space", 4, 2}, AimCase{"i", 3, 3}),
                         [](const ::testing::TestParamInfo<AimCase>& info) {
                           return std::string(info.param.key) + "_Frame" +
                                  std::to_string(info.param.frame);
                         });

TEST(PlayTest, KeysOutsideTheCommandSetAndTheButtonDoNothingInKeyboardMode) {
  SyntheticData data;
  GameRun run(data.path());
  run.KeyAt(800, "a");
  // The nine keys come 8 ms apart, the last at 876 ms, ahead of the button at 900 ms. A shot begun
  // by either would be judged by about 1240 ms, well inside the limit.
  run.KeysAt(812, {"x", "left", "f1", "enter", "esc", "ctrl-p", "ctrl-t", "0", "1"}, 8);
  run.ButtonAt(900, true);
  run.SetTimeLimit(1600);  // a shot would be judged 340 ms after it began
  run.Run();
  // Reaching the limit shows that the game was still running.
  EXPECT_TRUE(run.hitTimeLimit());
  EXPECT_EQ(run.First("fire"), nullptr);
  EXPECT_EQ(run.First("end"), nullptr);
  EXPECT_EQ(run.First("quit"), nullptr);
}

TEST(PlayTest, HitReplacesOnlyTheFacedShipAndThrowsAwayKeysTypedMeanwhile) {
  SyntheticData data;
  GameRun run(data.path(), 1234);
  PlayWatch watch;
  // The watch follows the whole trace, so the head handler can ask which lane is faced and whether
  // that ship carries the wanted answer.
  run.OnEvery([&](GameRun&, const TraceLine& e) { watch.Observe(e); });
  run.KeyAt(800, "a");
  Screen before;
  double firedAt = -1;
  int lane = 0;
  run.On("head", [&](GameRun& r, const TraceLine&) {
    // Waits for a step that faces the wanted ship and fires there once; firedAt is -1 until then
    // and afterwards blocks the later steps.
    if (firedAt >= 0 || !watch.FacedIsWanted()) return;
    // Taken before the key is typed, so it holds the picture that the other two lanes must still
    // show after the hit.
    before = r.screen();
    lane = watch.FacedLane();
    r.Key("i");
    firedAt = r.NowMs();
    // Typed while the shot runs.
    r.KeyAt(firedAt + 100, "w");
    // These are fire keys too, and all of them arrive before the shot is judged about 340 ms after
    // firedAt. Any that survived would show as a second fire.
    r.KeyAt(firedAt + 200, "space");
    r.KeyAt(firedAt + 300, "I");
  });
  std::optional<Screen> after;
  run.On("wanted", [&](GameRun& r, const TraceLine&) {
    // The set-up of the round traces a wanted answer as well; the firedAt test keeps that one out.
    if (firedAt >= 0 && !after) after = r.screen();
  });
  run.SetTimeLimit(6000);
  run.Run();

  ASSERT_GE(firedAt, 0) << Describe(run.events());
  const std::vector<TraceLine> fires = run.Events("fire");
  ASSERT_EQ(fires.size(), 1u) << "the keys typed during the shot must not fire\n"
                              << Describe(run.events());
  EXPECT_TRUE(fires[0].Bool("hit"));
  EXPECT_EQ(fires[0].Int("lane"), lane);
  EXPECT_GT(fires[0].t, firedAt + 300);

  std::vector<TraceLine> newProblems, newWanted;
  for (const TraceLine& e : run.events()) {
    // Leaves out the problems and the wanted answer of the round's set-up. One of each must
    // remain, as a hit deals a single ship again.
    if (e.t < fires[0].t) continue;
    if (e.ev == "problem") newProblems.push_back(e);
    if (e.ev == "wanted") newWanted.push_back(e);
  }
  ASSERT_EQ(newProblems.size(), 1u);
  EXPECT_EQ(newProblems[0].Int("lane"), lane);
  ASSERT_EQ(newWanted.size(), 1u);
  // Equal times are allowed: the new ship has to be there first, but no delay between the two is
  // required.
  EXPECT_GE(newWanted[0].t, newProblems[0].t);

  ASSERT_TRUE(after.has_value());
  EXPECT_EQ(CheckFreshShip(*after, newProblems[0]), "");
  for (int other = 1; other <= 3; ++other) {
    if (other == lane) continue;
    // Comparing pixels also catches remains of the shot's lines or erasures in a lane that was not
    // fired at.
    const ShipLayout l = ShipLayoutOf(other, 1, 0);
    EXPECT_TRUE(SameRect(before, *after, l.x0, l.y0, l.x0 + 55, l.y0 + 26)) << "lane " << other;
  }
  // Counts stand to the right in a field of three characters, so one hit reads as two blanks and a
  // 1.
  EXPECT_EQ(GlyphsAt(*after, 40, 184, 3), "  1");
  EXPECT_EQ(TextAt(*after, 24, 22, 3), "  O") << "the misses field keeps its text";
}

TEST(PlayTest, MissAdvancesTheMissedShipAtOnceAndKeepsTheWantedAnswer) {
  SyntheticData data;
  GameRun run(data.path(), 1234);
  PlayWatch watch;
  run.OnEvery([&](GameRun&, const TraceLine& e) { watch.Observe(e); });
  run.KeyAt(800, "a");
  double firedAt = -1;
  int lane = 0, stepBefore = 0;
  run.On("head", [&](GameRun& r, const TraceLine&) {
    // The opposite choice to the hit test: the first step that faces a ship without the wanted
    // answer. Its step number is kept to check the advance against.
    if (firedAt >= 0 || watch.FacedIsWanted()) return;
    lane = watch.FacedLane();
    stepBefore = watch.lanes[lane].step;
    r.Key("i");
    firedAt = r.NowMs();
    // Typed while the shot runs: read after the advance, so it fires again.
    r.KeyAt(firedAt + 100, "w");
  });
  std::optional<Screen> afterAdvance;
  run.On("advance", [&](GameRun& r, const TraceLine&) {
    if (firedAt >= 0 && !afterAdvance) afterAdvance = r.screen();
  });
  run.SetTimeLimit(6000);
  run.Run();

  ASSERT_GE(firedAt, 0) << Describe(run.events());
  const std::vector<TraceLine> story = Story(run);
  auto fire =
      std::find_if(story.begin(), story.end(), [](const TraceLine& e) { return e.ev == "fire"; });
  ASSERT_NE(fire, story.end());
  EXPECT_FALSE(fire->Bool("hit"));
  EXPECT_EQ(fire->Int("lane"), lane);
  // The very next thing is the missed ship's advance, in the next pass.
  const TraceLine& advance = *(fire + 1);
  ASSERT_EQ(advance.ev, "advance") << Describe(run.events());
  EXPECT_EQ(advance.Int("lane"), lane);
  EXPECT_EQ(advance.Int("step"), stepBefore + 1);
  // The 40 ms pause, one pass and 6 ms of tones. A ship that waited for the pace limit instead
  // would come many passes later.
  EXPECT_NEAR(advance.t, fire->t + kMissPauseMs + kPassMs + kAdvanceTonesMs, kEps);
  // The key typed during the shot fires in the pass after the advance, after its head step.
  ASSERT_EQ((fire + 2)->ev, "head");
  // The advance puts the counter back to 0, so the next pass is the first of a sweep, and that
  // pass has a head step.
  EXPECT_NEAR((fire + 2)->t, advance.t + kPassMs, kEps);
  const TraceLine& second = *(fire + 3);
  ASSERT_EQ(second.ev, "fire") << Describe(run.events());
  EXPECT_NEAR(second.t, advance.t + kPassMs + kShotMs, kEps);
  // A miss picks no new answer, so both shots are judged against the same number.
  EXPECT_EQ(second.Int("wanted"), fire->Int("wanted"));
  // The round's set-up traces one wanted answer. The second shot may face the right ship by
  // chance, and a hit then adds another.
  EXPECT_EQ(run.Events("wanted").size(), second.Bool("hit") ? 2u : 1u);

  ASSERT_TRUE(afterAdvance.has_value());
  EXPECT_EQ(GlyphsAt(*afterAdvance, 168, 184, 3), "  1");
}

TEST(PlayTest, ThirdCrashEndsTheGameAfterBuildingsOneTwoThree) {
  SyntheticData data;
  GameRun run(data.path(), 77);
  run.KeyAt(800, "a");
  Planner planner(run, {std::string(60, 'm')});
  // Typed while a ship attacks: the next round's set-up throws them away.
  run.On("attack", [](GameRun& r, const TraceLine&) {
    // If this key outlived the set-up, the game would end with the reason "key", and the expected
    // "end rounds" would not be reached.
    r.KeyAt(r.NowMs() + 50, "T");
    r.KeyAt(r.NowMs() + 60, "i");
  });
  run.SetTimeLimit(130000);
  run.Run();

  const std::vector<TraceLine> story = Story(run);
  std::vector<std::string> flow;
  for (std::size_t i = 0; i < story.size(); ++i) {
    const TraceLine& e = story[i];
    if (e.ev == "attack") {
      // The attacker is the ship that has just reached step 6.
      ASSERT_GT(i, 0u);
      EXPECT_EQ(story[i - 1].ev, "advance");
      EXPECT_EQ(story[i - 1].Int("step"), 6);
      EXPECT_EQ(story[i - 1].Int("lane"), e.Int("lane"));
      flow.push_back("attack " + e.Str("building"));
    } else if (e.ev == "round") {
      flow.push_back("round " + e.Str("n"));
    } else if (e.ev == "end" || e.ev == "screen") {
      // An end is told by its reason and a screen by its name, so one list can show the order of
      // both.
      flow.push_back(e.ev + " " + e.Str(e.ev == "end" ? "reason" : "name"));
    }
  }
  const std::vector<std::string> expected = {"screen title", "screen play", "round 1", "attack 1",
                                             "round 2",      "attack 2",    "round 3", "attack 3",
                                             "end rounds",   "screen score"};
  // Each crash hits the building with the number of its round, and no fourth round begins after
  // the third.
  EXPECT_EQ(flow, expected) << Describe(run.events(), 400);
  // The counts run on over the rounds.
  const TraceLine* score = run.First("score");
  ASSERT_NE(score, nullptr);
  // The watch counts misses from the trace on its own, so a count set back at the start of a round
  // would differ here.
  EXPECT_EQ(score->Int("misses"), planner.watch().misses);
  EXPECT_GT(score->Int("misses"), 5);
}

TEST(PlayTest, ShotAddsFifteenPassesAndSkipsTheCheckpointItCarriesThePassCountOver) {
  SyntheticData data;
  // The second argument fixes the start-up ticks and with them the seed, so every run deals the
  // same ships. This test relies on that deal.
  GameRun run(data.path(), 1234);
  run.KeyAt(800, "a");
  // Fired at pass 35 (counter 35): the shot takes the counter to 50, past the checkpoint 45.
  run.KeyAt(800 + 35 * kPassMs - 4, "i");
  // The key comes 4 ms ahead of pass 35 and is therefore waiting when that pass reads the
  // keyboard.
  run.SetTimeLimit(6000);
  run.Run();
  const TraceLine* wanted = run.First("wanted");
  // At pass 35 the head is still at frame 1, facing lane 1, so the shot hits only if this deal
  // puts the wanted ship there. Stopping here tells a changed deal from a wrong pass count.
  ASSERT_EQ(wanted->Int("lane"), 1) << "the head faces the wanted ship when it fires";
  const std::vector<TraceLine> story = Story(run);
  std::vector<std::string> flow;
  for (const TraceLine& e : story) {
    if (e.ev == "head") flow.push_back("head " + e.Str("frame"));
    if (e.ev == "fire") flow.push_back(e.Bool("hit") ? "hit" : "miss");
  }
  // Later sweeps add more entries, which do not matter. The step at checkpoint 90 shows frame 2,
  // not 3: a skipped checkpoint holds the sweep back and drops no frame.
  flow.resize(3);
  EXPECT_EQ(flow, (std::vector<std::string>{"head 1", "hit", "head 2"})) << Describe(story);
  // After the hit's new wanted answer the passes run on from 51 to the checkpoint 90.
  const std::vector<TraceLine> heads = run.Events("head");
  const std::vector<TraceLine> wanteds = run.Events("wanted");
  ASSERT_GE(heads.size(), 2u);
  ASSERT_GE(wanteds.size(), 2u);
  // wanteds[0] belongs to the set-up and wanteds[1] to the hit. The counter then stands at 35 + 15
  // = 50, which leaves 40 passes to 90.
  EXPECT_NEAR(heads[1].t, wanteds[1].t + (90 - 50) * kPassMs, kEps);
}

struct EndKeyCase {
  const char* key;
  bool joystick;
};

class EndKeyTest : public ::testing::TestWithParam<EndKeyCase> {};

TEST_P(EndKeyTest, TEndsTheGameInTheFirstPass) {
  const EndKeyCase c = GetParam();
  SyntheticData data;
  GameRun run(data.path());
  // Option 4 answered with y switches to the joystick mode, where T must work just as it does with
  // the keyboard.
  const double start = c.joystick ? ChangeOptions(run, 800, "4y") : 800;
  run.KeyAt(start, "a");
  run.KeyAt(start + 4, c.key);
  run.Run();
  const TraceLine* end = run.First("end");
  ASSERT_NE(end, nullptr) << Describe(run.events());
  EXPECT_EQ(end->Str("reason"), "key");
  EXPECT_NEAR(end->t, start + kPassMs, kEps);
  // Searching from the end of the game passes over the title and play screens.
  const TraceLine* score = run.First("screen", end->t);
  ASSERT_NE(score, nullptr);
  EXPECT_EQ(score->Str("name"), "score");
}

INSTANTIATE_TEST_SUITE_P(Modes, EndKeyTest,
                         ::testing::Values(EndKeyCase{"T", false}, EndKeyCase{"t", false},
                                           EndKeyCase{"T", true}, EndKeyCase{"t", true}),
                         [](const ::testing::TestParamInfo<EndKeyCase>& info) {
                           return std::string(info.param.key) +
                                  (info.param.joystick ? "Joystick" : "Keyboard");
                         });

class QuitTest : public ::testing::TestWithParam<bool> {};

TEST_P(QuitTest, CtrlCQuitsTheProgramWithStatusZero) {
  const bool joystick = GetParam();
  SyntheticData data;
  GameRun run(data.path());
  const double start = joystick ? ChangeOptions(run, 800, "4y") : 800;
  run.KeyAt(start, "a");
  run.KeyAt(start + 1004, "ctrl-c");
  EXPECT_EQ(run.Run(), 0);
  const TraceLine* quit = run.First("quit");
  ASSERT_NE(quit, nullptr) << Describe(run.events());
  // The key may arrive while a pass waits or while an advance sounds its tones, so the bound
  // allows two passes and one set of tones instead of an exact time.
  EXPECT_GT(quit->t, start + 1004);
  EXPECT_LT(quit->t, start + 1004 + 2 * kPassMs + kAdvanceTonesMs);
  EXPECT_EQ(run.First("end"), nullptr);
  EXPECT_EQ(run.First("score"), nullptr) << "a quit game never reaches the records";
  const TraceLine* exit = run.First("exit");
  ASSERT_NE(exit, nullptr);
  EXPECT_EQ(exit->Int("status"), 0);
  EXPECT_FALSE(run.hitTimeLimit());
}

INSTANTIATE_TEST_SUITE_P(Modes, QuitTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? "Joystick" : "Keyboard";
                         });

TEST(PlayTest, JoystickModeFiresWithTheButtonAndIgnoresTheFireKeys) {
  SyntheticData data;
  GameRun run(data.path());
  const double start = ChangeOptions(run, 800, "4y");
  run.KeyAt(start, "a");
  int heads = 0;
  double pressedAt = -1;
  run.On("head", [&](GameRun& r, const TraceLine&) {
    ++heads;
    // One fire key per pass, all used up long before the third head step, so a shot started by a
    // key would add to the count below.
    if (heads == 1) r.KeysAt(r.NowMs(), {"I", "i", "W", "w", "space"}, kPassMs);
    if (heads == 3) {
      // Pressed while the head step is traced, the button is sampled later in the same pass. The
      // fire is therefore due exactly one shot time on, with no pass between.
      r.Button(true);
      pressedAt = r.NowMs();
    }
  });
  // Releasing it once the shot is judged keeps the button from firing again.
  run.On("fire", [](GameRun& r, const TraceLine&) { r.Button(false); });
  run.SetTimeLimit(start + 2000);
  run.Run();

  const std::vector<TraceLine> fires = run.Events("fire");
  ASSERT_EQ(fires.size(), 1u) << Describe(run.events());
  EXPECT_EQ(fires[0].Int("lane"), 3) << "fired at head frame 3";
  EXPECT_NEAR(fires[0].t, pressedAt + kShotMs, kEps);
}

TEST(PlayTest, HeldButtonFiresAgainAtTheFirstPassAfterEachShot) {
  SyntheticData data;
  GameRun run(data.path(), 8);
  const double start = ChangeOptions(run, 800, "4y");
  run.KeyAt(start, "a");
  // Holds the button from the first step on. A head step after the release at the fourth shot
  // presses it again, so more than four shots may follow.
  run.On("head", [](GameRun& r, const TraceLine&) { r.Button(true); });
  run.On("fire", [](GameRun& r, const TraceLine&) {
    if (r.Events("fire").size() >= 4) r.Button(false);
  });
  run.SetTimeLimit(start + 15000);
  run.Run();
  const std::vector<TraceLine> story = Story(run);
  int shots = 0;
  for (std::size_t i = 0; i < story.size(); ++i) {
    // Every fire is counted, but only the gaps after the first three are checked, since the button
    // is released from the fourth on.
    if (story[i].ev != "fire" || ++shots > 3) continue;
    // The next shot begins in the first pass that samples the button: after a miss the pass
    // after the missed ship's advance, after a hit the pass after the new wanted answer.
    const std::string after = story[i].Bool("hit") ? "wanted" : "advance";
    std::size_t j = i + 1;
    while (j < story.size() && story[j].ev != after) ++j;
    ASSERT_LT(j, story.size());
    std::size_t k = j + 1;
    while (k < story.size() && story[k].ev != "fire") ++k;
    ASSERT_LT(k, story.size()) << Describe(story);
    // After a miss, fire to fire thus takes 40 ms, one pass and 6 ms up to the advance, then one
    // more pass and the 340 ms of the shot.
    EXPECT_NEAR(story[k].t, story[j].t + kPassMs + kShotMs, kEps) << Describe(story);
  }
  EXPECT_GE(shots, 4);
}

// The run-time test of a pass, with the clock read 8 ms after the given time.
struct ClockCase {
  const char* name;
  int counter;
  double clockSeconds;  // time of day when the pass starts
  // Minute and second at which the time is over: with 2 and 30, a pass at 149 s goes on and one at
  // 150 s ends the game.
  int endMinute, startSecond;
  bool ends;
};

class RunTimeTest : public ::testing::TestWithParam<ClockCase> {};

TEST_P(RunTimeTest, PassEndsTheGameOnlyWhenTheTimeIsOverAndTheCounterIsAboveTen) {
  const ClockCase c = GetParam();
  Pc pc;
  Game g(pc);
  SetClock(pc, "00:00:00");
  pc.clock.now = Ms(c.clockSeconds * 1000);
  g.play.pacingCounter = static_cast<int16_t>(c.counter);
  g.play.endMinute = static_cast<int16_t>(c.endMinute);
  g.play.startSecond = static_cast<int16_t>(c.startSecond);
  // Runs a single pass directly, without a whole program run, so the set counter and clock decide
  // the result.
  const Next next = GameTick(g);
  EXPECT_EQ(next == Next::ShowScoreScreen, c.ends) << ReadClock(pc);
  // The pass that ends the game leaves before it counts itself; one that goes on adds 1.
  EXPECT_EQ(g.play.pacingCounter, c.ends ? c.counter : c.counter + 1);
}

// The clock reads rounded from the half second: 119.5 s is already 2:00, 119.49 s still 1:59, and
// 0.008 is taken off because the reading comes that much later. A later minute also ends the game,
// as 3:00 does against 2:00. An end minute ten ahead plays on (15 against 5:00), but eleven ahead
// counts as over (15 against 4:00).
INSTANTIATE_TEST_SUITE_P(
    Clock, RunTimeTest,
    ::testing::Values(ClockCase{"OneFiftyNine", 11, 119.49 - 0.008, 2, 0, false},
                      ClockCase{"ReadsTwoHalfASecondEarly", 11, 119.5 - 0.008, 2, 0, true},
                      ClockCase{"CounterTen", 10, 120, 2, 0, false},
                      ClockCase{"CounterEleven", 11, 120, 2, 0, true},
                      ClockCase{"LongAfter", 100, 170, 2, 0, true},
                      ClockCase{"MinutePassed", 11, 180, 2, 0, true},
                      ClockCase{"SecondsNotYetReached", 11, 149, 2, 30, false},
                      ClockCase{"SecondsReached", 11, 150, 2, 30, true},
                      ClockCase{"TenMinutesLeft", 11, 300, 15, 0, false},
                      ClockCase{"ElevenMinutesLeft", 11, 240, 15, 0, true},
                      ClockCase{"Start", 11, 0, 2, 0, false}),
    [](const ::testing::TestParamInfo<ClockCase>& info) { return info.param.name; });

}  // namespace
}  // namespace gq::testing
