// The lines a recording writes (the window's and the page's) read back as the same run: the
// head's tick count and starting values, every kind of event at its time, and the comments
// adaptive practice writes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/common/script.h"
#include "settings/setting_values.h"

namespace gq {
namespace {

TEST(ScriptLinesTest, ARecordingReadsBackAsTheSameRun) {
  const std::vector<ScriptEvent> events = {
      {0, ScriptEventKind::Key, "a", 0},
      {1'500'000, ScriptEventKind::Key, "\r", 0},
      {2'000'001, ScriptEventKind::Key, std::string("\0\x48", 2), 0},
      {3 * kNanosPerMilli, ScriptEventKind::ButtonDown, "", 0},
      {4 * kNanosPerMilli, ScriptEventKind::ButtonUp, "", 0},
      {5 * kNanosPerMilli, ScriptEventKind::Break, "", 0},
      {6 * kNanosPerMilli, ScriptEventKind::Screenshot, "shot.png", 0},
      {7 * kNanosPerMilli, ScriptEventKind::Dump, "screen.dump", 0},
      {123'456'789'012, ScriptEventKind::End, "", 0},
  };
  const std::string settings =
      "skill=3 range=6 minutes=2 joystick=y tables=2,5 ops=both adaptive=y";
  std::string text;
  for (const std::string& line : ScriptHead(1234, settings)) text += line + "\n";
  text += ScriptComment("adaptive 3x5 10%2") + "\n";  // what those settings can deal
  for (const ScriptEvent& e : events) text += ScriptEventLine(e) + "\n";

  const Script back = ParseScript(text);
  EXPECT_EQ(back.ticks, 1234u);
  StartingValues start;
  Overlay(start, back.settings);
  EXPECT_EQ(SettingsLine(start), settings);
  EXPECT_EQ(back.adaptive.size(), 2u);
  ASSERT_EQ(back.events.size(), events.size()) << text;
  for (std::size_t i = 0; i < events.size(); ++i) {
    EXPECT_EQ(back.events[i].t, events[i].t) << i;
    EXPECT_EQ(back.events[i].kind, events[i].kind) << i;
    EXPECT_EQ(back.events[i].argument, events[i].argument) << i;
    EXPECT_EQ(ScriptEventLine(back.events[i]), ScriptEventLine(events[i]));
  }
}

TEST(ScriptLinesTest, TheOriginalsValuesWriteNoSettingsLine) {
  EXPECT_EQ(ScriptHead(7, ""), std::vector<std::string>{"# ticks 7"});
  EXPECT_EQ(ScriptEventLine({1'000'000, ScriptEventKind::Key, "a", 0}), "1.000000 key a");
}

}  // namespace
}  // namespace gq
