// The golden comparison: frozen events held exact, later additions passed over and named, and
// every difference described by its event or dump.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "dump_diff.h"
#include "platform/screen.h"
#include "trace_diff.h"

namespace gq::golden {
namespace {

// Each literal must be a valid trace line, because the parse result is dereferenced without a
// check.
Trace Lines(std::initializer_list<const char*> lines) {
  Trace trace;
  for (const char* line : lines) trace.events.push_back(*ParseTraceLine(line));
  return trace;
}

// The failure texts below number these events from 1, so the fire event is event 2. The other
// traces are variations on these three lines.
const Trace kFrozen = Lines({
    R"({"t":0.000,"ev":"startup","seed":88})",
    R"({"t":1740.000,"ev":"fire","lane":2,"answer":5,"wanted":5,"hit":true})",
    R"({"t":2808.656,"ev":"problem","lane":2,"op":"x","first":7,"second":6,"answer":42})",
});

TEST(GoldenTraceCheck, HoldsFrozenEventsAndNamesTheFirstDifference) {
  struct Case {
    const char* what;
    Trace now;
    std::vector<std::string> failures;
  };
  // Differing fields are reported one by one, but an event of another kind gives a single failure
  // showing the whole new event. Missing events at the end are summed up in one line that names
  // the first of them.
  const Case cases[] = {
      {"the same run", kFrozen, {}},
      {"a shot 20 ms later",
       Lines(
           {R"({"t":0.000,"ev":"startup","seed":88})",
            R"({"t":1760.000,"ev":"fire","lane":2,"answer":5,"wanted":5,"hit":true})",
            R"({"t":2808.656,"ev":"problem","lane":2,"op":"x","first":7,"second":6,"answer":42})"}),
       {"event 2 (fire, t=1740) field t: frozen 1740, now 1760"}},
      {"a changed value and a missing field",
       Lines({R"({"t":0.000,"ev":"startup","seed":88})",
              R"({"t":1740.000,"ev":"fire","lane":2,"answer":5,"wanted":5,"hit":false})",
              R"({"t":2808.656,"ev":"problem","lane":2,"op":"x","first":7,"answer":42})"}),
       {"event 2 (fire, t=1740) field hit: frozen true, now false",
        "event 3 (problem, t=2808.656) field second: frozen 6, now missing"}},
      {"another kind in the place of a frozen event",
       Lines(
           {R"({"t":0.000,"ev":"startup","seed":88})", R"({"t":1740.000,"ev":"startup","seed":3})",
            R"({"t":2808.656,"ev":"problem","lane":2,"op":"x","first":7,"second":6,"answer":42})"}),
       {"event 2 (fire, t=1740): now startup t=1740 seed=3"}},
      {"a run that stops early",
       Lines({R"({"t":0.000,"ev":"startup","seed":88})"}),
       {"the run ends after event 1; 2 frozen events missing, the first event 2 (fire, t=1740)"}},
      {"a run that goes on",
       Lines({R"({"t":0.000,"ev":"startup","seed":88})",
              R"({"t":1740.000,"ev":"fire","lane":2,"answer":5,"wanted":5,"hit":true})",
              R"({"t":2808.656,"ev":"problem","lane":2,"op":"x","first":7,"second":6,"answer":42})",
              R"({"t":3000.000,"ev":"startup","seed":1})"}),
       {"the run goes on after the last frozen event 3 with 1 more, the first startup t=3000 "
        "seed=1"}},
  };
  for (const Case& c : cases) {
    const TraceCheck check = CheckTrace(kFrozen, c.now, 10);
    EXPECT_EQ(check.failures, c.failures) << c.what;
    // The count of differences and the list of texts must agree on whether the run passed.
    EXPECT_EQ(check.differing == 0, c.failures.empty()) << c.what;
  }
}

// A pause kind and a practice field do not occur in kFrozen, so they are counted by name instead
// of failing, even in between frozen events. An extra startup event, as in the last case above,
// does fail, because that kind is already in the frozen run.
TEST(GoldenTraceCheck, PassesOverNewKindsAndFields) {
  const Trace now = Lines({
      R"({"t":0.000,"ev":"startup","seed":88})",
      R"({"t":5.000,"ev":"pause","on":true})",
      R"({"t":1740.000,"ev":"fire","lane":2,"answer":5,"wanted":5,"hit":true,"practice":3})",
      R"({"t":2000.000,"ev":"pause","on":false})",
      R"({"t":2808.656,"ev":"problem","lane":2,"op":"x","first":7,"second":6,"answer":42})",
  });
  const TraceCheck check = CheckTrace(kFrozen, now, 10);
  EXPECT_TRUE(check.failures.empty());
  EXPECT_EQ(check.passedKinds, (std::map<std::string, int>{{"pause", 2}}));
  EXPECT_EQ(check.passedFields, (std::map<std::string, int>{{"fire.practice", 1}}));
}

// One event of each sort is set up: startup only shifts by 10 ms, fire keeps its time but changes
// two fields, problem is gone and advance is new. Removed events are numbered in the frozen run,
// added ones in the new run.
TEST(GoldenTraceChanges, ListsAddedRemovedAlteredAndMovedEvents) {
  const Trace now = Lines({
      R"({"t":10.000,"ev":"startup","seed":88})",
      R"({"t":1740.000,"ev":"fire","lane":2,"answer":5,"wanted":6,"hit":false})",
      R"({"t":1800.000,"ev":"advance","lane":2,"step":2})",
  });
  EXPECT_EQ(
      DescribeChanges(kFrozen, now, 5),
      (std::vector<std::string>{
          "events removed: 1",
          "  event 3 (problem, t=2808.656): problem t=2808.656 lane=2 op=\"x\" first=7 "
          "second=6 answer=42",
          "events added: 1", "  now event 3: advance t=1800 lane=2 step=2", "events altered: 1",
          "  event 2 (fire, t=1740) field wanted: frozen 5, now 6; field hit: frozen true, "
          "now false",
          "events moved in time only: 1", "  event 1 (startup, t=0) now at t=10"}));
  EXPECT_TRUE(DescribeChanges(kFrozen, kFrozen, 5).empty());
}

TEST(GoldenDumps, CountDifferingPixelsAndFindTheFirst) {
  // Seven bytes stand before the frame buffer in a dump, so the picture is copied in at offset 7.
  std::vector<unsigned char> frozen(7 + kFrameBufferSize, 0), now = frozen;
  EXPECT_FALSE(CompareDumps(frozen, now));
  Screen s;
  // The lower pixel is set first on purpose: the first difference goes by position in the picture,
  // so (5,3) is reported before (100,7).
  SetPixel(s, 100, 7, 2);
  SetPixel(s, 5, 3, 1);
  std::copy(s.bytes.begin(), s.bytes.end(), now.begin() + 7);
  const auto d = CompareDumps(frozen, now);
  ASSERT_TRUE(d);
  EXPECT_EQ(d->pixels, 2);
  EXPECT_EQ(d->firstX, 5);
  EXPECT_EQ(d->firstY, 3);
}

}  // namespace
}  // namespace gq::golden
