#pragma once
// The game's built-in tables, indexed from 1 as the game indexes them (index 0 is unused).
#include <array>
#include <cstdint>

#include "platform/sprite.h"

namespace gq {

// Top-left corner of a lane's 56x27 ship rectangle, by lane 1..3 and step 1..6.
inline constexpr std::array<std::array<int16_t, 7>, 4> ShipPathX = {{
    {},
    {0, 9, 30, 52, 74, 96, 118},
    {0, 9, 30, 52, 74, 96, 118},
    {0, 9, 30, 52, 74, 96, 118},
}};
inline constexpr std::array<std::array<int16_t, 7>, 4> ShipPathY = {{
    {},
    {0, 4, 9, 14, 19, 24, 30},
    {0, 70, 70, 70, 70, 70, 70},
    {0, 144, 137, 130, 123, 116, 110},
}};

// Per ship kind 1..5: the problem text sits at corner + offset + (13, 10), the fire point at
// corner + offset + (45, 15).
inline constexpr std::array<int16_t, 6> TextOffsetX = {0, -1, -3, -3, -3, -5};
inline constexpr std::array<int16_t, 6> TextOffsetY = {0, -1, -2, 0, 1, -6};
// The top row of a ship's problem text, by lane 1..3, step 1..6 and ship kind 1..5; the glyphs
// are kProblemGlyphRows high.
inline constexpr int kProblemGlyphRows = 7;
constexpr int ProblemTextTop(int lane, int step, int kind) {
  return ShipPathY[lane][step] + TextOffsetY[kind] + 10;
}
inline constexpr std::array<int16_t, 6> FireOffsetX = {0, 3, 3, 3, 11, 3};
inline constexpr std::array<int16_t, 6> FireOffsetY = {0, 0, -4, -2, 5, -8};

struct Area {
  int16_t left, width, top, height;
};
struct Point {
  int16_t x, y;
};

// Per building 1..3: where its crash vectors are drawn and where a ship's shot ends.
inline constexpr std::array<Area, 4> BuildingArea = {{
    {},
    {192, 24, 34, 27},
    {224, 24, 6, 38},
    {258, 28, 22, 22},
}};
inline constexpr std::array<Point, 4> BuildingAimPoint = {{{}, {202, 53}, {233, 33}, {264, 39}}};

// Where the play field's sprites are drawn (their top-left corners): the scenery above and below
// the gorbel, each building 1..3, the gorbel's head frames and its firing head.
inline constexpr Point kUpperSceneryCorner = {190, 38};
inline constexpr Point kLowerSceneryCorner = {192, 91};
inline constexpr std::array<Point, 4> BuildingCorner = {{{}, {192, 34}, {224, 6}, {258, 22}}};
inline constexpr Point kHeadCorner = {177, 92};
inline constexpr Point kFiringHeadCorner = {207, 111};

// Passes of the game loop between ship advances, by skill level 1..9.
inline constexpr std::array<int16_t, 10> PaceLimit = {0,   600, 500, 390, 300,
                                                      250, 225, 180, 140, 125};

// The 12x9 splotch burnt into a hit ship.
const SpriteBlock& SplotchSprite();

// The 7x7 glyphs of the digits: DigitGlyphs(0) is the letter "O", DigitGlyphs(1..9) the digits.
const SpriteBlock& DigitGlyphs(int digit);

}  // namespace gq
