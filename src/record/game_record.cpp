#include "record/game_record.h"

#include <algorithm>

namespace gq {

FactTally& FactTally::operator+=(const FactTally& o) {
  shown += o.shown;
  hit += o.hit;
  firedAtWrongly += o.firedAtWrongly;
  reachedBuilding += o.reachedBuilding;
  asked += o.asked;
  found += o.found;
  firstChance += o.firstChance;
  foundElsewhere += o.foundElsewhere;
  foundMs.insert(foundMs.end(), o.foundMs.begin(), o.foundMs.end());
  for (const auto& [f, n] : o.takenFor) takenFor[f] += n;
  return *this;
}

int JudgedAsks(const FactTally& t) {
  return t.asked - t.foundElsewhere;
}

int MedianFoundMs(const FactTally& t) {
  if (t.foundMs.empty()) return -1;
  std::vector<int> ms = t.foundMs;
  const std::size_t mid = ms.size() / 2;
  std::nth_element(ms.begin(), ms.begin() + static_cast<std::ptrdiff_t>(mid), ms.end());
  const int upper = ms[mid];
  if (ms.size() % 2 == 1) return upper;
  const int lower = *std::max_element(ms.begin(), ms.begin() + static_cast<std::ptrdiff_t>(mid));
  return static_cast<int>((static_cast<int64_t>(lower) + upper) / 2);
}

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
