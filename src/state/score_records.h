#pragma once
#include <cstdint>

namespace gq {

struct ScoreRecords {
  int16_t hits = 0;
  int16_t misses = 0;
  int16_t lowHits = 0;  // 1000 from start-up on
  int16_t highHits = 0;
  int16_t lowMisses = 0;  // 1000 from start-up on
  int16_t highMisses = 0;
};

}  // namespace gq
