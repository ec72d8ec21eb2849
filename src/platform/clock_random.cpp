// The time of day, the tick counter, the random generator and the two integer conversions.
#include <cmath>
#include <cstdio>

#include "platform/sound_input.h"
#include "platform/time_constants.h"

namespace gq {
namespace {

constexpr Nanos kNanosPerDay = 24LL * 3600 * kNanosPerSecond;
// ReadTickCounter wraps to 0 on reaching this count.
constexpr uint32_t kTicksPerDay = 1'573'040;

// Reads two digits at `at`, or gives -1, which SetClock's range checks then refuse. The caller
// makes sure that at + 1 is inside the text.
int TwoDigits(std::string_view text, std::size_t at) {
  const char a = text[at];
  const char b = text[at + 1];
  if (a < '0' || a > '9' || b < '0' || b > '9') return -1;
  return (a - '0') * 10 + (b - '0');
}

}  // namespace

// Takes exactly "HH:MM:SS", up to 23:59:59. Every check comes before the first write, so a refused
// text leaves the clock as it was.
void SetClock(Pc& pc, std::string_view text) {
  if (text.size() != 8 || text[2] != ':' || text[5] != ':')
    RaiseError(kIllegalFunctionCall, "SetClock");
  const int hours = TwoDigits(text, 0);
  const int minutes = TwoDigits(text, 3);
  const int seconds = TwoDigits(text, 6);
  if (hours < 0 || hours > 23 || minutes < 0 || minutes > 59 || seconds < 0 || seconds > 59) {
    RaiseError(kIllegalFunctionCall, "SetClock");
  }
  pc.clock.timeOfDayAtSet = (hours * 3600LL + minutes * 60LL + seconds) * kNanosPerSecond;
  // ReadClock adds the emulated time passed since this moment to the time set.
  pc.clock.setAt = pc.clock.now;
  pc.clock.wasSet = true;
}

std::string ReadClock(const Pc& pc) {
  const EmulatedClock& c = pc.clock;
  Nanos timeOfDay =
      c.wasSet ? c.timeOfDayAtSet + (c.now - c.setAt) : TicksToNanos(c.startTicks) + c.now;
  // The time of day runs past midnight into the next day, as the PC's does.
  timeOfDay %= kNanosPerDay;
  // The remainder of a negative time is negative: -1 s becomes 23:59:59.
  if (timeOfDay < 0) timeOfDay += kNanosPerDay;
  // Cut, not rounded: 0.499 s counts as 49 hundredths and reads 00:00:00, while 86,399.50 s reads
  // 24:00:00.
  const int64_t hundredths = timeOfDay / (kNanosPerSecond / 100);
  // The nearest second; the carry may make the hours read 24.
  const int64_t seconds = hundredths / 100 + (hundredths % 100 >= 50 ? 1 : 0);
  char text[32];
  std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld", static_cast<long long>(seconds / 3600),
                static_cast<long long>(seconds / 60 % 60), static_cast<long long>(seconds % 60));
  return text;
}

uint32_t ReadTickCounter(const Pc& pc) {
  const Nanos now = pc.clock.now < 0 ? 0 : pc.clock.now;
  // now * kTimerHz overflows 64 bits after about 2.5 hours of emulated time.
  const auto elapsed =
      static_cast<uint64_t>(static_cast<unsigned __int128>(now) * kTimerHz /
                            (static_cast<unsigned __int128>(kTimerDivisor) * kNanosPerSecond));
  return static_cast<uint32_t>((pc.clock.startTicks + elapsed) % kTicksPerDay);
}

// Replaces the upper 16 bits and keeps the low 8, so the numbers that follow depend on the earlier
// state too. With x = 5, n = 1 gives 0x105.
void SeedRandom(Pc& pc, int16_t n) {
  pc.random.x = (pc.random.x & 0xFFu) | (static_cast<uint32_t>(static_cast<uint16_t>(n)) << 8);
}

// Steps first, then scales: x = 5 becomes 2,814,644, about 0.168. A float holds 24 bits exactly,
// so the result stays below 1.
float RandomUnit(Pc& pc) {
  pc.random.x = (214013u * pc.random.x + 1744579u) & 0xFFFFFFu;
  return static_cast<float>(pc.random.x) / 16777216.0f;
}

// Halves go away from zero: 2.5 gives 3 and -2.5 gives -3. The negated test also refuses NaN.
int16_t RoundToInteger(float v) {
  const double d = v;
  if (!(d < 32767.5 && d > -32768.5)) RaiseError(kOverflow, "RoundToInteger");
  return static_cast<int16_t>(std::round(d));
}

// Rounds towards minus infinity: -0.5 gives -1, and 32767.9 still fits as 32767.
int16_t FloorToInteger(float v) {
  const double d = std::floor(static_cast<double>(v));
  if (!(d >= -32768 && d <= 32767)) RaiseError(kOverflow, "FloorToInteger");
  return static_cast<int16_t>(d);
}

}  // namespace gq
