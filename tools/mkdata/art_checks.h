#pragma once
#include <string>
#include <vector>

#include "catalog.h"

namespace gq::mkdata {

// Everything the game needs of the art beyond fitting the containers: picture and glyph sizes,
// a division sign unlike a per-cent sign, panels under the problem text, noses at the fire
// points, head frames facing their lanes, buildings under their aim points, scenery, buildings
// and gorbel frames that never share a pixel, the answer's plate centred on its cells, and
// scenery clear of everything the game draws over it (the ships' paths, the fire lines, the
// ships' shots, the crash areas, the status row). Returns one message per fault, each naming
// the sprite.
std::vector<std::string> CheckArt(const Art& art);

}  // namespace gq::mkdata
