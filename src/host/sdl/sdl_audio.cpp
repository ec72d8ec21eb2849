#include "host/sdl/sdl_audio.h"

#include <span>

#include "host/sdl/pacing.h"

namespace gq {
namespace {

constexpr int kSampleRate = 48000;
constexpr int kBufferSamples = 512;  // about 11 ms

void Callback(void* userdata, Uint8* stream, int len) {
  auto& a = *static_cast<SdlAudio*>(userdata);
  NoteRenderTime(a.synth, RealNow());
  RenderTones(a.synth, std::span<float>(reinterpret_cast<float*>(stream),
                                        static_cast<std::size_t>(len) / sizeof(float)));
}

}  // namespace

bool OpenAudio(SdlAudio& a, std::string* why) {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    *why = SDL_GetError();
    return false;
  }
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
  a.device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
  if (a.device == 0) {
    *why = SDL_GetError();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  a.synth = MakeToneSynth(have.freq, have.samples);
  SDL_PauseAudioDevice(a.device, 0);
  return true;
}

void StartAudioTone(SdlAudio& a, Nanos t, int hz, Nanos length) {
  if (a.device == 0) return;
  SDL_LockAudioDevice(a.device);
  ScheduleTone(a.synth, t, hz, length, RealNow());
  SDL_UnlockAudioDevice(a.device);
}

void SilenceAudio(SdlAudio& a) {
  if (a.device == 0) return;
  SDL_LockAudioDevice(a.device);
  CutTones(a.synth);
  SDL_UnlockAudioDevice(a.device);
}

void CloseAudio(SdlAudio& a) {
  if (a.device == 0) return;
  SDL_CloseAudioDevice(a.device);
  a.device = 0;
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

}  // namespace gq
