#pragma once
// What passes over each pixel of the play field while a game runs: the art must leave these
// places clear (or, for the gorbel's frames, keep them to themselves).
#include <cstdint>
#include <vector>

namespace gq::mkdata {

enum Clear : uint16_t {
  kShipPath = 1 << 0,      // a ship's 56x27 rectangle at some step of its lane
  kFireLine = 1 << 1,      // a pixel of the gorbel's fire lines at some ship (erased black)
  kAttackLine = 1 << 2,    // a pixel of a ship's shot at a building (erased black)
  kCrashArea = 1 << 3,     // a building's crash area (its vectors are erased black)
  kShipField = 1 << 4,     // x 0..190, y 0..183: wiped black after every crash
  kStatusRow = 1 << 5,     // y 184 and below: the status line
  kAnswerWindow = 1 << 6,  // the wanted answer's two cells and a blank pixel around them
};

struct Clearance {
  std::vector<uint16_t> bits = std::vector<uint16_t>(320 * 200, 0);
  uint16_t At(int x, int y) const { return bits[y * 320 + x]; }
};

// The same for every art: it depends only on the game's tables.
const Clearance& FieldClearance();

}  // namespace gq::mkdata
