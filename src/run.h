#pragma once
#include "cli.h"

namespace gq {

class Host;
struct Pc;

// Runs the game on a host until it ends; returns the exit status (0 normal, 1 after a run-time
// error). Emits the "error" and "exit" trace events.
int RunOnHost(Pc& pc, Host& host);

// The whole program for a parsed command line.
int RunGorbel(const CommandLine& c);

}  // namespace gq
