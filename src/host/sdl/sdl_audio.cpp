#include "host/sdl/sdl_audio.h"

#include <algorithm>
#include <iostream>
#include <span>

#include "host/sdl/pacing.h"

namespace gq {
namespace {

constexpr int kSampleRate = 48000;
constexpr int kBufferSamples = 512;  // about 11 ms
// Quiet this long while the game waits for input, the device rests. Far longer than the gaps
// within a series of tones, so a tune is never cut into.
constexpr Nanos kRestAfter = 2 * kNanosPerSecond;

void Callback(void* userdata, Uint8* stream, int len) {
  auto& a = *static_cast<SdlAudio*>(userdata);
  NoteRenderTime(a.synth, RealNow());
  RenderTones(a.synth, std::span<float>(reinterpret_cast<float*>(stream),
                                        static_cast<std::size_t>(len) / sizeof(float)));
}

// On the worker thread, or on the game's thread when it waits for the result anyway.
void Open(SdlAudio& a, bool again) {
  std::string why;
  if (!a.subsystemUp) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
      why = SDL_GetError();
    } else {
      a.subsystemUp = true;
    }
  }
  if (a.subsystemUp) {
    SDL_AudioSpec want{};
    want.freq = kSampleRate;
    want.format = AUDIO_F32SYS;
    want.channels = 1;
    want.samples = kBufferSamples;
    want.callback = Callback;
    want.userdata = &a;
    SDL_AudioSpec have{};
    // SDL converts the format and channel count where the device differs; only the rate is
    // taken as the device has it.
    const SDL_AudioDeviceID device =
        SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (device != 0) {
      // Opened again after a rest, the tones keep their sample clock.
      if (!again) a.synth = MakeToneSynth(have.freq, have.samples);
      a.device = device;
      SDL_PauseAudioDevice(device, 0);
      return;
    }
    why = SDL_GetError();
  }
  std::cerr << "gorbel: " << (again ? "the audio device cannot be opened again" : "no audio device")
            << " (" << why << "); playing without sound\n";
  a.failed = true;
}

void Settle(SdlAudio& a) {
  if (a.worker == nullptr) return;
  SDL_WaitThread(a.worker, nullptr);
  a.worker = nullptr;
}

int RunWork(void* data) {
  auto& a = *static_cast<SdlAudio*>(data);
  a.work();
  a.working = false;
  return 0;
}

void StartWork(SdlAudio& a, std::function<void()> work) {
  Settle(a);
  a.work = std::move(work);
  a.working = true;
  a.worker = SDL_CreateThread(RunWork, "gorbel audio", &a);
  if (a.worker == nullptr) RunWork(&a);  // no thread to spare: done here
}

}  // namespace

void StartAudio(SdlAudio& a) {
  a.quietSince = RealNow();
  StartWork(a, [&a] { Open(a, false); });
}

bool AudioReady(SdlAudio& a) {
  Settle(a);
  return a.device != 0;
}

void StartAudioTone(SdlAudio& a, Nanos t, int hz, Nanos length) {
  Settle(a);
  if (a.resting && !a.failed) {
    a.resting = false;
    Open(a, true);  // a tone before any input woke the device
  }
  if (a.device == 0) return;
  const Nanos now = RealNow();
  SDL_LockAudioDevice(a.device);
  ScheduleTone(a.synth, t, hz, length, now);
  SDL_UnlockAudioDevice(a.device);
  a.quietSince = std::max(a.quietSince, now + length);
}

void SilenceAudio(SdlAudio& a) {
  Settle(a);
  if (a.device == 0) return;
  SDL_LockAudioDevice(a.device);
  CutTones(a.synth);
  SDL_UnlockAudioDevice(a.device);
}

void RestAudioIfQuiet(SdlAudio& a, Nanos now) {
  if (a.working || now - a.quietSince < kRestAfter) return;
  Settle(a);
  if (a.device == 0) return;
  SDL_LockAudioDevice(a.device);
  const bool idle = ToneSynthIdle(a.synth);
  SDL_UnlockAudioDevice(a.device);
  if (!idle) return;
  // Closing waits for the device's thread to stop: not on the game's thread.
  const SDL_AudioDeviceID device = a.device;
  a.device = 0;
  a.resting = true;
  StartWork(a, [device] { SDL_CloseAudioDevice(device); });
}

void WakeAudio(SdlAudio& a) {
  if (!a.resting || a.failed) return;
  a.resting = false;
  a.quietSince = RealNow();
  StartWork(a, [&a] { Open(a, true); });
}

void CloseAudio(SdlAudio& a) {
  Settle(a);
  if (a.device != 0) SDL_CloseAudioDevice(a.device);
  a.device = 0;
  if (a.subsystemUp) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  a.subsystemUp = false;
}

}  // namespace gq
