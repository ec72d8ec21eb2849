/*
 * Checks that what a Recorder writes is a script that ParseScript turns back into equal events.
 * StartRecording ties the recorder to a stream, the Record calls append to it, and RecordEnd
 * finishes it, after which further keys are dropped. OpenRecording takes a path instead and
 * reports failure through its Status.
 */
#include "host/sdl/recorder.h"

#include <gtest/gtest.h>

#include <sstream>

#include "host/common/script.h"
#include "platform/keyboard.h"

namespace gq {
namespace {

// What the host records must read back as the same events at the same nanoseconds.
TEST(RecorderTest, RecordingReplaysAsTheSameScript) {
  struct Pushed {
    Nanos t;
    std::string key;
  };
  // Space, '#', control characters and extended keys are awkward in a text format of one event a
  // line, and w and W must stay apart. Odd last digits, as in 1'400'000'001, would expose a
  // rounded time.
  const std::vector<Pushed> keys = {
      {700'000'000, " "},
      {1'234'567'891, "w"},
      {1'300'000'000, "W"},
      {1'400'000'001, "#"},
      {1'500'000'000, "\r"},
      {1'600'000'000, "\x1b"},
      {1'700'000'000, "\b"},
      {1'800'000'000, "\t"},
      {1'900'000'000, "\x03"},
      {2'000'000'000, "\x10"},
      {2'100'000'000, ExtendedKey(59)},
      {2'200'000'000, ExtendedKey(68)},
      {2'300'000'000, ExtendedKey(72)},
      {2'400'000'000, ExtendedKey(83)},
      {2'500'000'000, "5"},
  };
  std::ostringstream out;
  Recorder r;
  StartRecording(r, out, 123456);
  for (const Pushed& k : keys) RecordKey(r, k.t, k.key);
  // Down and up share one nanosecond, so they must come back in the order they were recorded.
  RecordButton(r, 3'000'000'000, true);
  RecordButton(r, 3'000'000'000, false);
  RecordBreak(r, 3'100'000'000);
  EXPECT_TRUE(RecordEnd(r, 4'000'000'007));
  RecordKey(r, 5'000'000'000, "x");  // after the end: nothing

  const Script script = ParseScript(out.str(), "recording");
  EXPECT_EQ(script.ticks, 123456u);
  // Stops on a wrong count, because the checks below index the events: 15 keys plus button down,
  // button up, break and end.
  ASSERT_EQ(script.events.size(), keys.size() + 4) << out.str();
  for (std::size_t i = 0; i < keys.size(); ++i) {
    EXPECT_EQ(script.events[i].kind, ScriptEventKind::Key) << i;
    EXPECT_EQ(script.events[i].t, keys[i].t) << i;
    EXPECT_EQ(script.events[i].argument, keys[i].key) << i;
  }
  const std::size_t n = keys.size();
  EXPECT_EQ(script.events[n].kind, ScriptEventKind::ButtonDown);
  EXPECT_EQ(script.events[n + 1].kind, ScriptEventKind::ButtonUp);
  EXPECT_EQ(script.events[n + 2].kind, ScriptEventKind::Break);
  EXPECT_EQ(script.events[n + 3].kind, ScriptEventKind::End);
  EXPECT_EQ(script.events[n + 3].t, 4'000'000'007);
  // Times are written in milliseconds with six decimals, which keeps the nanoseconds:
  // 1'234'567'891 becomes 1234.567891.
  EXPECT_NE(out.str().find("\n1234.567891 key w\n"), std::string::npos) << out.str();
}

TEST(RecorderTest, UnwritableRecordingIsAnErrorNamingTheFile) {
  Recorder r;
  const Status opened = OpenRecording(r, "/nonexistent-folder/rec.txt", 0);
  ASSERT_FALSE(opened) << "no error";
  EXPECT_NE(opened.error().find("/nonexistent-folder/rec.txt"), std::string::npos);
}

}  // namespace
}  // namespace gq
