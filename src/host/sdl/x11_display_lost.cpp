#include "host/sdl/x11_display_lost.h"

#include <X11/Xlib.h>
#include <dlfcn.h>
#include <unistd.h>

#include <atomic>
#include <thread>

namespace gq {
namespace {

using SetIOHandler = XIOErrorHandler (*)(XIOErrorHandler);

std::function<void()> finishing;
int endStatus = 1;
std::thread::id owner;
std::atomic<bool> lost{false};

int OnIOError(Display*) {
  if (std::this_thread::get_id() != owner || lost.exchange(true)) {
    for (;;) ::pause();  // the owner's thread ends the program
  }
  if (finishing) finishing();
  ::_exit(endStatus);
}

}  // namespace

void OnX11DisplayLost(std::function<void()> finish, int status) {
  // The library SDL loaded (the program does not link it).
  void* x11 = dlopen("libX11.so.6", RTLD_LAZY | RTLD_GLOBAL | RTLD_NOLOAD);
  if (x11 == nullptr) return;
  auto set = reinterpret_cast<SetIOHandler>(dlsym(x11, "XSetIOErrorHandler"));
  if (set == nullptr) return;
  finishing = std::move(finish);
  endStatus = status;
  owner = std::this_thread::get_id();
  set(OnIOError);
}

}  // namespace gq
