#pragma once
// SIGINT, SIGTERM and SIGHUP (the terminal closed) end a run the way closing the window does:
// the host notices the signal at its next wait and ends the program, so the trace gets its
// "exit" line and the recording its "end" line. A second signal ends the program at once.
namespace gq {

void CatchEndingSignals();
// The signal caught, 0 when none.
int CaughtSignal();
// A run ended by a signal exits with 128 plus its number, as a shell reports a killed command.
inline int StatusAfterSignal(int signal) {
  return 128 + signal;
}

}  // namespace gq
