#include "host/headless/headless_host.h"

#include <iostream>

#include "host/common/png.h"
#include "platform/errors.h"
#include "platform/sound_input.h"

namespace gq {

HeadlessHost::HeadlessHost(Pc& pc, Script script, HeadlessOptions options)
    : pc_(pc), script_(std::move(script)), options_(std::move(options)) {}

std::string HeadlessHost::OutputPath(const std::string& name) const {
  if (name.empty() || name[0] == '/' || options_.outputDir.empty()) return name;
  return options_.outputDir + "/" + name;
}

void HeadlessHost::Deliver(const ScriptEvent& ev) {
  std::string error;
  switch (ev.kind) {
    case ScriptEventKind::Key:
      PushKey(pc_.keyboard, ev.argument);
      break;
    case ScriptEventKind::ButtonDown:
      buttonHeld_ = true;
      break;
    case ScriptEventKind::ButtonUp:
      buttonHeld_ = false;
      break;
    case ScriptEventKind::Break:
      PressBreak(pc_);
      break;
    case ScriptEventKind::Screenshot:
      if (!WritePng(OutputPath(ev.argument), pc_.screen, &error)) {
        std::cerr << "gorbel: " << error << "\n";
        outputErrors_ += error + "\n";
      }
      break;
    case ScriptEventKind::Dump:
      if (!WriteScreenDump(OutputPath(ev.argument), pc_.screen, &error)) {
        std::cerr << "gorbel: " << error << "\n";
        outputErrors_ += error + "\n";
      }
      break;
    case ScriptEventKind::End:
      throw ProgramEnd{0};
  }
}

void HeadlessHost::DeliverUntil(Nanos t) {
  while (next_ < script_.events.size() && script_.events[next_].t <= t) {
    const ScriptEvent& ev = script_.events[next_++];
    if (options_.until && ev.t > *options_.until) break;
    Deliver(ev);
  }
  if (options_.until && t >= *options_.until) throw ProgramEnd{0};
}

void HeadlessHost::SleepUntil(Nanos t) {
  DeliverUntil(t);
}

Nanos HeadlessHost::WaitForInput() {
  Nanos now = pc_.clock.now;
  if (next_ >= script_.events.size()) {
    // Nothing more can ever arrive: the run is over (at --until-ms if one was given).
    if (options_.until && *options_.until > now) pc_.clock.now = *options_.until;
    throw ProgramEnd{0};
  }
  Nanos t = std::max(now, script_.events[next_].t);
  DeliverUntil(t);
  return t;
}

}  // namespace gq
