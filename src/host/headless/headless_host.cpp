/*
 * Drives a run from a script instead of a person: the game asks to sleep or to wait for input, and
 * both requests go through DeliverUntil, which feeds the due events to the machine in script
 * order. Peek hides whether events come from memory or are read from a file one at a time. The run
 * ends by throwing ProgramEnd: at a scripted end, a caught signal, the time limit, or a wait with
 * no event left.
 */
#include "host/headless/headless_host.h"

#include <iostream>

#include "host/common/png.h"
#include "host/common/signals.h"
#include "platform/errors.h"
#include "platform/sound_input.h"

namespace gq {

HeadlessHost::HeadlessHost(Pc& pc, Script script, HeadlessOptions options)
    : pc_(pc), script_(std::move(script)), options_(std::move(options)) {}

HeadlessHost::HeadlessHost(Pc& pc, std::unique_ptr<ScriptFile> script, HeadlessOptions options)
    : pc_(pc), file_(std::move(script)), options_(std::move(options)) {}

std::string HeadlessHost::OutputPath(const HeadlessOptions& options, const std::string& name) {
  if (name.empty() || name[0] == '/' || options.outputDir.empty()) return name;
  return options.outputDir + "/" + name;
}

const ScriptEvent* HeadlessHost::Peek() {
  if (!file_) {
    return nextInMemory_ < script_.events.size() ? &script_.events[nextInMemory_] : nullptr;
  }
  // The event read from the file stays in next_ until DeliverUntil takes it, so peeking twice does
  // not skip one.
  if (!next_) {
    try {
      next_ = file_->Next();
    } catch (const ScriptError& e) {
      // The file failed, or changed, after it was checked: the run ends here.
      std::cerr << "gorbel: " << e.what() << "\n";
      outputErrors_ += std::string(e.what()) + "\n";
      // With file_ gone, later peeks look at the empty list in memory and also report the end.
      file_.reset();
      script_.events.clear();
      return nullptr;
    }
  }
  return next_ ? &*next_ : nullptr;
}

void HeadlessHost::Deliver(const ScriptEvent& ev) {
  Status written;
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
      written = WritePng(OutputPath(options_, ev.argument), pc_.screen);
      break;
    case ScriptEventKind::Dump:
      written = WriteScreenDump(OutputPath(options_, ev.argument), pc_.screen);
      break;
    case ScriptEventKind::End:
      throw ProgramEnd{0};
  }
  if (!written) {
    std::cerr << "gorbel: " << written.error() << "\n";
    outputErrors_ += written.error() + "\n";
  }
}

void HeadlessHost::EndOnSignal() const {
  if (const int s = CaughtSignal()) throw ProgramEnd{StatusAfterSignal(s)};
}

void HeadlessHost::DeliverUntil(Nanos t) {
  EndOnSignal();
  for (const ScriptEvent* ev = Peek(); ev != nullptr && ev->t <= t; ev = Peek()) {
    // With a limit of 500 ms, an event at 600 ms stays undelivered even when t is 800 ms.
    if (options_.until && ev->t > *options_.until) break;
    // A copy, because resetting next_ destroys the event that ev points to.
    const ScriptEvent taken = *ev;
    if (file_) {
      next_.reset();
    } else {
      ++nextInMemory_;
    }
    Deliver(taken);
  }
  if (options_.until && t >= *options_.until) throw ProgramEnd{0};
}

void HeadlessHost::SleepUntil(Nanos t) {
  DeliverUntil(t);
}

Nanos HeadlessHost::WaitForInput() {
  EndOnSignal();
  Nanos now = pc_.clock.now;
  const ScriptEvent* next = Peek();
  if (next == nullptr) {
    // Nothing more can ever arrive: the run is over (at --until-ms if one was given).
    if (options_.until && *options_.until > now) pc_.clock.now = *options_.until;
    throw ProgramEnd{0};
  }
  // An overdue event does not turn time back: at now 50 with an event at 30, t is 50.
  Nanos t = std::max(now, next->t);
  DeliverUntil(t);
  return t;
}

}  // namespace gq
