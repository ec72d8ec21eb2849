#pragma once
// Writes the input of a run as a headless script: "# ticks N", "# settings ..." when the run
// started from other values than the original's, then one line per event as it enters the
// emulated PC, stamped with the emulated time the headless host delivers it at.
#include <memory>
#include <ostream>
#include <string>
#include <string_view>

#include "files/atomic_file.h"
#include "platform/clock.h"
#include "result/result.h"

namespace gq {

struct Recorder {
  std::unique_ptr<AtomicFile> file;
  std::ostream* out = nullptr;  // null: not recording
};

// Starts recording into path (a temporary file beside it until RecordEnd); fails when it cannot
// be written. A failure later is said once on standard error.
// settings: the "name=value" fields of the "# settings" line; empty for none.
Status OpenRecording(Recorder& r, const std::string& path, uint32_t ticks,
                     std::string_view settings = {});
// Starts recording into a stream (the caller keeps it alive).
void StartRecording(Recorder& r, std::ostream& out, uint32_t ticks, std::string_view settings = {});

void RecordKey(Recorder& r, Nanos t, std::string_view key);
void RecordButton(Recorder& r, Nanos t, bool down);
void RecordBreak(Recorder& r, Nanos t);
// A "# text" comment line, such as the problems adaptive practice dealt.
void RecordComment(Recorder& r, std::string_view text);
// Writes the "end" line and puts the recording in place; fails when any of it failed.
Status RecordEnd(Recorder& r, Nanos t);

}  // namespace gq
