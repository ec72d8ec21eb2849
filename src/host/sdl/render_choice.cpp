#include "host/sdl/render_choice.h"

#include "host/sdl/picture_layout.h"
#include "host/sdl/sdl_include.h"

#if defined(__linux__) || defined(__FreeBSD__) || defined(__OpenBSD__) || defined(__NetBSD__)
#define GORBEL_PROBE_OPENGL 1
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <filesystem>
#endif

namespace gq {
namespace {

#ifdef GORBEL_PROBE_OPENGL

// Whether the machine has a GPU device at all. Without one the only OpenGL is a CPU rasteriser,
// and asking it would cost start-up time and tens of MiB for nothing.
bool HasGpuDevice() {
#ifdef __linux__
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", ec)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind("card", 0) == 0 || name.rfind("renderD", 0) == 0) return true;
  }
  return false;
#else
  return true;
#endif
}

// The GL_RENDERER string of the OpenGL SDL would draw with; empty when there is none.
std::string GlRendererHere() {
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return "";
  std::string name;
  SDL_Window* w = SDL_CreateWindow("", 0, 0, 16, 16, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
  if (w != nullptr) {
    if (SDL_GLContext c = SDL_GL_CreateContext(w)) {
      using GetString = const unsigned char* (*)(unsigned);
      constexpr unsigned kGlRenderer = 0x1F01;
      if (auto get = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"))) {
        if (const unsigned char* s = get(kGlRenderer)) name = reinterpret_cast<const char*>(s);
      }
      SDL_GL_DeleteContext(c);
    }
    SDL_DestroyWindow(w);
  }
  return name;
}

// GlRendererHere in a child process (the program has no other threads yet). Empty when it
// fails or takes too long.
std::string GlRendererApart() {
  int fds[2];
  if (pipe(fds) != 0) return "";
  const pid_t pid = fork();
  if (pid < 0) {
    close(fds[0]);
    close(fds[1]);
    return "";
  }
  if (pid == 0) {
    close(fds[0]);
    const std::string name = GlRendererHere();
    if (write(fds[1], name.data(), name.size()) < 0) _exit(1);
    _exit(0);  // no exit handlers, no flushing of the parent's buffers
  }
  close(fds[1]);
  std::string name;
  constexpr int kLimitMs = 5000;
  const Uint64 start = SDL_GetTicks64();
  bool done = false;
  while (!done) {
    const int left = kLimitMs - static_cast<int>(SDL_GetTicks64() - start);
    pollfd p{fds[0], POLLIN, 0};
    const int ready = left > 0 ? poll(&p, 1, left) : 0;
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) {
      kill(pid, SIGKILL);
      name.clear();
      break;
    }
    char buffer[256];
    const ssize_t n = read(fds[0], buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      done = true;
    } else {
      name.append(buffer, static_cast<std::size_t>(n));
    }
  }
  close(fds[0]);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return name;
}

#endif

}  // namespace

std::string ChooseRenderer(const std::string& requested) {
  if (!requested.empty()) return requested;
  const char* hint = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
  if (hint != nullptr && *hint != '\0') return "";  // the user has chosen through SDL
#ifdef GORBEL_PROBE_OPENGL
  if (!HasGpuDevice()) return "software";
  const std::string gl = GlRendererApart();
  if (gl.empty() || IsSoftwareRasteriser(gl)) return "software";
#endif
  return "";
}

}  // namespace gq
