#include "host/sdl/tone_synth.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace gq {
namespace {

constexpr int kRate = 48000;
constexpr int kBuffer = 512;
constexpr Nanos kMs = kNanosPerMilli;

class ToneSynthTest : public ::testing::Test {
 protected:
  // The callback renders n samples; the real clock moves on by their length.
  std::vector<float> Render(int n) {
    std::vector<float> out(static_cast<std::size_t>(n));
    NoteRenderTime(s, real);
    RenderTones(s, out);
    real += n * kNanosPerSecond / kRate;
    rendered.insert(rendered.end(), out.begin(), out.end());
    return out;
  }
  // Longest run of silent samples in rendered[from, to).
  int LongestSilence(int64_t from, int64_t to) const {
    int longest = 0, run = 0;
    for (int64_t i = from; i < to; ++i) {
      run = std::abs(rendered[static_cast<std::size_t>(i)]) < 1e-6f ? run + 1 : 0;
      longest = std::max(longest, run);
    }
    return longest;
  }

  void Schedule(Nanos t, int hz, Nanos length) { ScheduleTone(s, t, hz, length, real); }

  ToneSynth s = MakeToneSynth(kRate, kBuffer);
  Nanos real = 0;
  std::vector<float> rendered;  // everything since position 0
};

TEST_F(ToneSynthTest, ToneAfterSilenceStartsALeadAheadAndLastsItsLength) {
  Render(1000);
  Schedule(2 * kNanosPerSecond, 440, 10 * kMs);
  ASSERT_EQ(s.queued, 1);
  EXPECT_EQ(s.queue[0].start, 1000 + s.lead);
  EXPECT_EQ(s.queue[0].end - s.queue[0].start, 480);
  EXPECT_GT(s.lead, kBuffer);  // ahead of the callback by more than one buffer
  Render(4000);
  int first = -1, last = -1;
  for (int i = 0; i < static_cast<int>(rendered.size()); ++i) {
    if (rendered[static_cast<std::size_t>(i)] != 0) {
      if (first < 0) first = i;
      last = i;
    }
  }
  EXPECT_EQ(first, s.queue[0].start);
  // The fade after the end is the ramp, no more.
  EXPECT_GE(last, 1000 + s.lead + 480 - 1);
  EXPECT_LE(last, 1000 + s.lead + 480 + s.rampSamples);
}

TEST_F(ToneSynthTest, TonesQueuedInTimeFollowWithoutAGapAndKeepEmulatedGaps) {
  const Nanos t0 = 5 * kNanosPerSecond;
  const Nanos unit = 1'716'394;  // one 1/32 tick
  Schedule(t0, 1000, unit);
  const int64_t firstStart = s.queue[0].start;
  const int64_t firstEnd = s.queue[0].end;
  Render(kBuffer);  // the callback runs on while the game waits for the tone
  Schedule(t0 + unit, 2000, unit);
  ASSERT_EQ(s.queued, 2);
  EXPECT_EQ(s.queue[1].start, firstEnd);
  const int64_t secondEnd = s.queue[1].end;
  // A tone 3 ms after the one before keeps those 3 ms.
  Schedule(t0 + 2 * unit + 3 * kMs, 3000, unit);
  const int64_t thirdStart = s.queue[2].start;
  EXPECT_EQ(thirdStart - secondEnd, 144);
  Render(8000);
  // Samples exactly on a square wave's edge average to 0; a gap would be a long silent run.
  EXPECT_LE(LongestSilence(firstStart + s.rampSamples, secondEnd), 1);
  const int silence = LongestSilence(secondEnd, thirdStart);
  EXPECT_GE(silence, 144 - s.rampSamples);
  EXPECT_LE(silence, 144);
}

TEST_F(ToneSynthTest, ToneAfterAPauseIsPlacedByRealTimeNotAtABufferBoundary) {
  Render(kBuffer * 10);
  // Asked for 5 ms into the device's current buffer.
  const int64_t bufferStart = s.position;
  NoteRenderTime(s, real);
  std::vector<float> out(kBuffer);
  RenderTones(s, out);
  ScheduleTone(s, 3 * kNanosPerSecond, 440, 10 * kMs, real + 5 * kMs);
  EXPECT_EQ(s.queue[0].start, bufferStart + 240 + s.lead);
  // A callback that is late does not make a tone start in what was already rendered.
  CutTones(s);
  ScheduleTone(s, 4 * kNanosPerSecond, 440, 10 * kMs, real + kNanosPerSecond);
  EXPECT_EQ(s.queue[0].start, s.position + s.lead);
}

TEST_F(ToneSynthTest, ToneQueuedTooLateIsPlacedAheadNotInThePast) {
  const Nanos t0 = kNanosPerSecond;
  Schedule(t0, 500, 2 * kMs);
  Render(static_cast<int>(s.lead) + 5000);  // the callback is long past the tone's end
  Schedule(t0 + 2 * kMs, 600, 2 * kMs);
  ASSERT_EQ(s.queued, 1);
  EXPECT_EQ(s.queue[0].start, s.position + s.lead);
}

TEST_F(ToneSynthTest, DeviceRunningSlowNeitherDropsNorOverlapsTonesAndAPauseResyncs) {
  // A series of 10 ms tones while the device takes only 90% of the samples meanwhile.
  Nanos t = kNanosPerSecond;
  int64_t previousEnd = -1;
  for (int i = 0; i < 30; ++i) {
    Schedule(t, 700, 10 * kMs);
    const ScheduledTone& added = s.queue[s.queued - 1];
    if (previousEnd >= 0) {
      ASSERT_EQ(added.start, previousEnd) << i;
    }
    EXPECT_EQ(added.end - added.start, 480) << i;
    previousEnd = added.end;
    Render(432);
    t += 10 * kMs;
  }
  Render(20000);
  Schedule(t + kNanosPerSecond, 700, 10 * kMs);
  EXPECT_EQ(s.queue[s.queued - 1].start, s.position + s.lead);
}

TEST_F(ToneSynthTest, SquareWaveHasItsFrequencyAndAModerateVolume) {
  Schedule(0, 1000, 100 * kMs);
  const int64_t start = s.queue[0].start;
  Render(static_cast<int>(start) + 4800 + 100);
  int crossings = 0;
  float peak = 0;
  for (int64_t i = start + 48; i < start + 4800 - 48; ++i) {
    const float a = rendered[static_cast<std::size_t>(i)];
    const float b = rendered[static_cast<std::size_t>(i + 1)];
    if ((a < 0) != (b < 0)) ++crossings;
    peak = std::max(peak, std::abs(a));
  }
  // 98 ms of 1000 Hz: two edges a cycle.
  EXPECT_NEAR(crossings, 196, 3);
  EXPECT_FLOAT_EQ(peak, s.volume);
  EXPECT_LE(s.volume, 0.3f);
}

TEST_F(ToneSynthTest, EdgesRampSoTheyDoNotClick) {
  Schedule(0, 100, 20 * kMs);  // a long half-cycle: the ramp is what limits the edges
  const int64_t start = s.queue[0].start;
  const int64_t end = s.queue[0].end;
  Render(static_cast<int>(end) + 200);
  EXPECT_GE(s.rampSamples, 10);  // about 0.3 ms
  for (int k = 0; k < s.rampSamples; ++k) {
    const float limit = s.volume * static_cast<float>(k + 1) / static_cast<float>(s.rampSamples);
    EXPECT_LE(std::abs(rendered[static_cast<std::size_t>(start + k)]), limit + 1e-6f) << k;
    EXPECT_LE(std::abs(rendered[static_cast<std::size_t>(end + k)]),
              s.volume * static_cast<float>(s.rampSamples - k) / s.rampSamples + 1e-6f)
        << k;
  }
  EXPECT_EQ(rendered[static_cast<std::size_t>(end + s.rampSamples)], 0.0f);
}

TEST_F(ToneSynthTest, CutStopsTheToneAtOnceAndForgetsTheWaitingOnes) {
  Schedule(0, 440, 500 * kMs);
  Schedule(500 * kMs, 880, 500 * kMs);
  Render(static_cast<int>(s.lead) + 2000);
  CutTones(s);
  EXPECT_EQ(s.queued, 0);
  const std::vector<float> after = Render(5000);
  for (std::size_t i = static_cast<std::size_t>(s.rampSamples); i < after.size(); ++i) {
    ASSERT_EQ(after[i], 0.0f) << i;
  }
}

}  // namespace
}  // namespace gq

namespace gq {
namespace {

// The device may rest only once the last tone has been heard to its end (its fade included); a
// tone after a rest, when the device has rendered nothing for seconds, starts one lead after
// the device starts again, as a tone after silence always does.
TEST_F(ToneSynthTest, IdleOnlyAfterTheLastToneFadedAndATonePastARestStartsOnTime) {
  EXPECT_TRUE(ToneSynthIdle(s));
  Schedule(0, 440, 20 * kMs);
  EXPECT_FALSE(ToneSynthIdle(s));
  int buffers = 0;
  while (!ToneSynthIdle(s) && buffers < 100) {
    Render(kBuffer);
    ++buffers;
  }
  ASSERT_LT(buffers, 100);
  int64_t last = -1, heard = 0;
  for (std::size_t i = 0; i < rendered.size(); ++i) {
    if (std::abs(rendered[i]) > 1e-6f) {
      last = static_cast<int64_t>(i);
      ++heard;
    }
  }
  EXPECT_GE(heard, SamplesIn(s, 20 * kMs) - 2) << "the whole tone was rendered";
  EXPECT_LT(last, s.position) << "its fade ended before the device may stop";

  // Three seconds without a callback (the device closed), then a tone and the device again.
  real += 3 * kNanosPerSecond;
  const int64_t restart = s.position;
  Schedule(5000 * kMs, 660, 20 * kMs);
  for (int i = 0; i < 6; ++i) Render(kBuffer);
  int64_t first = -1;
  for (int64_t i = restart; i < static_cast<int64_t>(rendered.size()); ++i) {
    if (std::abs(rendered[static_cast<std::size_t>(i)]) > 1e-6f) {
      first = i;
      break;
    }
  }
  EXPECT_EQ(first - restart, s.lead);
}

}  // namespace
}  // namespace gq
