#pragma once
// The headless host: a virtual clock that advances only when the game waits, input from a
// script, dumps and screenshots on request. Runs are exact, repeatable and far faster than
// real time.
#include <memory>
#include <optional>
#include <string>

#include "host/common/script.h"
#include "platform/host.h"

namespace gq {

struct Pc;

struct HeadlessOptions {
  std::optional<Nanos> until;  // --until-ms
  std::string outputDir;       // screenshot and dump names are taken relative to it
};

class HeadlessHost : public Host {
 public:
  // The script in memory, or read from its file as the run goes.
  HeadlessHost(Pc& pc, Script script, HeadlessOptions options);
  HeadlessHost(Pc& pc, std::unique_ptr<ScriptFile> script, HeadlessOptions options);

  void SleepUntil(Nanos t) override;
  Nanos WaitForInput() override;
  void StartTone(int, Nanos) override {}
  void SilenceTone() override {}
  bool ButtonHeld() override { return buttonHeld_; }
  void ProgramEnded(int, const char*) override {}
  bool WritesFailed() const override { return !outputErrors_.empty(); }

  // Problems met while writing screenshots or dumps (the run goes on); empty when none.
  const std::string& outputErrors() const { return outputErrors_; }

  // Where a screenshot or dump of the script named name is written.
  static std::string OutputPath(const HeadlessOptions& options, const std::string& name);

 private:
  // The next event of the script, or null at its end.
  const ScriptEvent* Peek();
  // Delivers every event due at or before t; throws ProgramEnd at the end of the run.
  void DeliverUntil(Nanos t);
  void Deliver(const ScriptEvent& ev);
  void EndOnSignal() const;

  Pc& pc_;
  Script script_;
  std::unique_ptr<ScriptFile> file_;
  std::optional<ScriptEvent> next_;
  std::size_t nextInMemory_ = 0;
  HeadlessOptions options_;
  bool buttonHeld_ = false;
  std::string outputErrors_;
};

}  // namespace gq
