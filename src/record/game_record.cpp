#include "record/game_record.h"

namespace gq {

std::string FactText(const Fact& f) {
  return std::to_string(f.first) + (f.operation == FactOperation::Multiply ? " x " : " / ") +
         std::to_string(f.second);
}

const char* OperationName(FactOperation op) {
  return op == FactOperation::Multiply ? "multiply" : "divide";
}

int FactAnswer(const Fact& f) {
  if (f.operation == FactOperation::Multiply) return f.first * f.second;
  return f.second == 0 ? 0 : f.first / f.second;
}

}  // namespace gq
