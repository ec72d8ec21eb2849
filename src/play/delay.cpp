/*
 * Turns n delay units into emulated time for WaitFor; zero or less returns at once.
 */
#include "play/delay.h"

#include "platform/sound_input.h"
#include "platform/time_constants.h"

namespace gq {

void Delay(Pc& pc, int16_t n) {
  if (n <= 0) return;
  WaitFor(pc, static_cast<Nanos>(n) * kDelayUnit);
}

}  // namespace gq
