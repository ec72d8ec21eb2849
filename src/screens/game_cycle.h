#pragma once

namespace gq {

struct Game;
enum class Next;

// Runs one step of the program and returns the next.
Next RunStep(Game& g, Next step);

// Start-up, then the chain of screens and play operations, each handing on to the next, until
// the program ends (ProgramEnd or RunTimeError propagate to the caller).
[[noreturn]] void RunGameProgram(Game& g);

}  // namespace gq
