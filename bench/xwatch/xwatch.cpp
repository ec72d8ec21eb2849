// gorbel_xwatch: watches what a program presents in its X window (DAMAGE extension) and types
// keys into it (XTEST), with times on CLOCK_MONOTONIC, the clock the game's host keeps to.
//
//   gorbel_xwatch startup --for MS -- PROGRAM ARGS...
//     Starts the program, and prints one line for each picture it presents in its first
//     window of at least 320x200 during MS milliseconds:
//       frame <ms since the program started> <hash of the window's pixels> <0|1 not all black>
//     then ends the program with SIGTERM and prints "exit <status>".
//
//   gorbel_xwatch keys --name TITLE --region X,Y,W,H
//     Finds the window named TITLE and reads commands from standard input, one a line:
//       key KEYS         presses and releases KEYS (an X keysym name, "ctrl+p" for chords)
//       fire KEYS        the same, then waits for the first presented picture whose pixels in
//                        the region (window pixels) differ from those before the press
//     and prints "sent <ns>" for each press and "effect <ns>" (or "effect none" after 2 s) for
//     each fire, <ns> being CLOCK_MONOTONIC nanoseconds. "quit" or the end of input ends it.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>
#include <X11/keysym.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

int64_t Now() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

// The watched program may close its window at any moment: requests on it then fail.
int IgnoreErrors(Display*, XErrorEvent*) {
  return 0;
}

struct Grab {
  uint64_t hash = 1469598103934665603ull;
  bool nonBlack = false;
  bool ok = false;
};

Grab GrabRegion(Display* d, Window w, int x, int y, int width, int height) {
  Grab g;
  XImage* img = XGetImage(d, w, x, y, width, height, AllPlanes, ZPixmap);
  if (img == nullptr) return g;
  for (int row = 0; row < height; ++row) {
    for (int col = 0; col < width; ++col) {
      const unsigned long p = XGetPixel(img, col, row) & 0xFFFFFFul;
      if (p != 0) g.nonBlack = true;
      for (int k = 0; k < 3; ++k) {
        g.hash ^= (p >> (8 * k)) & 0xFF;
        g.hash *= 1099511628211ull;
      }
    }
  }
  XDestroyImage(img);
  g.ok = true;
  return g;
}

bool WindowSize(Display* d, Window w, int& width, int& height) {
  XWindowAttributes a;
  if (XGetWindowAttributes(d, w, &a) == 0) return false;
  width = a.width;
  height = a.height;
  return true;
}

// Waits for an X event or for `until` (monotonic ns); false on time-out.
bool NextEvent(Display* d, XEvent& ev, int64_t until) {
  for (;;) {
    if (XPending(d) > 0) {
      XNextEvent(d, &ev);
      return true;
    }
    const int64_t left = until - Now();
    if (left <= 0) return false;
    pollfd p{ConnectionNumber(d), POLLIN, 0};
    poll(&p, 1, static_cast<int>(left / 1'000'000 + 1));
  }
}

int Startup(int forMs, char** program) {
  Display* d = XOpenDisplay(nullptr);
  if (d == nullptr) {
    std::fprintf(stderr, "gorbel_xwatch: no display\n");
    return 1;
  }
  XSetErrorHandler(IgnoreErrors);
  int damageEvent = 0, damageError = 0;
  if (!XDamageQueryExtension(d, &damageEvent, &damageError)) {
    std::fprintf(stderr, "gorbel_xwatch: the X server has no DAMAGE extension\n");
    return 1;
  }
  const Window root = DefaultRootWindow(d);
  XSelectInput(d, root, SubstructureNotifyMask);
  XSync(d, False);

  const int64_t start = Now();
  const pid_t child = fork();
  if (child == 0) {
    execvp(program[0], program);
    std::perror("gorbel_xwatch: exec");
    _exit(127);
  }
  if (child < 0) {
    std::perror("gorbel_xwatch: fork");
    return 1;
  }

  Window watched = 0;
  Damage damage = 0;
  int width = 0, height = 0;
  const int64_t end = start + static_cast<int64_t>(forMs) * 1'000'000;
  XEvent ev;
  while (NextEvent(d, ev, end)) {
    if (ev.type == CreateNotify && watched == 0 && ev.xcreatewindow.parent == root &&
        ev.xcreatewindow.width >= 320 && ev.xcreatewindow.height >= 200) {
      watched = ev.xcreatewindow.window;
      damage = XDamageCreate(d, watched, XDamageReportNonEmpty);
      XFlush(d);
    } else if (ev.type == damageEvent + XDamageNotify) {
      const auto& de = reinterpret_cast<const XDamageNotifyEvent&>(ev);
      if (de.drawable != watched) continue;
      const int64_t t = Now();
      XDamageSubtract(d, damage, None, None);
      if (!WindowSize(d, watched, width, height)) continue;
      const Grab g = GrabRegion(d, watched, 0, 0, width, height);
      if (!g.ok) continue;
      std::printf("frame %.3f %016llx %d\n", static_cast<double>(t - start) / 1e6,
                  static_cast<unsigned long long>(g.hash), g.nonBlack ? 1 : 0);
      std::fflush(stdout);
    }
  }
  kill(child, SIGTERM);
  int status = 0;
  waitpid(child, &status, 0);
  std::printf("exit %d\n", WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
  XCloseDisplay(d);
  return 0;
}

Window FindNamed(Display* d, Window w, const std::string& name) {
  char* wmName = nullptr;
  if (XFetchName(d, w, &wmName) != 0 && wmName != nullptr) {
    const bool match = std::string_view(wmName).starts_with(name);  // the title goes on
    XFree(wmName);
    if (match) {
      XWindowAttributes a;
      if (XGetWindowAttributes(d, w, &a) != 0 && a.map_state == IsViewable) return w;
    }
  }
  Window rootReturn, parent;
  Window* children = nullptr;
  unsigned count = 0;
  if (XQueryTree(d, w, &rootReturn, &parent, &children, &count) == 0) return 0;
  Window found = 0;
  for (unsigned i = 0; i < count && found == 0; ++i) found = FindNamed(d, children[i], name);
  if (children != nullptr) XFree(children);
  return found;
}

std::vector<KeyCode> Chord(Display* d, const std::string& keys) {
  std::vector<KeyCode> codes;
  std::stringstream parts(keys);
  std::string part;
  while (std::getline(parts, part, '+')) {
    if (part == "ctrl") part = "Control_L";
    if (part == "shift") part = "Shift_L";
    const KeySym sym = XStringToKeysym(part.c_str());
    const KeyCode code = sym == NoSymbol ? 0 : XKeysymToKeycode(d, sym);
    if (code == 0) {
      std::fprintf(stderr, "gorbel_xwatch: unknown key '%s'\n", part.c_str());
      return {};
    }
    codes.push_back(code);
  }
  return codes;
}

int Keys(const std::string& name, int rx, int ry, int rw, int rh) {
  Display* d = XOpenDisplay(nullptr);
  if (d == nullptr) {
    std::fprintf(stderr, "gorbel_xwatch: no display\n");
    return 1;
  }
  XSetErrorHandler(IgnoreErrors);
  int damageEvent = 0, damageError = 0, xtest[4];
  if (!XDamageQueryExtension(d, &damageEvent, &damageError) ||
      !XTestQueryExtension(d, &xtest[0], &xtest[1], &xtest[2], &xtest[3])) {
    std::fprintf(stderr, "gorbel_xwatch: the X server lacks DAMAGE or XTEST\n");
    return 1;
  }
  Window w = 0;
  for (int tries = 0; tries < 500 && w == 0; ++tries) {
    w = FindNamed(d, DefaultRootWindow(d), name);
    if (w == 0) usleep(10'000);
  }
  if (w == 0) {
    std::fprintf(stderr, "gorbel_xwatch: no window named '%s'\n", name.c_str());
    return 1;
  }
  XSetInputFocus(d, w, RevertToPointerRoot, CurrentTime);
  const Damage damage = XDamageCreate(d, w, XDamageReportNonEmpty);
  XSync(d, False);
  std::printf("window 0x%lx\n", w);
  std::fflush(stdout);

  std::string line;
  while (std::getline(std::cin, line)) {
    std::stringstream words(line);
    std::string command, keys;
    words >> command >> keys;
    if (command == "quit") break;
    if (command != "key" && command != "fire") continue;
    const std::vector<KeyCode> codes = Chord(d, keys);
    if (codes.empty()) {
      std::printf("sent none\n");
      std::fflush(stdout);
      continue;
    }
    const bool fire = command == "fire";
    // Pictures presented before the press are not its effect.
    XEvent ev;
    XSync(d, False);
    while (XPending(d) > 0) XNextEvent(d, &ev);
    XDamageSubtract(d, damage, None, None);
    const Grab before = fire ? GrabRegion(d, w, rx, ry, rw, rh) : Grab{};

    const int64_t sent = Now();
    for (KeyCode c : codes) XTestFakeKeyEvent(d, c, True, 0);
    for (auto c = codes.rbegin(); c != codes.rend(); ++c) XTestFakeKeyEvent(d, *c, False, 0);
    XFlush(d);
    std::printf("sent %lld\n", static_cast<long long>(sent));
    if (fire) {
      std::optional<int64_t> effect;
      const int64_t giveUp = sent + 2'000'000'000;
      while (!effect && NextEvent(d, ev, giveUp)) {
        if (ev.type != damageEvent + XDamageNotify) continue;
        const int64_t t = Now();
        XDamageSubtract(d, damage, None, None);
        const Grab now = GrabRegion(d, w, rx, ry, rw, rh);
        if (now.ok && before.ok && now.hash != before.hash) effect = t;
      }
      if (effect) {
        std::printf("effect %lld\n", static_cast<long long>(*effect));
      } else {
        std::printf("effect none\n");
      }
    }
    std::fflush(stdout);
  }
  XCloseDisplay(d);
  return 0;
}

int Usage() {
  std::fprintf(stderr,
               "usage: gorbel_xwatch startup --for MS -- PROGRAM ARGS...\n"
               "       gorbel_xwatch keys --name TITLE --region X,Y,W,H\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage();
  const std::string mode = argv[1];
  if (mode == "startup") {
    int forMs = 3000;
    int i = 2;
    for (; i < argc; ++i) {
      if (std::strcmp(argv[i], "--for") == 0 && i + 1 < argc) {
        forMs = std::atoi(argv[++i]);
      } else if (std::strcmp(argv[i], "--") == 0) {
        ++i;
        break;
      } else {
        return Usage();
      }
    }
    if (i >= argc) return Usage();
    return Startup(forMs, argv + i);
  }
  if (mode == "keys") {
    std::string name;
    int x = 0, y = 0, w = 1, h = 1;
    for (int i = 2; i < argc; ++i) {
      if (std::strcmp(argv[i], "--name") == 0 && i + 1 < argc) {
        name = argv[++i];
      } else if (std::strcmp(argv[i], "--region") == 0 && i + 1 < argc) {
        if (std::sscanf(argv[++i], "%d,%d,%d,%d", &x, &y, &w, &h) != 4) return Usage();
      } else {
        return Usage();
      }
    }
    if (name.empty()) return Usage();
    return Keys(name, x, y, w, h);
  }
  return Usage();
}
