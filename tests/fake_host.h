#pragma once
// A host that records what the platform asks of it, for tests.
#include <string>
#include <vector>

#include "platform/host.h"

namespace gq::testing {

struct FakeHost : Host {
  struct Tone {
    int hz;
    Nanos length;
    Nanos at;  // the emulated time of the call
  };

  explicit FakeHost(const Nanos* clock = nullptr) : clock(clock) {}

  void SleepUntil(Nanos t) override { sleeps.push_back(t); }
  Nanos WaitForInput() override { return inputArrivesAt; }
  void StartTone(int hz, Nanos length) override {
    tones.push_back({hz, length, clock ? *clock : 0});
  }
  void SilenceTone() override { ++silenced; }
  bool ButtonHeld() override { return buttonHeld; }
  void ProgramEnded(int status, const char* error) override {
    endStatus = status;
    endError = error ? error : "";
  }

  const Nanos* clock;  // the emulated clock, to stamp tones with
  std::vector<Nanos> sleeps;
  std::vector<Tone> tones;
  int silenced = 0;
  bool buttonHeld = false;
  Nanos inputArrivesAt = 0;
  int endStatus = -1;
  std::string endError;
};

}  // namespace gq::testing
