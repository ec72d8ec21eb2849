#pragma once
#include "platform/clock.h"

namespace gq {

// The speaker as PlayTone sees it: the emulated time at which the tone in progress ends.
struct Speaker {
  Nanos toneEnd = 0;
};

}  // namespace gq
