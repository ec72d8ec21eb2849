#pragma once
// A 320x200 pixel canvas with the game's drawing operations, for checks and previews.
#include <map>
#include <string>
#include <string_view>

#include "catalog.h"
#include "pixel_map.h"

namespace gq::mkdata {

enum class Mode { Xor, Copy };

// Combines the map into the canvas with its top-left pixel at (x, y); fails, naming `label`,
// when any part of it would leave the screen.
void DrawMap(PixelMap& canvas, const PixelMap& map, int x, int y, Mode mode,
             const std::string& label);

// The game's line: clamped end points, Bresenham from the first point, equal deltas on y.
void DrawLine(PixelMap& canvas, int x1, int y1, int x2, int y2, int color);

// Text in the 8x8 font at a 1-based text cell, value 3 on 0, whole cells replaced.
void PrintText(PixelMap& canvas, int row, int column, std::string_view text);

// The glyphs of " O123456789X%": the built-in digits and the two signs of the art.
using Glyphs = std::map<char, PixelMap>;
Glyphs MakeGlyphs(const Art& art);
void DrawGlyphText(PixelMap& canvas, const Glyphs& glyphs, std::string_view text, int x, int y);

// The play field as the round set-up draws it on a clear screen: the scenery, the buildings,
// the gorbel and its firing pose.
void DrawPlayField(PixelMap& canvas, const Art& art);

struct ShipOnField {
  int lane;            // 1..3
  int step;            // 1..6
  int kind;            // 1..5
  std::string first;   // glyph text of the first operand, 1 or 2 characters
  char sign;           // 'X' or '%'
  std::string second;  // 1 character
};

// The 56x27 rectangle of a ship with its problem, as the game draws it at the lane's start.
PixelMap ShipRectangle(const Art& art, const Glyphs& glyphs, const ShipOnField& ship);
// A ship with its problem, drawn as the round set-up draws it and moved to its step.
void DrawShip(PixelMap& canvas, const Art& art, const Glyphs& glyphs, const ShipOnField& ship);

// The corner of a lane's ship rectangle and a kind's fire point on it.
Spot ShipCorner(int lane, int step);
Spot FirePoint(int lane, int step, int kind);

}  // namespace gq::mkdata
