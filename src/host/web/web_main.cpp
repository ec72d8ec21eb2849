// The page's program: waits for the first key or click (browsers start sound only then), runs
// the game, and after it ends runs it again on the next key.
#include <cstdio>
#include <exception>
#include <memory>

#include "adaptive_run.h"
#include "host/web/trace_sink.h"
#include "host/web/web_bridge.h"
#include "host/web/web_host.h"
#include "host/web/web_settings.h"
#include "platform/pc.h"
#include "run.h"
#include "values/starting_values.h"

namespace {

gq::WebHost* activeHost = nullptr;

}  // namespace

extern "C" const uint32_t* gq_web_frame() {
  return activeHost != nullptr ? activeHost->TakeFrame() : nullptr;
}

int main() {
  {
    // Before the first key or tap, the page shows what the first run starts with, and says
    // which of its settings it cannot use.
    const gq::StartingValues start = gq::PageStartingValues();
    char text[256];
    std::snprintf(text, sizeof text,
                  "{\"skill\":%d,\"range\":%d,\"minutes\":%d,\"joystick\":%s,\"tables\":\"%s\","
                  "\"ops\":\"%s\"%s}",
                  start.settings.skillLevel, start.settings.problemRange,
                  start.settings.runTimeMinutes, start.settings.joystickControl ? "true" : "false",
                  gq::TablesText(start.practice.tables).c_str(), gq::OpsName(start.practice.ops),
                  start.adaptive ? ",\"mode\":\"adaptive\"" : "");
    gq_web_starting_values(text);
  }
  gq_web_wait_start();
  for (;;) {
    auto pc = std::make_unique<gq::Pc>();
    auto trace = std::make_unique<gq::PageTrace>();
    pc->clock.startTicks = gq_web_start_ticks();
    pc->trace.out = &trace->out;
    gq::WebHost host(*pc);
    pc->host = &host;
    activeHost = &host;
    const gq::StartingValues start = gq::PageStartingValues();
    // Adaptive practice on the page keeps no record of its own yet: each run plays as for a new
    // player.
    std::unique_ptr<gq::adaptive::AdaptivePlay> adaptive;
    gq::ProblemSource problems;
    if (start.adaptive) {
      adaptive = gq::ScheduleAdaptive(start, {});
      problems = gq::AttachAdaptive(*adaptive, *pc, host);
      host.Notify(
          "Adaptive practice: the page keeps no record for it yet, so it plays as for a new "
          "player; missed facts come back, and the answer shows after a miss.");
    }
    try {
      gq::RunOnHost(*pc, host, start, std::move(problems));
    } catch (const std::exception& e) {
      // Not a failure of the emulated PC but of this program: shown the same way.
      gq_web_ended(3, e.what());
    }
    gq_web_wait_restart();
    pc->trace.listeners.clear();
    activeHost = nullptr;
    pc->host = nullptr;
  }
}
