#pragma once
#include <string>
#include <vector>

#include "catalog.h"

namespace gq::mkdata {

// Everything the game needs of the art beyond fitting the containers: picture and glyph sizes,
// panels under the problem text, noses at the fire points, buildings under their aim points,
// scenery, buildings and gorbel frames that never share a pixel, the framed answer window, and
// nothing in the ship lanes or the status row. Returns one message per fault, each naming the
// sprite.
std::vector<std::string> CheckArt(const Art& art);

}  // namespace gq::mkdata
