#pragma once
#include "platform/clock.h"
#include "platform/keyboard.h"
#include "platform/random.h"
#include "platform/screen.h"
#include "platform/speaker.h"
#include "platform/trace.h"
#include "platform/trace_names.h"

namespace gq {

class Host;

// The emulated PC: its devices and the host that connects it to the world. Without a host
// (unit tests) waits only advance the emulated clock, tones are silent and the button is up.
struct Pc {
  Screen screen;
  Keyboard keyboard;
  Speaker speaker;
  EmulatedClock clock;
  Random random;
  Trace trace;
  Host* host = nullptr;
};

// Emits a trace event stamped with the emulated time; its name and its fields' names are in
// platform/trace_names.h.
inline TraceEvent Emit(Pc& pc, std::string_view ev) {
  return TraceEvent(pc.trace, pc.clock.now, ev);
}

}  // namespace gq
