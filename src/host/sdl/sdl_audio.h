#pragma once
// The speaker on the sound card: an SDL audio callback renders the scheduled tones.
//
// The device is opened off the game's thread, so that it never holds up the first picture, and
// it rests (is closed, and its thread with it) while the game waits for input and no tone has
// sounded for a while: an open device is fed silence all the time, which would keep a core
// awake at an idle title. Input wakes it again before the game can answer with a tone.
#include <atomic>
#include <functional>
#include <string>

#include "host/sdl/sdl_include.h"
#include "host/sdl/tone_synth.h"

namespace gq {

struct SdlAudio {
  // Written by the worker while it runs; read by the game's thread once it has finished.
  SDL_AudioDeviceID device = 0;  // 0 while closed
  ToneSynth synth;
  bool failed = false;  // no device: the game plays silent
  bool subsystemUp = false;

  bool resting = false;  // closed for want of tones; opened again on input or a tone
  Nanos quietSince = 0;  // real time from which nothing is left to play
  // Opening or closing the device. An SDL thread, so that SDL's own per-thread state is freed
  // when it ends.
  SDL_Thread* worker = nullptr;
  std::function<void()> work;
  std::atomic<bool> working{false};
};

// Starts opening the default output device; says once on standard error when there is none.
// a must stay where it is while the device is open (the callback holds its address).
void StartAudio(SdlAudio& a);
// Waits for an open or close in progress; true when a device is open.
bool AudioReady(SdlAudio& a);
void StartAudioTone(SdlAudio& a, Nanos t, int hz, Nanos length);
void SilenceAudio(SdlAudio& a);
// The game waits for input at real time now: closes a device that has had nothing to play for
// a while.
void RestAudioIfQuiet(SdlAudio& a, Nanos now);
// Input arrived: a resting device starts opening again.
void WakeAudio(SdlAudio& a);
void CloseAudio(SdlAudio& a);

}  // namespace gq
