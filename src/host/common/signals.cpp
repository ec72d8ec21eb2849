#include "host/common/signals.h"

#include <signal.h>

#include <initializer_list>

namespace gq {
namespace {

volatile sig_atomic_t caught = 0;

void Catch(int signal) {
  if (caught != 0) {
    // Asked twice: no more waiting for the program to finish.
    ::signal(signal, SIG_DFL);
    ::raise(signal);
    return;
  }
  caught = signal;
}

}  // namespace

void CatchEndingSignals() {
  struct sigaction action {};
  action.sa_handler = Catch;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (int s : {SIGINT, SIGTERM, SIGHUP}) {
    // A signal ignored by whoever started the program (nohup) stays ignored.
    struct sigaction before {};
    if (sigaction(s, nullptr, &before) == 0 && before.sa_handler == SIG_IGN) continue;
    sigaction(s, &action, nullptr);
  }
}

int CaughtSignal() {
  return caught;
}

}  // namespace gq
