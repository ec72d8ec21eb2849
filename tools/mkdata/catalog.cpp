/*
 * Loads the pixel maps listed in the catalogue's tables into one Art. Labels and maps keep the
 * tables' order, so a SpriteIndex value finds both a sprite and the label that names it in
 * messages.
 */
#include "catalog.h"

namespace gq::mkdata {

Art ReadArt(const std::string& artDir) {
  Art art;
  for (size_t i = 0; i < kSprites.size(); ++i) {
    std::string path = artDir + "/sprites/" + kSprites[i].file;
    art.spriteLabels[i] = std::string(kSprites[i].name) + " (" + path + ")";
    art.sprites[i] = ReadPixelMap(path, art.spriteLabels[i]);
  }
  for (size_t i = 0; i < kPictures.size(); ++i) {
    std::string path = artDir + "/pictures/" + kPictures[i].file;
    art.pictureLabels[i] = std::string(kPictures[i].name) + " (" + path + ")";
    art.pictures[i] = ReadPixelMap(path, art.pictureLabels[i]);
  }
  return art;
}

}  // namespace gq::mkdata
