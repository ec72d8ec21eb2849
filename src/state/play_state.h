/*
 * Plain records of a game in play: one PlayState holds the counters and lane numbers, with a
 * LaneState per lane, all zero or empty until other code fills them.
 */
#pragma once
#include <array>
#include <cstdint>
#include <string>

namespace gq {

enum class Operation : int16_t { Multiply = 0, Divide = 1 };

struct LaneState {
  Operation operation = Operation::Multiply;
  int16_t answer = 0;
  std::string firstOperandText;
  std::string secondOperandText;
  int16_t shipKind = 0;
  int16_t step = 0;
};

struct PlayState {
  int16_t roundNumber = 0;
  bool keepField = false;
  int16_t pacingCounter = 0;
  int16_t wantedAnswer = 0;
  int16_t headFrame = 0;
  int16_t targetLane = 0;
  int16_t pendingAdvanceLane = 0;
  int16_t advancingLane = 0;
  int16_t endMinute = 0;
  int16_t startSecond = 0;
  // Four slots let a lane's number serve directly as its index.
  std::array<LaneState, 4> lanes{};  // lanes[1..3]; lane 1 is the top lane
};

}  // namespace gq
