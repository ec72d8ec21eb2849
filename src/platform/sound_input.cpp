// Tones, keys, the game port, waiting, and the two ways a program ends.
#include "platform/sound_input.h"

#include <algorithm>
#include <cmath>

#include "platform/host.h"
#include "platform/keyboard.h"
#include "platform/time_constants.h"

namespace gq {

// Moves the emulated clock first, then lets the host sleep until that new time. Without a host
// only the clock moves, so the wait takes no real time. A zero or negative d changes nothing.
void WaitFor(Pc& pc, Nanos d) {
  if (d <= 0) return;
  pc.clock.now += d;
  if (pc.host != nullptr) pc.host->SleepUntil(pc.clock.now);
}

void WaitForInput(Pc& pc) {
  // Without a host no key or button can ever arrive: the wait would never end.
  if (pc.host == nullptr) throw ProgramEnd{0};
  // The larger of the two times is kept, so emulated time never runs backwards if the host reports
  // an earlier moment.
  pc.clock.now = std::max(pc.clock.now, pc.host->WaitForInput());
}

// Setting toneEnd to the present also makes the next PlayTone start without waiting.
void SilenceSpeaker(Pc& pc) {
  if (pc.host != nullptr) pc.host->SilenceTone();
  pc.speaker.toneEnd = pc.clock.now;
}

void PlayTone(Pc& pc, int frequency, float ticks) {
  constexpr int kLowestFrequency = 37;
  constexpr int kHighestFrequency = 32767;
  constexpr double kTickLimit = 65536;
  constexpr double kMaxUnits = 65535;
  const double length = ticks;
  // Written so that NaN fails the test too.
  if (frequency < kLowestFrequency || frequency > kHighestFrequency ||
      !(length >= 0 && length < kTickLimit)) {
    RaiseError(kIllegalFunctionCall, "PlayTone");
  }
  // Half a tick gives 16 units. The cap applies after rounding: 3000 ticks would be 96000 units
  // and become 65535.
  const auto units = static_cast<int64_t>(std::min(std::round(length * 32), kMaxUnits));
  if (units == 0) {
    SilenceSpeaker(pc);
    return;
  }
  // The flag is cleared before the throw so that one press is reported once. A length of 0 units
  // has already returned above and leaves the press pending.
  if (pc.keyboard.breakPending) {
    pc.keyboard.breakPending = false;
    SilenceSpeaker(pc);
    throw RunTimeError(kBreak, "");
  }
  // Only the previous tone is waited for. The call returns as soon as its own tone has started,
  // and toneEnd carries the rest of the wait to the next call.
  if (pc.speaker.toneEnd > pc.clock.now) WaitFor(pc, pc.speaker.toneEnd - pc.clock.now);
  const Nanos duration = ToneUnitsToNanos(units);
  if (pc.host != nullptr) pc.host->StartTone(frequency, duration);
  pc.speaker.toneEnd = pc.clock.now + duration;
  Emit(pc, trace_event::kTone).Int(trace_field::kFreq, frequency).Int(trace_field::kUnits, units);
}

// A pending break comes ahead of the queued keys, which stay for later calls. An empty string
// means that no key was waiting.
std::string PollKey(Pc& pc) {
  if (pc.keyboard.breakPending) {
    pc.keyboard.breakPending = false;
    return std::string(kCtrlCKey);
  }
  if (pc.keyboard.keys.empty()) return "";
  std::string key = std::move(pc.keyboard.keys.front());
  pc.keyboard.keys.pop_front();
  ++pc.keyboard.taken;
  return key;
}

// Drops the queued keys only; a pending break survives.
void FlushKeyboard(Pc& pc) {
  pc.keyboard.keys.clear();
}

void PressBreak(Pc& pc) {
  SilenceSpeaker(pc);
  pc.keyboard.breakPending = true;
}

uint8_t GamePortByte(Pc& pc) {
  uint8_t port = 0xFF;
  if (pc.host != nullptr && pc.host->ButtonHeld()) port &= static_cast<uint8_t>(~kButton1Bit);
  return port;
}

// The two steps are guarded separately, so a failure while silencing the speaker cannot keep the
// message off the screen.
void ShowRunTimeError(Pc& pc, const RunTimeError& error) {
  try {
    SilenceSpeaker(pc);
  } catch (...) {
    // The message matters more than the speaker.
  }
  try {
    Screen& s = pc.screen;
    EndLine(s);
    if (error.location().empty()) {
      PrintText(s, error.what(), true);
    } else {
      PrintText(s, std::string(error.what()) + " at address " + error.location(), false);
      EndLine(s);
      EndLine(s);
    }
  } catch (...) {
    // Nothing is left to report it with.
  }
}

void ExitProgram(Pc& pc) {
  EndLine(pc.screen);
  SilenceSpeaker(pc);
  pc.screen.mode = DisplayMode::Initial;
  MarkChanged(pc.screen);
  throw ProgramEnd{0};
}

}  // namespace gq
