#pragma once
// The speaker on the sound card: an SDL audio callback renders the scheduled tones.
#include <string>

#include "host/sdl/sdl_include.h"
#include "host/sdl/tone_synth.h"

namespace gq {

struct SdlAudio {
  SDL_AudioDeviceID device = 0;
  ToneSynth synth;
};

// Opens the default output device and starts it; false with the reason when there is none.
// a must stay where it is while the device is open (the callback holds its address).
bool OpenAudio(SdlAudio& a, std::string* why);
void StartAudioTone(SdlAudio& a, Nanos t, int hz, Nanos length);
void SilenceAudio(SdlAudio& a);
void CloseAudio(SdlAudio& a);

}  // namespace gq
