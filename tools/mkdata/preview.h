#pragma once
#include <string>

#include "catalog.h"

namespace gq::mkdata {

// Writes the previews, 3x upscaled PNGs in the colours the game shows them in: the play field
// at the start of a round, at later steps with kinds 4 and 5, each head frame, the firing pose
// with its fire lines, a ship's shot at a building, and the three pictures.
void WritePreviews(const Art& art, const std::string& dir);

}  // namespace gq::mkdata
