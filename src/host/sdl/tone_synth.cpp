#include "host/sdl/tone_synth.h"

#include <algorithm>
#include <cmath>

namespace gq {
namespace {

// Tones further apart than this in emulated time do not share an anchor: after a pause the
// next tone is placed afresh, which also keeps the sample clock from drifting off the real one.
constexpr Nanos kChainGap = 50 * kNanosPerMilli;
constexpr Nanos kRamp = 300'000;  // 0.3 ms

// Integral of the square wave (+1 for the first half cycle, -1 for the second) from 0 to x.
double SquareIntegral(double x) {
  double u = x - std::floor(x);
  return u < 0.5 ? u : 1.0 - u;
}

void PopFront(ToneSynth& s) {
  std::copy(s.queue.begin() + 1, s.queue.begin() + s.queued, s.queue.begin());
  --s.queued;
}

}  // namespace

ToneSynth MakeToneSynth(int sampleRate, int bufferSamples) {
  ToneSynth s;
  s.sampleRate = sampleRate;
  s.lead = bufferSamples + SamplesIn(s, 2 * kNanosPerMilli);
  s.rampSamples = std::max<int>(1, static_cast<int>(SamplesIn(s, kRamp)));
  return s;
}

int64_t SamplesIn(const ToneSynth& s, Nanos d) {
  return (d * s.sampleRate + kNanosPerSecond / 2) / kNanosPerSecond;
}

void NoteRenderTime(ToneSynth& s, Nanos realNow) {
  s.renderStart = s.position;
  s.renderTime = realNow;
}

void ScheduleTone(ToneSynth& s, Nanos t, int hz, Nanos length, Nanos realNow) {
  bool keepAnchor = s.anchored && t >= s.lastEndTime && t - s.lastEndTime <= kChainGap;
  int64_t start = 0;
  if (keepAnchor) {
    start = s.anchorSample + SamplesIn(s, t - s.anchorTime);
    // Too late (the callback is past it) or too far ahead (the sample clock ran slow): re-place.
    if (start < s.position || start > s.position + 2 * s.lead) keepAnchor = false;
  }
  if (!keepAnchor) {
    // The sample the device is at now, estimated from its last callback; never one already
    // rendered.
    int64_t now = s.position;
    if (s.renderTime >= 0 && realNow >= s.renderTime) {
      now = std::min(s.position, s.renderStart + SamplesIn(s, realNow - s.renderTime));
    }
    start = std::max(s.position, now + s.lead);
    // Never over a tone still to be heard (a device that runs slow): the pause that follows
    // a series puts it right again.
    if (s.queued > 0) start = std::max(start, s.queue[s.queued - 1].end);
    s.anchored = true;
    s.anchorSample = start;
    s.anchorTime = t;
  }
  const int64_t end = std::max(start + 1, s.anchorSample + SamplesIn(s, t + length - s.anchorTime));
  if (s.queued == static_cast<int>(s.queue.size())) PopFront(s);
  s.queue[s.queued++] = ScheduledTone{start, end, hz};
  s.lastEndTime = t + length;
}

void CutTones(ToneSynth& s) {
  s.queued = 0;
}

bool ToneSynthIdle(const ToneSynth& s) {
  return s.queued == 0 && s.gain == 0;
}

void RenderTones(ToneSynth& s, std::span<float> out) {
  const double step = 1.0 / s.rampSamples;
  for (std::size_t i = 0; i < out.size(); ++i) {
    const int64_t p = s.position + static_cast<int64_t>(i);
    while (s.queued > 0 && s.queue[0].end <= p) PopFront(s);
    const bool sounding = s.queued > 0 && s.queue[0].start <= p;
    if (sounding) {
      s.hz = s.queue[0].hz;
      s.gain = std::min(1.0, s.gain + step);
    } else if (s.gain > 0) {
      s.gain = std::max(0.0, s.gain - step);
    } else {
      s.phase = 0;
      out[i] = 0;
      continue;
    }
    // The square wave averaged over the sample's span: no harsh aliasing at high pitches.
    const double inc = static_cast<double>(s.hz) / s.sampleRate;
    const double v = (SquareIntegral(s.phase + inc) - SquareIntegral(s.phase)) / inc;
    s.phase += inc;
    s.phase -= std::floor(s.phase);
    out[i] = static_cast<float>(s.volume * s.gain * v);
  }
  s.position += static_cast<int64_t>(out.size());
}

}  // namespace gq
