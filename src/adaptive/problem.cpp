/*
 * Works out a problem's answer, its text forms and its place in the teaching order. The order
 * rests on the two factors, so for a division the quotient from Answer stands in for the first
 * one. ScopeProblems lists what the settings allow and sorts it by TeachingRank.
 */
#include "adaptive/problem.h"

#include <algorithm>
#include <charconv>

#include "adaptive/adaptive_numbers.h"

namespace gq::adaptive {

int Answer(const Problem& p) {
  if (!p.divide) return p.first * p.second;
  return p.second == 0 ? 0 : p.first / p.second;
}

std::string ScriptText(const Problem& p) {
  return std::to_string(p.first) + (p.divide ? "%" : "x") + std::to_string(p.second);
}

std::optional<Problem> ParseScriptText(std::string_view text) {
  const std::size_t op = text.find_first_of("x%");
  if (op == std::string_view::npos || op == 0 || op + 1 >= text.size()) return std::nullopt;
  Problem p;
  p.divide = text[op] == '%';
  auto number = [](std::string_view digits, int& out) {
    // Two digits are enough for the largest dividend, 81, and keep the number far from overflow.
    if (digits.size() > 2) return false;
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), out);
    // The whole text must be used up, so "7a" fails instead of being read as 7.
    return ec == std::errc() && end == digits.data() + digits.size();
  };
  if (!number(text.substr(0, op), p.first) || !number(text.substr(op + 1), p.second)) {
    return std::nullopt;
  }
  // from_chars accepts a minus sign, so "-5" gets this far.
  if (p.first < 0 || p.second < 0 || p.second > 9) return std::nullopt;
  if (!p.divide) {
    if (p.first > 9) return std::nullopt;
  } else if (p.second == 0 || p.first % p.second != 0 || p.first / p.second > 9) {
    return std::nullopt;
  }
  return p;
}

std::string AnswerText(const Problem& p) {
  return std::to_string(p.first) + (p.divide ? " % " : " X ") + std::to_string(p.second) + " = " +
         std::to_string(Answer(p));
}

namespace {

int TablePlace(int table) {
  const auto* at = std::find(kTableOrder.begin(), kTableOrder.end(), table);
  // A number not in the order gets 10, a place after every table.
  return static_cast<int>(at - kTableOrder.begin());
}

}  // namespace

Problem MultiplicationOf(const Problem& division) {
  return {false, Answer(division), division.second};
}

int TeachingRank(const Problem& p) {
  const int table = p.second;
  const int factor = p.divide ? Answer(p) : p.first;
  int place = TablePlace(table);
  // Within a table: its products, then its divisions (each after its product); the squares of
  // later tables join the square-learning stage.
  int part = p.divide ? 1 : 0;
  // 6 x 6 moves from the 6s to just behind the divisions of the 4s; 36 % 6 stays with the 6s.
  if (!p.divide && factor == table && place > TablePlace(kSquaresAfterTable)) {
    place = TablePlace(kSquaresAfterTable);
    part = 2;
  }
  // The factor is a single digit, so it only orders problems within a part: 7 x 8 gives (9 * 3 +
  // 0) * 10 + 7 = 277, and 56 % 7 gives (8 * 3 + 1) * 10 + 8 = 258.
  return (place * 3 + part) * 10 + factor;
}

bool IsOpeningProblem(const Problem& p) {
  // 7 x 2 and 14 % 7 are facts of the 2s as much as 2 x 7 is.
  const int factor = p.divide ? Answer(p) : p.first;
  return TablePlace(p.second) < kOpeningTables || TablePlace(factor) < kOpeningTables;
}

int TeachingStage(const Problem& p) {
  if (IsOpeningProblem(p)) return 0;
  const int factor = p.divide ? Answer(p) : p.first;
  // Squares leave before the place test, which would put 7 x 7 in stage 2.
  if (factor == p.second) return 1;
  const bool late =
      std::max(TablePlace(p.second), TablePlace(factor)) > TablePlace(kSquaresAfterTable);
  return late ? 2 : 1;
}

std::vector<Problem> ScopeProblems(const Scope& scope) {
  std::vector<Problem> problems;
  for (int b = 0; b <= 9; ++b) {
    // Chosen tables replace the range for the second number only: range 5 with table 7 gives 0 x 7
    // to 5 x 7.
    const bool chosen = scope.tables == 0 ? b <= scope.range : (scope.tables >> b & 1u) != 0;
    if (!chosen) continue;
    for (int a = 0; a <= scope.range; ++a) {
      if (scope.ops != Ops::Divide) problems.push_back({false, a, b});
      // The dividend is built from the quotient a, so each division comes out even, and table 0
      // gives none.
      if (scope.ops != Ops::Multiply && b >= 1) problems.push_back({true, a * b, b});
    }
  }
  std::stable_sort(problems.begin(), problems.end(), [](const Problem& x, const Problem& y) {
    return TeachingRank(x) < TeachingRank(y);
  });
  return problems;
}

}  // namespace gq::adaptive
