// The soak bot's rule checker: a short, lawful run passes, and each way of breaking a rule in it
// is reported under that rule.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "rule_checker.h"
#include "trace_reader/trace_record.h"

namespace gq::bot {
namespace {

// Two games: the first ends with T after a miss and a hit, then a skill change in the menu;
// the second loses a building and is quit with Ctrl-C. Inputs are the bot's own records.
const std::vector<std::string> kLawfulRun = {
    R"({"t":0,"ev":"startup","seed":1})",
    R"({"t":700,"ev":"screen","name":"title"})",
    R"({"t":800,"ev":"input","kind":"key","key":" ","via":"wait"})",
    R"({"t":800,"ev":"screen","name":"play"})",
    R"({"t":800,"ev":"game","endMinute":2,"startSecond":0})",
    R"({"t":800,"ev":"round","n":1})",
    R"({"t":800,"ev":"problem","lane":1,"op":"x","first":3,"second":4,"answer":12,"kind":1})",
    R"({"t":800,"ev":"problem","lane":2,"op":"%","first":56,"second":7,"answer":8,"kind":5})",
    R"({"t":800,"ev":"problem","lane":3,"op":"x","first":2,"second":4,"answer":8,"kind":2})",
    R"({"t":800,"ev":"wanted","value":8,"lane":2})",
    R"({"t":808,"ev":"head","frame":1})",
    R"({"t":1000,"ev":"input","kind":"key","key":"i","via":"sleep"})",
    R"({"t":1300,"ev":"fire","lane":1,"answer":12,"wanted":8,"hit":false})",
    R"({"t":1340,"ev":"advance","lane":1,"step":2})",
    R"({"t":1348,"ev":"head","frame":2})",
    R"({"t":1400,"ev":"input","kind":"key","key":"W","via":"sleep"})",
    R"({"t":1700,"ev":"fire","lane":2,"answer":8,"wanted":8,"hit":true})",
    R"({"t":3000,"ev":"problem","lane":2,"op":"x","first":1,"second":1,"answer":1,"kind":3})",
    R"({"t":3000,"ev":"wanted","value":1,"lane":2})",
    R"({"t":3100,"ev":"input","kind":"key","key":"T","via":"sleep"})",
    R"({"t":3108,"ev":"end","reason":"key"})",
    R"({"t":3108,"ev":"screen","name":"score"})",
    R"({"t":3108,"ev":"score","hits":1,"misses":1,"lowHits":1,"highHits":1,"lowMisses":1,"highMisses":1})",
    R"({"t":4200,"ev":"input","kind":"key","key":"\u0010","via":"wait"})",
    R"({"t":4200,"ev":"screen","name":"menu"})",
    R"({"t":4300,"ev":"input","kind":"key","key":"1","via":"wait"})",
    R"({"t":4400,"ev":"input","kind":"key","key":"0","via":"wait"})",
    R"({"t":4500,"ev":"input","kind":"key","key":"9","via":"wait"})",
    R"({"t":4500,"ev":"setting","name":"skillLevel","value":9})",
    R"({"t":4600,"ev":"input","kind":"key","key":"5","via":"wait"})",
    R"({"t":4600,"ev":"screen","name":"title"})",
    R"({"t":4700,"ev":"input","kind":"key","key":"a","via":"wait"})",
    R"({"t":4700,"ev":"screen","name":"play"})",
    R"({"t":4700,"ev":"game","endMinute":2,"startSecond":0})",
    R"({"t":4700,"ev":"round","n":1})",
    R"({"t":4700,"ev":"problem","lane":1,"op":"%","first":0,"second":3,"answer":0,"kind":1})",
    R"({"t":4700,"ev":"problem","lane":2,"op":"x","first":9,"second":9,"answer":81,"kind":3})",
    R"({"t":4700,"ev":"problem","lane":3,"op":"x","first":0,"second":0,"answer":0,"kind":2})",
    R"({"t":4700,"ev":"wanted","value":0,"lane":3})",
    R"({"t":4708,"ev":"head","frame":1})",
    R"({"t":5708,"ev":"advance","lane":3,"step":2})",
    R"({"t":6708,"ev":"advance","lane":3,"step":3})",
    R"({"t":7708,"ev":"advance","lane":3,"step":4})",
    R"({"t":8708,"ev":"advance","lane":3,"step":5})",
    R"({"t":9708,"ev":"advance","lane":3,"step":6})",
    R"({"t":9708,"ev":"attack","lane":3,"building":1})",
    R"({"t":11000,"ev":"round","n":2})",
    R"({"t":11000,"ev":"problem","lane":1,"op":"x","first":2,"second":2,"answer":4,"kind":1})",
    R"({"t":11000,"ev":"problem","lane":2,"op":"x","first":2,"second":3,"answer":6,"kind":1})",
    R"({"t":11000,"ev":"problem","lane":3,"op":"%","first":18,"second":9,"answer":2,"kind":4})",
    R"({"t":11000,"ev":"wanted","value":6,"lane":2})",
    R"({"t":11008,"ev":"head","frame":1})",
    R"({"t":11100,"ev":"input","kind":"key","key":"\u0003","via":"sleep"})",
    R"({"t":11108,"ev":"quit"})",
    R"({"t":11108,"ev":"exit","status":0})",
};

// Feeds the lines through one new checker, between BeginRun and EndRun, and returns the violations
// it gathered, so no state passes from one call to the next. A line that does not parse fails the
// test but is skipped, and the lines after it are still fed.
std::vector<Violation> Check(const std::vector<std::string>& lines) {
  RuleChecker checker(true);
  checker.BeginRun();
  for (const std::string& line : lines) {
    std::string error;
    const auto r = ParseTraceLine(line, &error);
    if (!r) {
      // ADD_FAILURE is used because the ASSERT macros return without a value and so cannot stand
      // in a function that returns one.
      ADD_FAILURE() << error << ": " << line;
      continue;
    }
    checker.Feed(*r);
  }
  // The violations are read only after this call, so that whatever the checker reports on closing
  // a run is in the result.
  checker.EndRun();
  return checker.violations();
}

// Gives one line for each violation, in the order reported, as the message of a failed
// expectation; an empty list gives an empty text.
std::string Describe(const std::vector<Violation>& v) {
  std::string s;
  for (const Violation& x : v) s += "[" + x.rule + "] " + x.detail + "\n";
  return s;
}

// This is the baseline for the breakage table: each row there changes a copy of this run, so a
// violation here would also show up in those cases and could hide the one they expect.
TEST(RuleChecker, LawfulRunPasses) {
  const std::vector<Violation> v = Check(kLawfulRun);
  EXPECT_TRUE(v.empty()) << Describe(v);
}

// The last three records (the Ctrl-C key, the quit and the exit with status 0) are cut off, so the
// new ending follows head frame 1 at 11008.
TEST(RuleChecker, LawfulCtrlBreakGivesBreakError) {
  // Ctrl-Break during a ship advance: its next tone ends the program with *Break.
  std::vector<std::string> run(kLawfulRun.begin(), kLawfulRun.end() - 3);
  run.push_back(R"({"t":11100,"ev":"input","kind":"break","via":"sleep"})");
  // This single tone, at the same time as the break, must be accepted. The last row of kBreakages
  // has tones at 11101 and 11103 after a break at 11100 and expects a report under "Ctrl-Break".
  run.push_back(R"({"t":11100,"ev":"tone","freq":40,"units":1})");  // was waiting already
  run.push_back(R"({"t":11110,"ev":"error","message":"*Break"})");
  // A run ended by an error exits with status 1, where the quit in kLawfulRun exits with 0.
  run.push_back(R"({"t":11110,"ev":"exit","status":1})");
  const std::vector<Violation> v = Check(run);
  EXPECT_TRUE(v.empty()) << Describe(v);
}

// One edit to the lawful run and the rule it must be reported under. A null replace leaves the
// found line as it is, which is for rows that only insert; insertAfter is applied after any
// replacement or removal.
struct Breakage {
  const char* what;
  const char* find;         // a text of the line to change (its first occurrence)
  const char* replace;      // the new line; empty removes the line
  const char* insertAfter;  // lines to insert after it (split at line ends), or null
  // Compared for equality with the rule of the first violation, so it must be spelled exactly as
  // the checker spells it.
  const char* rule;
};

// A row changes only the lines it names, and the records after them stay as they were. In "a step
// skipped", lane 3 reaches step 3 at 6708 and then claims step 5 at 7708 instead of 4. In "time
// over too soon", the game recorded at 800 ends at 60000, after only 59200.
const Breakage kBreakages[] = {
    {"wanted answer on no ship", R"("value":8,"lane":2)",
     R"({"t":800,"ev":"wanted","value":9,"lane":2})", nullptr, "wanted answer"},
    {"head frame 1 fires at lane 2", R"("fire","lane":1)",
     R"({"t":1300,"ev":"fire","lane":2,"answer":8,"wanted":8,"hit":true})", nullptr, "fire"},
    {"equal answers judged a miss", R"("fire","lane":2)",
     R"({"t":1700,"ev":"fire","lane":2,"answer":8,"wanted":8,"hit":false})", nullptr, "fire"},
    {"factor above the range", R"("first":3,"second":4)",
     R"({"t":800,"ev":"problem","lane":1,"op":"x","first":10,"second":4,"answer":40,"kind":4})",
     nullptr, "problems"},
    {"divisor 0", R"("first":0,"second":3)",
     R"({"t":4700,"ev":"problem","lane":1,"op":"%","first":0,"second":0,"answer":5,"kind":1})",
     nullptr, "problems"},
    {"wrong product", R"("first":2,"second":4)",
     R"({"t":800,"ev":"problem","lane":3,"op":"x","first":2,"second":4,"answer":6,"kind":2})",
     nullptr, "problems"},
    {"another lane advances after a miss", R"("lane":1,"step":2)",
     R"({"t":1340,"ev":"advance","lane":3,"step":2})", nullptr, "advance"},
    {"a step skipped", R"("lane":3,"step":4)", R"({"t":7708,"ev":"advance","lane":3,"step":5})",
     nullptr, "advance"},
    {"attack on the wrong building", R"("attack")",
     R"({"t":9708,"ev":"attack","lane":3,"building":2})", nullptr, "attack"},
    {"step 6 without an attack", R"("attack")", "", nullptr, "rounds"},
    {"head frames out of order", R"("head","frame":2)", R"({"t":1348,"ev":"head","frame":3})",
     nullptr, "head frames"},
    {"a shot without a fire key", R"("key":"i")", "", nullptr, "fire"},
    {"time over too soon", R"("reason":"key")", R"({"t":60000,"ev":"end","reason":"time"})",
     nullptr, "game ends by time"},
    {"T without a T key", R"("key":"T")", "", nullptr, "game ends by T"},
    {"wrong record", R"("ev":"score")",
     R"({"t":3108,"ev":"score","hits":1,"misses":1,"lowHits":0,"highHits":1,"lowMisses":1,"highMisses":1})",
     nullptr, "records"},
    {"quit without Ctrl-C", R"("key":"\u0003")", "", nullptr, "quit"},
    {"refused menu key accepted", R"("key":"0")", nullptr,
     R"({"t":4400,"ev":"setting","name":"skillLevel","value":0})", "menu"},
    {"Ctrl-P at the title starts a game", R"("key":"a")",
     R"({"t":4700,"ev":"input","kind":"key","key":"\u0010","via":"wait"})", nullptr, "screens"},
    {"a run-time error", R"("ev":"quit")", R"({"t":11108,"ev":"error","message":"Overflow"})",
     nullptr, "run-time error"},
    {"*Break without Ctrl-Break", R"("ev":"quit")",
     R"({"t":11108,"ev":"error","message":"*Break"})", nullptr, "run-time error"},
    {"a tone with a Ctrl-Break pending", R"("key":"\u0003")",
     R"({"t":11100,"ev":"input","kind":"break","via":"sleep"})",
     "{\"t\":11101,\"ev\":\"tone\",\"freq\":40,\"units\":1}\n"
     "{\"t\":11103,\"ev\":\"tone\",\"freq\":41,\"units\":1}",
     "Ctrl-Break"},
};

// Each row works on its own copy of the run, so rows cannot affect one another. A wrong rule lets
// the loop go on to the next row, but a failed ASSERT leaves the test and the remaining rows are
// not run.
TEST(RuleChecker, EachBreakageIsReportedUnderItsRule) {
  for (const Breakage& b : kBreakages) {
    SCOPED_TRACE(b.what);
    std::vector<std::string> run = kLawfulRun;
    auto at = std::find_if(run.begin(), run.end(), [&](const std::string& l) {
      return l.find(b.find) != std::string::npos;
    });
    // Without a match the iterator is the end of the vector, which must be neither erased nor
    // written through below.
    ASSERT_NE(at, run.end()) << b.find;
    // Null is tested first because building a std::string from a null pointer is undefined.
    if (b.replace == nullptr) {
      // insert only
    } else if (std::string(b.replace).empty()) {
      // erase returns the line after the removed one; stepping back one makes the insertion below
      // land where the removed line was. The line removed must therefore not be the first of the
      // run.
      at = run.erase(at) - 1;
    } else {
      *at = b.replace;
    }
    if (b.insertAfter != nullptr) {
      std::vector<std::string> lines;
      std::string text = b.insertAfter;
      // nl is set in the body before the step expression reads it. A line end at the very end of
      // the text adds no empty line.
      for (std::size_t from = 0, nl; from < text.size(); from = nl + 1) {
        nl = text.find('\n', from);
        // The last piece has no line end after it. Left at npos, nl + 1 would wrap to 0 and the
        // loop would start over; with the size, from goes past the end and the loop stops.
        if (nl == std::string::npos) nl = text.size();
        lines.push_back(text.substr(from, nl - from));
      }
      // The insertion may move the vector's storage, so the iterator is not used after this.
      run.insert(at + 1, lines.begin(), lines.end());
    }
    const std::vector<Violation> v = Check(run);
    ASSERT_FALSE(v.empty()) << "not reported";
    // Only the first violation is compared, since one broken record can make later, unchanged
    // records break rules too.
    EXPECT_EQ(v.front().rule, b.rule) << Describe(v);
  }
}

}  // namespace
}  // namespace gq::bot
