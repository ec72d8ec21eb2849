/*
 * Turns input events into script lines on r.out, which is also the switch: while it is null the
 * Record calls write nothing. OpenRecording puts an AtomicFile behind that stream and then goes
 * through StartRecording; RecordEnd writes the last line, switches off and commits the file.
 */
#include "host/sdl/recorder.h"

#include <iostream>

#include "host/common/script.h"
#include "platform/keyboard.h"

namespace gq {
namespace {

void Line(Recorder& r, Nanos t, ScriptEventKind kind, std::string_view argument = {}) {
  if (r.out == nullptr) return;
  // Flushed line by line, so that a failure shows at once.
  *r.out << ScriptEventLine({t, kind, std::string(argument), 0}) << std::endl;
}

}  // namespace

Status OpenRecording(Recorder& r, const std::string& path, uint32_t ticks,
                     std::string_view settings) {
  auto file = std::make_unique<AtomicFile>(path);
  if (!file->ok()) return file->status();
  file->OnFailure([](const std::string& error) { std::cerr << "gorbel: " << error << "\n"; });
  // Moved into r first, since out will point at this file's stream. A failed open returns above
  // with r unchanged.
  r.file = std::move(file);
  StartRecording(r, r.file->Stream(), ticks, settings);
  return {};
}

void StartRecording(Recorder& r, std::ostream& out, uint32_t ticks, std::string_view settings) {
  r.out = &out;
  for (const std::string& line : ScriptHead(ticks, settings)) out << line << '\n';
  out.flush();
}

void RecordKey(Recorder& r, Nanos t, std::string_view key) {
  if (!KeyName(key).empty()) Line(r, t, ScriptEventKind::Key, key);
}

void RecordButton(Recorder& r, Nanos t, bool down) {
  Line(r, t, down ? ScriptEventKind::ButtonDown : ScriptEventKind::ButtonUp);
}

void RecordBreak(Recorder& r, Nanos t) {
  Line(r, t, ScriptEventKind::Break);
}

void RecordComment(Recorder& r, std::string_view text) {
  if (r.out == nullptr) return;
  *r.out << ScriptComment(text) << std::endl;
}

Status RecordEnd(Recorder& r, Nanos t) {
  Line(r, t, ScriptEventKind::End);
  // Cleared before the file goes, so no later call writes to its stream; a second RecordEnd writes
  // nothing and returns success.
  r.out = nullptr;
  if (!r.file) return {};
  Status written = r.file->Commit();
  r.file.reset();
  return written;
}

}  // namespace gq
