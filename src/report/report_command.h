#pragma once
#include "cli.h"

namespace gq {

// gorbel report: writes a player's report files, or deletes the player's record (--forget).
// Returns the exit status.
int RunReport(const CommandLine& c);

}  // namespace gq
