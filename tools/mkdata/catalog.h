#pragma once
// What the game loads and where it draws it.
#include <array>
#include <string>
#include <vector>

#include "pixel_map.h"

namespace gq::mkdata {

struct SpriteInfo {
  const char* name;  // the block's name in the game
  const char* file;  // its map under art/sprites/
  int integers;      // the game's container size for it
};

// The sixteen blocks of IMAGES.DAT in file order.
inline constexpr std::array<SpriteInfo, 16> kSprites = {{
    {"UpperScenerySprite", "01_upper_scenery.txt", 486},
    {"BuildingSprite1", "02_building1.txt", 105},
    {"BuildingSprite2", "03_building2.txt", 147},
    {"BuildingSprite3", "04_building3.txt", 95},
    {"ShipSprite1", "05_ship1.txt", 143},
    {"ShipSprite2", "06_ship2.txt", 125},
    {"ShipSprite3", "07_ship3.txt", 173},
    {"ShipSprite4", "08_ship4.txt", 186},
    {"ShipSprite5", "09_ship5.txt", 119},
    {"GorbelHead1", "10_head1.txt", 137},
    {"GorbelHead2", "11_head2.txt", 148},
    {"GorbelHead3", "12_head3.txt", 236},
    {"GorbelFiringHead", "13_firing_head.txt", 19},
    {"DivisionGlyph", "14_division_glyph.txt", 16},
    {"MultiplicationGlyph", "15_multiplication_glyph.txt", 17},
    {"LowerScenerySprite", "16_lower_scenery.txt", 1259},
}};

enum SpriteIndex {
  kUpperScenery = 0,
  kBuilding1 = 1,  // buildings 1..3 at kBuilding1 + b - 1
  kShip1 = 4,      // ship kinds 1..5 at kShip1 + k - 1
  kHead1 = 9,      // head frames 1..3 at kHead1 + f - 1
  kFiringHead = 12,
  kDivisionGlyph = 13,
  kMultiplicationGlyph = 14,
  kLowerScenery = 15,
};

struct PictureInfo {
  const char* name;
  const char* file;    // its map under art/pictures/
  const char* output;  // the ScreenImage file made from it
};

inline constexpr std::array<PictureInfo, 3> kPictures = {{
    {"first loading picture", "loading1.txt", "GORBEL1.SCR"},
    {"second loading picture", "loading2.txt", "GORBEL2.SCR"},
    {"title picture", "title.txt", "GORBEL3.SCR"},
}};

inline constexpr const char* kSpriteDataFile = "IMAGES.DAT";

struct Spot {
  int x, y;
};

// Where the round set-up draws the scenery (buildings: at their area's corner) and where the
// head frames, the firing pose and the wanted answer go.
inline constexpr Spot kUpperSceneryAt{190, 38};
inline constexpr Spot kLowerSceneryAt{192, 91};
inline constexpr Spot kHeadAt{177, 92};
inline constexpr Spot kFiringHeadAt{207, 111};
inline constexpr Spot kWantedAnswerAt{228, 130};
inline constexpr Spot kFireLineStart{206, 113};  // the third line starts one pixel lower
inline constexpr int kShipWidth = 56;
inline constexpr int kShipHeight = 27;
inline constexpr int kShipFieldRight = 190;  // the crash wipe clears x 0..190, y 0..183
inline constexpr int kStatusTop = 184;       // text row 24

struct Art {
  std::array<PixelMap, 16> sprites;
  std::array<PixelMap, 3> pictures;
  std::array<std::string, 16> spriteLabels;  // "ShipSprite1 (dir/05_ship1.txt)"
  std::array<std::string, 3> pictureLabels;
};

// Reads every source under artDir/sprites and artDir/pictures.
Art ReadArt(const std::string& artDir);

}  // namespace gq::mkdata
