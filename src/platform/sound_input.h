#pragma once
// Sound, input, clock, random numbers and the end of the program: the PC services that need
// the whole machine (its devices and its host).
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/errors.h"
#include "platform/pc.h"

namespace gq {

// Starts a square-wave tone of frequency Hz for ticks clock ticks, after waiting for the tone
// in progress; a length that rounds to 0 units silences the speaker at once.
void PlayTone(Pc& pc, int frequency, float ticks);
void SilenceSpeaker(Pc& pc);

std::string PollKey(Pc& pc);
void FlushKeyboard(Pc& pc);
// A Ctrl-Break press: silences the speaker and is remembered for the next PollKey.
void PressBreak(Pc& pc);

// The game-port status byte: bit 4 (kButton1Bit) is 0 while joystick button 1 is held.
inline constexpr uint8_t kButton1Bit = 0x10;
uint8_t GamePortByte(Pc& pc);

void SetClock(Pc& pc, std::string_view text);
std::string ReadClock(const Pc& pc);
uint32_t ReadTickCounter(const Pc& pc);

void SeedRandom(Pc& pc, int16_t n);
float RandomUnit(Pc& pc);
// Nearest integer, halves away from zero; "Overflow" outside the 16-bit range.
int16_t RoundToInteger(float v);
// Largest integer not above v; "Overflow" outside the 16-bit range.
int16_t FloorToInteger(float v);

// Lets emulated time run on by d: the host keeps to the schedule (sleeps) meanwhile.
void WaitFor(Pc& pc, Nanos d);
// A wait loop found no input: let the host wait until input may have arrived.
void WaitForInput(Pc& pc);

// Shows a run-time error as the PC does: a line end, the message, " at address " and the
// location, two line ends, on the graphics screen; the speaker is silenced.
void ShowRunTimeError(Pc& pc, const RunTimeError& error);

// Ends the program: a new text row, the display mode of the start restored, the speaker
// silenced. Throws ProgramEnd{0}.
[[noreturn]] void ExitProgram(Pc& pc);

}  // namespace gq
