#pragma once
// Start-up: the sequence that gives the timing values their start values and loads the game's
// pictures and sprite blocks.
#include <cstdint>
#include <string_view>

namespace gq {

struct Game;

// The command keys start-up gives the game, and what the play does with a key by its place among
// them (from 1; DispatchKey): the first two end the game; on the keyboard the next five fire and
// the last one quits, with the joystick (whose button fires) the last one quits.
inline constexpr std::string_view kKeyboardCommandKeys = "TtIiWw \x03";  // Ctrl-C last
inline constexpr std::string_view kJoystickCommandKeys = "Tt\x03";
inline constexpr int kFirstEndKey = 1, kLastEndKey = 2;    // "T", "t"
inline constexpr int kFirstFireKey = 3, kLastFireKey = 7;  // "I", "i", "W", "w", " "
inline constexpr int kKeyboardQuitKey = 8;                 // Ctrl-C
inline constexpr int kJoystickQuitKey = 3;                 // Ctrl-C

// The tick count's two low bytes give the seed: bits 0-7 plus twice bits 8-15 (0..765).
int16_t SeedFromTicks(uint32_t ticks);

// Runs the start-up sequence; the program then enters the title.
void Startup(Game& g);

}  // namespace gq
