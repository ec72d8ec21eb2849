/*
 * Works out, for each screen pixel, which drawing or wiping during a game can touch it, as a set
 * of Clear bits. Make traces the shots with DrawLine on two scratch maps, which Mark turns into
 * bits, and tests the rectangular places pixel by pixel. FieldClearance builds the result on its
 * first call and then shares it.
 */
#include "clearance.h"

#include "field.h"
#include "resources/tables.h"

namespace gq::mkdata {

namespace {

void Mark(Clearance& c, const PixelMap& lines, Clear what) {
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) {
      if (lines.At(x, y) != 0) c.bits[y * 320 + x] |= what;
    }
  }
}

Clearance Make() {
  Clearance c;
  PixelMap fire(320, 200), attack(320, 200);
  for (int lane = 1; lane <= 3; ++lane) {
    for (int kind = 1; kind <= 5; ++kind) {
      // A ship is fired at on steps 1..5; on step 6 it fires at the round's building.
      for (int step = 1; step <= 5; ++step) {
        const Spot f = FirePoint(lane, step, kind);
        // Drawn from the mouth to the ship: with the ends swapped DrawLine can step through other
        // pixels, so the order of the points matters.
        DrawLine(fire, kFireLineStart.x, kFireLineStart.y, f.x, f.y, 1);
        DrawLine(fire, kFireLineStart.x, kFireLineStart.y, f.x - 1, f.y - 1, 1);
        DrawLine(fire, kFireLineStart.x, kFireLineStart.y + 1, f.x - 1, f.y + 1, 1);
      }
      const Spot f = FirePoint(lane, 6, kind);
      for (int b = 1; b <= 3; ++b) {
        DrawLine(attack, f.x, f.y, BuildingAimPoint[b].x, BuildingAimPoint[b].y, 1);
      }
    }
  }
  Mark(c, fire, kFireLine);
  Mark(c, attack, kAttackLine);
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) {
      uint16_t& bits = c.bits[y * 320 + x];
      for (int lane = 1; lane <= 3; ++lane) {
        for (int step = 1; step <= 6; ++step) {
          const Spot s = ShipCorner(lane, step);
          if (x >= s.x && x < s.x + kShipWidth && y >= s.y && y < s.y + kShipHeight) {
            bits |= kShipPath;
          }
        }
      }
      for (int b = 1; b <= 3; ++b) {
        const Area& a = BuildingArea[b];
        if (x >= a.left && x < a.left + a.width && y >= a.top && y < a.top + a.height) {
          bits |= kCrashArea;
        }
      }
      if (x <= kShipFieldRight && y < kStatusTop) bits |= kShipField;
      if (y >= kStatusTop) bits |= kStatusRow;
      // Two 7x7 cells and the column between them cover 15x7 pixels from (228, 130); one more
      // pixel all round gives x 227..243, y 129..137.
      if (x >= kWantedAnswerAt.x - 1 && x <= kWantedAnswerAt.x + 15 && y >= kWantedAnswerAt.y - 1 &&
          y <= kWantedAnswerAt.y + 7) {
        bits |= kAnswerWindow;
      }
    }
  }
  return c;
}

}  // namespace

const Clearance& FieldClearance() {
  static const Clearance c = Make();
  return c;
}

}  // namespace gq::mkdata
