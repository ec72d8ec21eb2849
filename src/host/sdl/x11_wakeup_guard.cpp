#include "host/sdl/x11_wakeup_guard.h"

#include <X11/Xlib.h>
#include <X11/Xproto.h>
#include <dlfcn.h>

#include <string>

#include "host/sdl/x11_display_lost.h"

namespace gq {
namespace {

using SetHandler = XErrorHandler (*)(XErrorHandler);
XErrorHandler previous = nullptr;

int OnXError(Display* display, XErrorEvent* error) {
  if (error->error_code == BadWindow && error->request_code == X_SendEvent) return 0;
  // Where Xlib's own handler would end the program there and then, the run is finished first.
  // No call here may ask the server anything, so the error is named by its numbers.
  // A window another program destroyed is named by whichever request reaches it first: one
  // about the window (BadWindow) or one drawing into it (BadDrawable).
  const bool windowGone = error->error_code == BadWindow || error->error_code == BadDrawable;
  const std::string what =
      windowGone ? std::string("the window was closed by another program (X error ") +
                       (error->error_code == BadWindow ? "BadWindow" : "BadDrawable") +
                       ", request " + std::to_string(error->request_code) + ")"
                 : "the X server refused a request (X error " + std::to_string(error->error_code) +
                       ", request " + std::to_string(error->request_code) + ")";
  if (EndAfterX11Error(what)) return 0;
  return previous != nullptr ? previous(display, error) : 0;
}

}  // namespace

void GuardX11Wakeups() {
  // SDL loads libX11 itself and the program does not link it: loaded here first, it is the
  // library SDL then uses, and the guard is the handler SDL keeps beneath its own and puts
  // back when it closes its connections.
  static bool done = false;
  if (done) return;
  done = true;
  void* x11 = dlopen("libX11.so.6", RTLD_LAZY | RTLD_GLOBAL);
  if (x11 == nullptr) return;  // no X11 here: nothing to guard
  if (auto set = reinterpret_cast<SetHandler>(dlsym(x11, "XSetErrorHandler")); set != nullptr) {
    previous = set(OnXError);
  }
}

}  // namespace gq
