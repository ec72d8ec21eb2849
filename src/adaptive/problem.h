#pragma once
// The problems adaptive practice deals, as the ships print them: "7 X 8" is {false, 7, 8},
// "56 % 7" is {true, 56, 7}. Plain values, no game or host types.
#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace gq::adaptive {

struct Problem {
  bool divide = false;
  int first = 0;   // the first number as printed: a factor, or the dividend
  int second = 0;  // the factor after the X (the table), or the divisor
  auto operator<=>(const Problem&) const = default;
};

// The product, or the whole quotient.
int Answer(const Problem& p);
// "7x8", "56%7": the problem in a script's "# adaptive" line.
std::string ScriptText(const Problem& p);
// Reads ScriptText back; nullopt for anything the game could never deal (a divisor of 0, a
// dividend that is not a multiple of its divisor, numbers out of the game's ranges).
std::optional<Problem> ParseScriptText(std::string_view text);
// "7 X 8 = 56", "56 % 7 = 8": the problem with its answer, in the game's lettering.
std::string AnswerText(const Problem& p);

enum class Ops : int8_t { Both, Multiply, Divide };

// What the settings let the game deal: first numbers 0..range, the tables (bit n: table n, any
// of 1..9; 0 for every second number the range gives) and the operations.
struct Scope {
  int range = 9;
  uint16_t tables = 0;
  Ops ops = Ops::Both;
};

// Every problem of the scope, in the teaching order.
std::vector<Problem> ScopeProblems(const Scope& scope);
// The problem's place in the teaching order (smaller first), whatever the scope.
int TeachingRank(const Problem& p);
// A problem of the first tables of the teaching order (one of its two factors is), which a
// beginner is expected to know.
bool IsOpeningProblem(const Problem& p);
// The stage of the teaching order the fact belongs to, by the later of its two factors: 0 the
// first tables, 1 the 9s, 3s, 4s and the squares, 2 the 6s, 7s and 8s.
int TeachingStage(const Problem& p);
// The multiplication a division undoes: 56 % 7 undoes 8 x 7.
Problem MultiplicationOf(const Problem& division);

}  // namespace gq::adaptive
