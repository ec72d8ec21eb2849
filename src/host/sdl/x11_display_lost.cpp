/*
 * Routes Xlib's I/O error callback and EndAfterX11Error into one exit path, which runs the stored
 * finish function on the installing thread and then leaves the process.
 */
#include "host/sdl/x11_display_lost.h"

#include <X11/Xlib.h>
#include <dlfcn.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <thread>

namespace gq {
namespace {

using SetIOHandler = XIOErrorHandler (*)(XIOErrorHandler);

std::function<void(const std::string&)> finishing;
int endStatus = 1;
std::thread::id owner;
std::atomic<bool> lost{false};

[[noreturn]] void End(const std::string& why) {
  // The thread test comes first so that another thread parks without setting lost, which would
  // make the owner park too.
  if (std::this_thread::get_id() != owner || lost.exchange(true)) {
    for (;;) ::pause();  // the owner's thread ends the program
  }
  // _exit flushes no stdio buffers and runs no destructors, so finishing must complete all output
  // itself.
  if (finishing) finishing(why);
  ::_exit(endStatus);
}

int OnIOError(Display*) {
  const char* display = std::getenv("DISPLAY");
  End(std::string("the display ") + (display != nullptr ? display : "") +
      " went away (the connection to it was lost)");
}

}  // namespace

bool EndAfterX11Error(const std::string& why) {
  if (!finishing) return false;
  End(why);
}

void OnX11DisplayLost(std::function<void(const std::string&)> finish, int status) {
  // The library SDL loaded (the program does not link it).
  void* x11 = dlopen("libX11.so.6", RTLD_LAZY | RTLD_GLOBAL | RTLD_NOLOAD);
  // RTLD_NOLOAD gives null unless libX11 is already loaded.
  if (x11 == nullptr) return;
  auto set = reinterpret_cast<SetIOHandler>(dlsym(x11, "XSetIOErrorHandler"));
  if (set == nullptr) return;
  // Set only after both lookups succeed, since a non-empty finishing tells EndAfterX11Error it may
  // end the program.
  finishing = std::move(finish);
  endStatus = status;
  owner = std::this_thread::get_id();
  set(OnIOError);
}

}  // namespace gq
