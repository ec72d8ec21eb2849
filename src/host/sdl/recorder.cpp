#include "host/sdl/recorder.h"

#include <iostream>

#include "host/common/script.h"
#include "platform/keyboard.h"

namespace gq {
namespace {

void Line(Recorder& r, Nanos t, std::string_view event) {
  if (r.out == nullptr) return;
  // Flushed line by line, so that a failure shows at once.
  *r.out << FormatMillis(t) << ' ' << event << std::endl;
}

}  // namespace

Status OpenRecording(Recorder& r, const std::string& path, uint32_t ticks,
                     std::string_view settings) {
  auto file = std::make_unique<AtomicFile>(path);
  if (!file->ok()) return file->status();
  file->OnFailure([](const std::string& error) { std::cerr << "gorbel: " << error << "\n"; });
  r.file = std::move(file);
  StartRecording(r, r.file->Stream(), ticks, settings);
  return {};
}

void StartRecording(Recorder& r, std::ostream& out, uint32_t ticks, std::string_view settings) {
  r.out = &out;
  out << "# ticks " << ticks << '\n';
  if (!settings.empty()) out << "# settings " << settings << '\n';
  out.flush();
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

void RecordComment(Recorder& r, std::string_view text) {
  if (r.out == nullptr) return;
  *r.out << "# " << text << std::endl;
}

Status RecordEnd(Recorder& r, Nanos t) {
  Line(r, t, "end");
  r.out = nullptr;
  if (!r.file) return {};
  Status written = r.file->Commit();
  r.file.reset();
  return written;
}

}  // namespace gq
