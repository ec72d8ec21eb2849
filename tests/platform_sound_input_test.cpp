/*
 * Checks the emulated PC's sound, waits, keyboard, game port, clock, random numbers, conversions,
 * error display and trace output against exact values. A test builds its own Pc, with or without a
 * FakeHost, drives it through calls such as PlayTone or WaitFor, then reads back the Pc's fields
 * and what the host recorded. Emulated time is a nanosecond count in pc.clock.now, which tests
 * move by waiting or by assignment. The order of calls inside a test matters, because the tone
 * end, pending break, key buffer and random state carry over from one call to the next.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <regex>
#include <sstream>

#include "expect_error.h"
#include "fake_host.h"
#include "platform/errors.h"
#include "platform/keyboard.h"
#include "platform/sound_input.h"
#include "platform/time_constants.h"
#include "platform/trace.h"
#include "screen_text.h"

namespace gq {
namespace {

using testing::FakeHost;
using testing::RowText;

constexpr Nanos kMilli = kNanosPerMilli;
constexpr Nanos kSecond = kNanosPerSecond;

// The host is given the address of this pc's clock, and pc.host points back at the host. A copy
// would keep pc.host aimed at the source object, so build it in place.
struct PcWithHost {
  Pc pc;
  FakeHost host{&pc.clock.now};
  PcWithHost() { pc.host = &host; }
};

// A tick holds 32 tone units: 0.05 ticks give 1.6 units and become 2, 0.02 give 0.64 and become 1.
// The count stops at 65535, although 65535.99 ticks would be about 2.1 million units.
TEST(PlayToneTest, LengthInUnitsRoundedHalvesUp) {
  struct Case {
    float ticks;
    int64_t units;
  };
  const Case cases[] = {
      {0.02f, 1},        {0.03f, 1},         {0.05f, 2},
      {1, 32},           {0.015625f, 1},  // 0.5 units exactly
      {2047.98f, 65535}, {65535.99f, 65535},
  };
  for (const Case& c : cases) {
    PcWithHost m;
    PlayTone(m.pc, 440, c.ticks);
    ASSERT_EQ(m.host.tones.size(), 1u) << c.ticks;
    EXPECT_EQ(m.host.tones[0].hz, 440);
    EXPECT_EQ(m.host.tones[0].length, ToneUnitsToNanos(c.units)) << c.ticks;
    EXPECT_EQ(m.pc.speaker.toneEnd, ToneUnitsToNanos(c.units));
    EXPECT_EQ(m.pc.clock.now, 0);  // returns at once
    EXPECT_TRUE(m.host.sleeps.empty());
  }
  // A tick lasts 65536/1193182 s, about 54.925 ms, and a 32nd of it is 1.7164 ms. The tolerance is
  // 100 ns.
  EXPECT_NEAR(static_cast<double>(ToneUnitsToNanos(1)), 1.7164e6, 1e2);
}

// PlayTone sleeps until the stored toneEnd, then starts its tone and stores the new end. It
// therefore blocks for the rest of the previous tone, not for its own length.
TEST(PlayToneTest, EachToneWaitsForThePreviousOne) {
  PcWithHost m;
  PlayTone(m.pc, 38, 0.03f);
  WaitFor(m.pc, 300'000);  // part of the first unit passes
  PlayTone(m.pc, 38, 0.05f);
  const Nanos oneUnit = ToneUnitsToNanos(1);
  ASSERT_EQ(m.host.tones.size(), 2u);
  EXPECT_EQ(m.host.tones[0].at, 0);
  EXPECT_EQ(m.host.tones[1].at, oneUnit);
  // Sleeps are recorded as absolute wake-up times, not durations, so the 300,000 ns already waited
  // do not show.
  EXPECT_EQ(m.host.sleeps.back(), oneUnit);
  EXPECT_EQ(m.pc.clock.now, oneUnit);
  EXPECT_EQ(m.pc.speaker.toneEnd, oneUnit + ToneUnitsToNanos(2));

  // A tone that has played out is not waited for.
  WaitFor(m.pc, 10 * kMilli);
  // The second tone ended after three units, about 5.15 ms, and the clock is now past 11 ms.
  const Nanos now = m.pc.clock.now;
  PlayTone(m.pc, 100, 1);
  EXPECT_EQ(m.host.tones.back().at, now);
}

// A length that rounds to zero units acts as an off switch: no tone is recorded and the call does
// not wait for the one in progress.
TEST(PlayToneTest, ZeroUnitsSilenceAtOnce) {
  PcWithHost m;
  PlayTone(m.pc, 40, 1);
  PlayTone(m.pc, 40, 0.01f);  // 0.32 units
  EXPECT_EQ(m.host.tones.size(), 1u);
  EXPECT_EQ(m.host.silenced, 1);
  EXPECT_EQ(m.pc.speaker.toneEnd, 0);  // the tone in progress is forgotten
  EXPECT_EQ(m.pc.clock.now, 0);
  PlayTone(m.pc, 40, 0);
  EXPECT_EQ(m.host.silenced, 2);
}

// Frequencies 37 to 32767 and lengths from 0 to just under 65536 ticks are accepted. The length is
// checked before rounding: -0.01 would round to zero units, yet it is an error and not a silence.
// NaN compares false with any bound, so a check made only of "too low" and "too high" tests would
// let it through.
TEST(PlayToneTest, ArgumentsOutOfRange) {
  const std::pair<int, float> bad[] = {
      {36, 1},
      {0, 1},
      {-40, 1},
      {32768, 1},
      {440, -0.01f},
      {440, 65536},
      {440, 1e9f},
      {440, std::numeric_limits<float>::quiet_NaN()},
      {440, std::numeric_limits<float>::infinity()},
  };
  for (const auto& [f, d] : bad) {
    PcWithHost m;
    ExpectError(kIllegalFunctionCall, [&] { PlayTone(m.pc, f, d); });
    EXPECT_TRUE(m.host.tones.empty()) << f << " " << d;
  }
  PcWithHost m;
  PlayTone(m.pc, 37, 1);
  PlayTone(m.pc, 32767, 1);
  EXPECT_EQ(m.host.tones.size(), 2u);
}

// PressBreak cuts the sound at once but only leaves a flag behind. The next tone of nonzero length
// turns that flag into the *Break error.
TEST(PlayToneTest, PendingBreakEndsTheProgram) {
  PcWithHost m;
  PlayTone(m.pc, 440, 2);
  PressBreak(m.pc);
  EXPECT_EQ(m.host.silenced, 1);
  EXPECT_EQ(m.pc.speaker.toneEnd, 0);

  PlayTone(m.pc, 440, 0);  // a zero-length tone does not look at the break
  EXPECT_TRUE(m.pc.keyboard.breakPending);
  try {
    PlayTone(m.pc, 440, 1);
    ADD_FAILURE() << "no *Break";
  } catch (const RunTimeError& e) {
    EXPECT_STREQ(e.what(), "*Break");
    EXPECT_EQ(e.location(), "");
  }
  // Throwing uses up the flag, so one press raises one error, and the interrupted call adds no
  // tone.
  EXPECT_FALSE(m.pc.keyboard.breakPending);
  EXPECT_EQ(m.host.tones.size(), 1u);
}

// Without a host, waiting simply advances the clock. The second trace line is stamped with 32
// units, the moment its tone starts, so the event has to be written after the wait.
TEST(PlayToneTest, WorksWithoutAHostAndTraces) {
  Pc pc;
  std::ostringstream out;
  pc.trace.out = &out;
  PlayTone(pc, 440, 1);
  PlayTone(pc, 880, 0.05f);
  EXPECT_EQ(pc.clock.now, ToneUnitsToNanos(32));
  EXPECT_EQ(out.str(),
            "{\"t\":0.000,\"ev\":\"tone\",\"freq\":440,\"units\":32}\n"
            "{\"t\":" +
                JsonMillis(ToneUnitsToNanos(32)) + ",\"ev\":\"tone\",\"freq\":880,\"units\":2}\n");
}

TEST(WaitTest, WaitForAndWaitForInput) {
  PcWithHost m;
  WaitFor(m.pc, 0);
  WaitFor(m.pc, -5);
  EXPECT_TRUE(m.host.sleeps.empty());
  WaitFor(m.pc, 7);
  WaitFor(m.pc, 3);
  EXPECT_EQ(m.host.sleeps, (std::vector<Nanos>{7, 10}));
  EXPECT_EQ(m.pc.clock.now, 10);

  m.host.inputArrivesAt = 5;  // never moves the clock back
  WaitForInput(m.pc);
  EXPECT_EQ(m.pc.clock.now, 10);
  m.host.inputArrivesAt = 2 * kSecond;
  WaitForInput(m.pc);
  EXPECT_EQ(m.pc.clock.now, 2 * kSecond);

  // Time can pass without a host, but no input can arrive, so WaitForInput ends the program
  // instead of blocking.
  Pc alone;
  WaitFor(alone, 12);
  EXPECT_EQ(alone.clock.now, 12);
  EXPECT_THROW(WaitForInput(alone), ProgramEnd);
}

// A key is a string: one character, or a zero byte and a scan code for an extended key. PollKey
// takes the oldest and returns an empty string when none is left. A push into a full buffer is
// dropped and displaces nothing.
TEST(KeyboardTest, TypeAheadBufferHoldsFifteenInOrder) {
  Pc pc;
  EXPECT_EQ(PollKey(pc), "");
  for (char c = 'a'; c < 'a' + 16; ++c) PushKey(pc.keyboard, std::string(1, c));
  EXPECT_EQ(pc.keyboard.keys.size(), 15u);  // the 16th is lost
  for (char c = 'a'; c < 'a' + 15; ++c) EXPECT_EQ(PollKey(pc), std::string(1, c));
  EXPECT_EQ(PollKey(pc), "");

  PushKey(pc.keyboard, ExtendedKey(scan::kF1));
  PushKey(pc.keyboard, "\x03");
  // The explicit length is needed because a string made from the bare literal would stop at its
  // leading zero byte.
  EXPECT_EQ(PollKey(pc), std::string("\0\x3b", 2));
  EXPECT_EQ(PollKey(pc), "\x03");
}

// A pending break is kept apart from typed keys, which is why it outlives the flush and overtakes
// the queue. PollKey reports it once.
TEST(KeyboardTest, FlushAndBreak) {
  Pc pc;
  PushKey(pc.keyboard, "x");
  PushKey(pc.keyboard, "y");
  PressBreak(pc);
  FlushKeyboard(pc);
  EXPECT_EQ(PollKey(pc), "\x03");  // the break survives the flush
  EXPECT_EQ(PollKey(pc), "");

  PushKey(pc.keyboard, "x");
  PressBreak(pc);
  EXPECT_EQ(PollKey(pc), "\x03");  // the break comes before the keys typed earlier
  EXPECT_EQ(PollKey(pc), "x");
}

TEST(KeyboardTest, KeyNamesBothWays) {
  struct Case {
    const char* name;
    std::string key;
  };
  const Case cases[] = {
      {"enter", "\r"},
      {"esc", "\x1b"},
      {"backspace", "\b"},
      {"tab", "\t"},
      {"space", " "},
      {"ctrl-a", "\x01"},
      {"ctrl-c", "\x03"},
      {"ctrl-p", "\x10"},
      {"ctrl-z", "\x1a"},
      {"f1", std::string("\0\x3b", 2)},
      {"f10", std::string("\0\x44", 2)},
      {"up", ExtendedKey(72)},
      {"down", ExtendedKey(80)},
      {"left", ExtendedKey(75)},
      {"right", ExtendedKey(77)},
      {"home", ExtendedKey(71)},
      {"end", ExtendedKey(79)},
      {"pgup", ExtendedKey(73)},
      {"pgdn", ExtendedKey(81)},
      {"ins", ExtendedKey(82)},
      {"del", ExtendedKey(83)},
      {"a", "a"},
      {"T", "T"},
      {"%", "%"},
      {"~", "~"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(KeyFromName(c.name), c.key) << c.name;
    EXPECT_EQ(KeyName(c.key), c.name) << c.name;
  }
  // Names of keys that also have a control-key name.
  EXPECT_EQ(KeyFromName("ctrl-h"), "\b");
  // Several names may lead to one key, but a key gives back a single name: ctrl-h and backspace
  // are both byte 8, and backspace wins. Such aliases cannot go in the two-way table above.
  EXPECT_EQ(KeyName("\b"), "backspace");
  EXPECT_EQ(KeyName("\x0d"), "enter");
  EXPECT_EQ(KeyFromName(" "), " ");

  for (const char* bad : {"", "f0", "f11", "f01", "ctrl-1", "ctrl-", "bogus", "\x01"}) {
    EXPECT_EQ(KeyFromName(bad), std::nullopt) << bad;
  }
  // F10 is scan code 68, so 69 lies just past the function keys. The size is printed on failure
  // because some of these keys are unprintable.
  for (const std::string& unnamed :
       {std::string(), std::string("\x7f"), std::string("\x1c"), std::string(1, '\0'),
        ExtendedKey(99), ExtendedKey(69), std::string("ab")}) {
    EXPECT_EQ(KeyName(unnamed), "") << unnamed.size();
  }
}

// The button bit is active low: held, it clears 0x10 and 0xFF becomes 0xEF. Without a host the
// port reads as released.
TEST(GamePortTest, ButtonClearsBitFour) {
  Pc alone;
  EXPECT_EQ(GamePortByte(alone), 0xFF);
  PcWithHost m;
  EXPECT_EQ(GamePortByte(m.pc), 0xFF);
  m.host.buttonHeld = true;
  EXPECT_EQ(GamePortByte(m.pc), 0xEF);
}

// The time since SetClock is rounded with halves going up. The result does not wrap at midnight,
// so half a second after 23:59:59 reads 24:00:00.
TEST(ClockTest, ReadsTheNearestSecond) {
  struct Case {
    const char* set;
    Nanos after;
    const char* reads;
  };
  const Case cases[] = {
      {"00:00:00", 89'600 * kMilli, "00:01:30"},
      {"00:00:00", 89'400 * kMilli, "00:01:29"},
      {"00:00:00", 119'490 * kMilli, "00:01:59"},
      {"00:00:00", 119'500 * kMilli, "00:02:00"},
      {"00:00:00", 0, "00:00:00"},
      {"23:59:59", 499 * kMilli, "23:59:59"},
      {"23:59:59", 500 * kMilli, "24:00:00"},
      {"12:34:56", 3600 * kSecond, "13:34:56"},
  };
  for (const Case& c : cases) {
    Pc pc;
    pc.clock.now = 17 * kSecond + 3;  // the set counts from the current emulated time
    SetClock(pc, c.set);
    pc.clock.now += c.after;
    EXPECT_EQ(ReadClock(pc), c.reads) << c.set << " + " << c.after;
  }
}

// Until SetClock is called, the time of day is startTicks converted to nanoseconds plus the
// emulated time. Here that is about 3599.59 + 61.4 = 3660.99 s, which reads 01:01:01.
TEST(ClockTest, BeforeAnySetRunsFromTheStartTicks) {
  Pc pc;
  pc.clock.startTicks = 65536;  // 3600.0 s in whole ticks
  pc.clock.now = 61 * kSecond + 400 * kMilli;
  const Nanos start = TicksToNanos(65536);
  EXPECT_EQ(start, 65536LL * 65536 * kSecond / 1193182);
  // In whole hundredths this is 366099: 3660 seconds with 99 left over, so the second is rounded
  // up to 3661.
  const int64_t hundredths = (start + pc.clock.now) / (10 * kMilli);
  const int64_t seconds = hundredths / 100 + (hundredths % 100 >= 50);
  char want[32];
  std::snprintf(want, sizeof want, "%02d:%02d:%02d", int(seconds / 3600), int(seconds / 60 % 60),
                int(seconds % 60));
  EXPECT_EQ(ReadClock(pc), want);
  EXPECT_EQ(ReadClock(Pc{}), "00:00:00");
}

// The last text has the right length but a shifted layout, so a length check alone would accept
// it. 24:00:00 is refused although ReadClock can produce it, so not every reading can be set
// again.
TEST(ClockTest, MalformedTextIsAnError) {
  for (const char* bad : {"", "0:00:00", "00:00", "00-00-00", "24:00:00", "00:60:00", "00:00:60",
                          "ab:cd:ef", "00:00:000", " 00:00:0"}) {
    Pc pc;
    ExpectError(kIllegalFunctionCall, [&] { SetClock(pc, bad); });
    EXPECT_FALSE(pc.clock.wasSet) << bad;
  }
}

// The counter is startTicks plus the whole ticks elapsed, modulo 1573040. Ten days hold 15,730,426
// whole ticks, which leaves 26. The extra nanosecond in two cases makes up for TicksToNanos
// rounding down, which would leave the last tick unfinished.
TEST(ClockTest, TickCounter) {
  struct Case {
    uint32_t startTicks;
    Nanos now;
    uint32_t ticks;
  };
  const Case cases[] = {
      {100, 0, 100},
      {100, TicksToNanos(5) + 1, 105},
      {0, kSecond, 18},
      {0, 36'000 * kSecond, 655'434},       // past where now * 1193182 fits 64 bits
      {1'573'039, TicksToNanos(1) + 1, 0},  // a day of ticks rolls over
      {0, 240LL * 3600 * kSecond, 26},      // ten days: a day is 1573040.4 ticks
      {0, std::numeric_limits<Nanos>::max(), 271'750},
  };
  for (const Case& c : cases) {
    Pc pc;
    pc.clock.startTicks = c.startTicks;
    pc.clock.now = c.now;
    EXPECT_EQ(ReadTickCounter(pc), c.ticks) << c.startTicks << " + " << c.now;
  }
}

// RandomUnit steps the 24-bit state first, then returns it divided by 2^24. A float holds 24
// significant bits, so the results can be compared exactly.
TEST(RandomTest, SequenceFromSeedZero) {
  Pc pc;
  EXPECT_EQ(pc.random.x, 5u);
  SeedRandom(pc, 0);
  EXPECT_EQ(pc.random.x, 5u);
  const uint32_t want[] = {2814644, 2987687, 9123534};
  for (uint32_t x : want) {
    const float r = RandomUnit(pc);
    EXPECT_EQ(pc.random.x, x);
    EXPECT_EQ(r, static_cast<float>(x / 16777216.0));
  }
  EXPECT_NEAR(static_cast<float>(want[2]) / 16777216.0f, 0.54381f, 1e-5);
}

// The low byte of the state survives seeding: 0x123456 seeded with -1, or 0xFFFF, becomes
// 0xFFFF56. The same seed therefore repeats a sequence only if that byte was also the same.
TEST(RandomTest, SeedReplacesBitsEightToTwentyThree) {
  Pc pc;
  pc.random.x = 0x123456;
  SeedRandom(pc, -1);
  EXPECT_EQ(pc.random.x, 0xFFFF56u);
  SeedRandom(pc, 0x0102);
  EXPECT_EQ(pc.random.x, 0x010256u);

  pc.random.x = 0xFFFFFF;  // the largest state still gives a value below 1
  const float r = RandomUnit(pc);
  EXPECT_LT(r, 1.0f);
  EXPECT_LT(pc.random.x, 1u << 24);
}

// Halves go away from zero, not to even. The range is judged after rounding: 32767.4 passes as
// 32767, while 32767.5 would become 32768 and overflows.
TEST(ConversionTest, RoundToInteger) {
  struct Case {
    float v;
    int16_t want;
  };
  const Case cases[] = {
      {0.5f, 1},         {1.5f, 2},        {2.5f, 3},           {47.5f, 48},
      {-2.5f, -3},       {-0.5f, -1},      {0.49f, 0},          {-0.49f, 0},
      {32767.4f, 32767}, {-32768, -32768}, {-32768.4f, -32768}, {1e-30f, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(RoundToInteger(c.v), c.want) << c.v;
  for (float bad : {32767.5f, -32768.5f, 40000.0f, 1e30f, std::numeric_limits<float>::infinity(),
                    std::numeric_limits<float>::quiet_NaN()}) {
    ExpectError(kOverflow, [&] { RoundToInteger(bad); });
  }
}

// Flooring differs from a plain cast below zero: -0.5 gives -1, not 0. It also moves the limits,
// since 32767.9 fits but -32768.5 would need -32769.
TEST(ConversionTest, FloorToInteger) {
  struct Case {
    float v;
    int16_t want;
  };
  const Case cases[] = {
      {2.99f, 2}, {-0.5f, -1}, {47.99f, 47}, {0, 0}, {-3, -3}, {32767.9f, 32767}, {-32768, -32768},
  };
  for (const Case& c : cases) EXPECT_EQ(FloorToInteger(c.v), c.want) << c.v;
  for (float bad : {32768.0f, -32768.5f, -1e30f, std::numeric_limits<float>::quiet_NaN()}) {
    ExpectError(kOverflow, [&] { FloorToInteger(bad); });
  }
}

TEST(RunTimeErrorTest, LocationCodes) {
  const std::regex form("[0-9A-F]{4}:[0-9A-F]{4}");
  EXPECT_TRUE(std::regex_match(LocationCode("DrawSprite"), form));
  EXPECT_TRUE(std::regex_match(LocationCode(""), form));
  EXPECT_EQ(LocationCode("DrawSprite"), LocationCode("DrawSprite"));
  EXPECT_NE(LocationCode("DrawSprite"), LocationCode("CaptureSprite"));
  try {
    RaiseError(kOverflow, "RoundToInteger");
    ADD_FAILURE();
  } catch (const RunTimeError& e) {
    EXPECT_STREQ(e.what(), "Overflow");
    EXPECT_EQ(e.location(), LocationCode("RoundToInteger"));
  }
}

// The message starts on the row below the cursor. With an address the cursor ends two rows
// further, 5 to 6 to 8; a break has no address and ends one row further, 3 to 4 to 5.
TEST(RunTimeErrorTest, ShownOnTheGraphicsScreen) {
  PcWithHost m;
  SetGraphicsMode(m.pc.screen);
  FillBox(m.pc.screen, 0, 0, 319, 199, 1);
  PlayTone(m.pc, 440, 1);
  SetTextCursor(m.pc.screen, 5, 10);
  ShowRunTimeError(m.pc, RunTimeError(kFileNotFound, "1234:ABCD"));
  EXPECT_EQ(RowText(m.pc.screen, 6, 1, 35), "File not found at address 1234:ABCD");
  EXPECT_EQ(RowText(m.pc.screen, 6, 36, 1), "?");  // the rest of the row keeps the picture
  EXPECT_EQ(m.pc.screen.cursorRow, 8);
  EXPECT_EQ(m.pc.screen.cursorColumn, 1);
  EXPECT_EQ(m.host.silenced, 1);
  EXPECT_EQ(m.pc.speaker.toneEnd, m.pc.clock.now);

  SetTextCursor(m.pc.screen, 3, 7);
  ShowRunTimeError(m.pc, RunTimeError(kBreak, ""));
  EXPECT_EQ(RowText(m.pc.screen, 4, 1, 6), "*Break");
  EXPECT_EQ(m.pc.screen.cursorRow, 5);
  EXPECT_EQ(m.pc.screen.cursorColumn, 1);

  // At the bottom the picture scrolls; nothing throws.
  SetTextCursor(m.pc.screen, 25, 30);
  ShowRunTimeError(m.pc, RunTimeError(kIllegalFunctionCall, "0000:0000"));
  // 42 characters: the line wraps, and three line ends scroll it up to row 22.
  EXPECT_EQ(RowText(m.pc.screen, 22, 1, 40), "Illegal function call at address 0000:00");
  EXPECT_EQ(RowText(m.pc.screen, 23, 1, 3), "00 ");
  EXPECT_EQ(m.pc.screen.cursorRow, 25);
}

// The version is read after the setup, so only ExitProgram can have raised it. The call leaves by
// exception, so nothing placed after it would run.
TEST(ExitProgramTest, RestoresTheStartModeAndEnds) {
  PcWithHost m;
  SetGraphicsMode(m.pc.screen);
  SetTextCursor(m.pc.screen, 4, 9);
  PlayTone(m.pc, 440, 1);
  const uint64_t version = m.pc.screen.version;
  EXPECT_THROW(ExitProgram(m.pc), ProgramEnd);
  EXPECT_EQ(m.pc.screen.mode, DisplayMode::Initial);
  EXPECT_GT(m.pc.screen.version, version);
  EXPECT_EQ(m.pc.screen.cursorRow, 5);
  EXPECT_EQ(m.host.silenced, 1);
}

// Digits below a microsecond are cut, not rounded: 1,999,999 ns gives 1.999, so no event is
// stamped later than it happened.
TEST(TraceTest, JsonMillisTruncatesToMicroseconds) {
  struct Case {
    Nanos t;
    const char* text;
  };
  const Case cases[] = {
      {0, "0.000"},
      {999, "0.000"},
      {1000, "0.001"},
      {1'999'999, "1.999"},
      {1'000'000, "1.000"},
      {1'234'567'890, "1234.567"},
      {86'400'000'000'000, "86400000.000"},
  };
  for (const Case& c : cases) EXPECT_EQ(JsonMillis(c.t), c.text) << c.t;
}

// Control characters use the long form with four upper-case hex digits, even where JSON has a
// short one. The length 4 keeps the final zero byte in the input.
TEST(TraceTest, JsonStringEscapes) {
  EXPECT_EQ(JsonString(""), "\"\"");
  EXPECT_EQ(JsonString("a\"b\\c"), "\"a\\\"b\\\\c\"");
  EXPECT_EQ(JsonString(std::string("\n\t\x01\0", 4)), "\"\\u000A\\u0009\\u0001\\u0000\"");
  EXPECT_EQ(JsonString("ok /~"), "\"ok /~\"");
}

// Fields appear in call order after t and ev. No call closes the line, yet it must be complete
// once the statement ends. NaN becomes null because JSON has no such number.
TEST(TraceTest, EventLinesKeepFieldOrder) {
  std::ostringstream out;
  Trace trace{&out};
  TraceEvent(trace, 1'500'000, "key")
      .Str("key", "a\"")
      .Int("n", -3)
      .Bool("held", true)
      .Bool("up", false)
      .Num("f", 0.5)
      .Num("bad", std::nan(""));
  EXPECT_EQ(out.str(),
            "{\"t\":1.500,\"ev\":\"key\",\"key\":\"a\\\"\",\"n\":-3,\"held\":true,\"up\":false,"
            "\"f\":0.5,\"bad\":null}\n");

  Trace off;
  TraceEvent(off, 0, "x").Int("n", 1).Str("s", "t");  // nothing to write to: no effect
  Pc pc;
  pc.clock.now = 2'000'000;
  pc.trace.out = &out;
  // Empties the shared buffer so that the next check sees only the line from Emit, which takes its
  // time from pc.clock.
  out.str("");
  Emit(pc, "start");
  EXPECT_EQ(out.str(), "{\"t\":2.000,\"ev\":\"start\"}\n");
}

}  // namespace
}  // namespace gq
