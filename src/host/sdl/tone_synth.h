#pragma once
// The PC speaker as heard: square-wave tones laid out on the audio device's sample clock.
// The game thread schedules tones (under the device lock); the audio callback renders them.
// No SDL in here, so the sound can be checked sample by sample.
#include <array>
#include <cstdint>
#include <span>

#include "platform/clock.h"

namespace gq {

struct ScheduledTone {
  int64_t start = 0;  // first sample
  int64_t end = 0;    // one past the last sample
  int hz = 0;
};

struct ToneSynth {
  int sampleRate = 48000;
  // How far ahead of the callback a tone that follows silence is placed: more than one device
  // buffer, so that a tone queued the moment its predecessor ends (in emulated time) is still
  // ahead of the callback and joins on without a gap.
  int64_t lead = 0;
  int rampSamples = 1;  // edge ramp, so starts and stops do not click
  float volume = 0.2f;

  std::array<ScheduledTone, 8> queue{};  // in time order, not overlapping
  int queued = 0;
  int64_t position = 0;  // next sample the callback renders
  // Where the device was at a known real time (the start of the last callback), so that a
  // tone after a pause is placed by the real time elapsed, not at a buffer boundary.
  int64_t renderStart = 0;
  Nanos renderTime = -1;

  // Emulated time anchorTime sounds at sample anchorSample; tones that follow each other
  // closely keep the anchor, so their spacing is exactly the emulated one.
  bool anchored = false;
  int64_t anchorSample = 0;
  Nanos anchorTime = 0;
  Nanos lastEndTime = 0;

  // Callback state.
  double phase = 0;  // in cycles, 0..1
  double gain = 0;   // envelope 0..1
  int hz = 0;        // frequency of the tone sounding (or fading out)
};

ToneSynth MakeToneSynth(int sampleRate, int bufferSamples);

// Number of samples in d, rounded to nearest.
int64_t SamplesIn(const ToneSynth& s, Nanos d);

// A tone of hz for length, starting at emulated time t, asked for at real time realNow.
void ScheduleTone(ToneSynth& s, Nanos t, int hz, Nanos length, Nanos realNow);
// The callback is about to render from position at real time realNow.
void NoteRenderTime(ToneSynth& s, Nanos realNow);
// Stops the tone sounding and forgets the ones waiting.
void CutTones(ToneSynth& s);
// Nothing waits to be played and the last tone has faded out: the device may stop.
bool ToneSynthIdle(const ToneSynth& s);
// Renders the next out.size() samples (mono, -1..1) and advances position.
void RenderTones(ToneSynth& s, std::span<float> out);

}  // namespace gq
