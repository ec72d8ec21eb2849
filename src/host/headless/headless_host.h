#pragma once
// The headless host: a virtual clock that advances only when the game waits, input from a
// script, dumps and screenshots on request. Runs are exact, repeatable and far faster than
// real time.
#include <optional>
#include <string>

#include "host/headless/script.h"
#include "host/host.h"

namespace gq {

struct Pc;

struct HeadlessOptions {
  std::optional<Nanos> until;  // --until-ms
  std::string outputDir;       // screenshot and dump names are taken relative to it
};

class HeadlessHost : public Host {
 public:
  HeadlessHost(Pc& pc, Script script, HeadlessOptions options);

  void SleepUntil(Nanos t) override;
  Nanos WaitForInput() override;
  void StartTone(int, Nanos) override {}
  void SilenceTone() override {}
  bool ButtonHeld() override { return buttonHeld_; }
  void ProgramEnded(int, const char*) override {}

  // Problems met while writing screenshots or dumps (the run goes on); empty when none.
  const std::string& outputErrors() const { return outputErrors_; }

 private:
  // Delivers every event due at or before t; throws ProgramEnd at the end of the run.
  void DeliverUntil(Nanos t);
  void Deliver(const ScriptEvent& ev);
  std::string OutputPath(const std::string& name) const;

  Pc& pc_;
  Script script_;
  HeadlessOptions options_;
  std::size_t next_ = 0;
  bool buttonHeld_ = false;
  std::string outputErrors_;
};

}  // namespace gq
