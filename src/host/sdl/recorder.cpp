#include "host/sdl/recorder.h"

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "host/headless/script.h"
#include "platform/keyboard.h"

namespace gq {
namespace {

void Line(Recorder& r, Nanos t, std::string_view event) {
  if (r.out == nullptr) return;
  // Flushed line by line: a run that is killed keeps what it recorded.
  *r.out << FormatMillis(t) << ' ' << event << std::endl;
}

}  // namespace

void OpenRecording(Recorder& r, const std::string& path, uint32_t ticks) {
  auto file = std::make_unique<std::ofstream>(path, std::ios::binary | std::ios::trunc);
  if (!*file) {
    throw std::runtime_error("cannot write the recording " + path + ": " + std::strerror(errno));
  }
  r.file = std::move(file);
  StartRecording(r, *r.file, ticks);
}

void StartRecording(Recorder& r, std::ostream& out, uint32_t ticks) {
  r.out = &out;
  out << "# ticks " << ticks << std::endl;
}

void RecordKey(Recorder& r, Nanos t, std::string_view key) {
  std::string name = KeyName(key);
  if (!name.empty()) Line(r, t, "key " + name);
}

void RecordButton(Recorder& r, Nanos t, bool down) {
  Line(r, t, down ? "button down" : "button up");
}

void RecordBreak(Recorder& r, Nanos t) {
  Line(r, t, "break");
}

void RecordEnd(Recorder& r, Nanos t) {
  Line(r, t, "end");
  r.out = nullptr;
}

}  // namespace gq
