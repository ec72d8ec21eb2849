#include "run.h"

#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>

#include "game.h"
#include "host/headless/headless_host.h"
#include "platform/errors.h"
#include "platform/sound_input.h"
#include "platform/time_constants.h"
#include "screens/game_cycle.h"

#if defined(GORBEL_HAVE_SDL) && __has_include("host/sdl/sdl_host.h")
#include "host/sdl/sdl_host.h"
#define GORBEL_SDL_HOST 1
#endif

namespace gq {
namespace {

// The BIOS tick count since local midnight, read (never set) from the machine's clock.
uint32_t TicksSinceMidnight() {
  using namespace std::chrono;
  const auto now = system_clock::now();
  const std::time_t t = system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&t, &local);
  const double fraction =
      duration<double>(now.time_since_epoch() % std::chrono::seconds(1)).count();
  const double sinceMidnight =
      local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec + fraction;
  return static_cast<uint32_t>(sinceMidnight * kTimerHz / kTimerDivisor);
}

std::string Absolute(const std::string& path) {
  if (path.empty()) return path;
  std::error_code ec;
  std::filesystem::path p = std::filesystem::absolute(path, ec);
  return ec ? path : p.string();
}

// Without --data the game reads the current folder, as it always has; when the game files are
// not there, the folder installed beside the program (or the source tree's data/ beside a build).
std::string DefaultDataDir() {
  std::error_code ec;
  if (std::filesystem::exists("IMAGES.DAT", ec)) return "";
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return "";
  for (const char* relative : {"../share/gorbel-qex", "../data"}) {
    const std::filesystem::path dir = exe.parent_path() / relative;
    if (std::filesystem::exists(dir / "IMAGES.DAT", ec)) return dir.lexically_normal().string();
  }
  return "";
}

}  // namespace

int RunOnHost(Pc& pc, Host& host) {
  int status = 0;
  std::string error;
  auto game = std::make_unique<Game>(pc);
  try {
    RunGameProgram(*game);
  } catch (const ProgramEnd& end) {
    status = end.status;
  } catch (const RunTimeError& e) {
    ShowRunTimeError(pc, e);
    error = e.what();
    status = 1;
    Emit(pc, "error").Str("message", error);
    std::cerr << "gorbel: " << error;
    if (!e.location().empty()) std::cerr << " at address " << e.location();
    std::cerr << "\n";
  }
  Emit(pc, "exit").Int("status", status);
  try {
    host.ProgramEnded(status, error.empty() ? nullptr : error.c_str());
  } catch (const ProgramEnd&) {
  }
  return status;
}

int RunGorbel(const CommandLine& c) {
  const std::string startDir = std::filesystem::current_path().string();
  const std::string script = Absolute(c.script);
  const std::string tracePath = Absolute(c.trace);
  const std::string recordPath = Absolute(c.record);

  Script parsed;
  if (c.headless) {
    try {
      parsed = LoadScript(script);
    } catch (const ScriptError& e) {
      std::cerr << "gorbel: " << e.what() << "\n";
      return 2;
    }
  }

  std::ofstream traceFile;
  if (!tracePath.empty()) {
    traceFile.open(tracePath, std::ios::binary | std::ios::trunc);
    if (!traceFile) {
      std::cerr << "gorbel: cannot write the trace " << tracePath << "\n";
      return 2;
    }
  }
  const std::string dataDir = c.data.empty() ? DefaultDataDir() : c.data;
  if (!dataDir.empty() && chdir(dataDir.c_str()) != 0) {
    std::cerr << "gorbel: cannot use the data folder " << dataDir << ": " << std::strerror(errno)
              << "\n";
    return 2;
  }

  Pc pc;
  if (traceFile.is_open()) pc.trace.out = &traceFile;
  std::unique_ptr<Host> host;
  if (c.headless) {
    pc.clock.startTicks = c.ticks.value_or(parsed.ticks.value_or(0));
    HeadlessOptions options;
    if (c.untilMs) options.until = *c.untilMs * kNanosPerMilli;
    options.outputDir = startDir;
    host = std::make_unique<HeadlessHost>(pc, std::move(parsed), options);
  } else {
#ifdef GORBEL_SDL_HOST
    pc.clock.startTicks = c.ticks.value_or(TicksSinceMidnight());
    SdlOptions options;
    options.scale = c.scale;
    options.fullscreen = c.fullscreen;
    options.squareAspect = c.squareAspect;
    options.mute = c.mute;
    options.renderer = c.renderer;
    options.recordFile = recordPath;
    options.screenshotDir = startDir;
    options.ticks = pc.clock.startTicks;
    try {
      host = OpenSdlHost(pc, options);
    } catch (const std::exception& e) {
      std::cerr << "gorbel: " << e.what() << "\n";
      return 2;
    }
#else
    (void)TicksSinceMidnight;
    std::cerr << "gorbel: this build has no window; use --headless --script FILE\n";
    return 2;
#endif
  }
  pc.host = host.get();
  const int status = RunOnHost(pc, *host);
  pc.host = nullptr;
  if (traceFile.is_open()) traceFile.flush();
  return status;
}

}  // namespace gq
