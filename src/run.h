#pragma once
#include "cli.h"
#include "state/problem_source.h"
#include "values/starting_values.h"

namespace gq {

class Host;
struct Pc;

// Runs the game on a host until it ends, from the starting values given; returns the exit status
// (0 normal, 1 after a run-time error). Emits the "error" and "exit" trace events. A problem
// source (adaptive practice) chooses the problems of the new ships.
int RunOnHost(Pc& pc, Host& host, const StartingValues& start = {}, ProblemSource problems = {});

// The whole program for a parsed command line.
int RunGorbel(const CommandLine& c);

}  // namespace gq
