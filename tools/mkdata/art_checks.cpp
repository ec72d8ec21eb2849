#include "art_checks.h"

#include <stdexcept>

#include "field.h"
#include "resources/tables.h"

namespace gq::mkdata {

namespace {

std::string At(int x, int y) {
  return "(" + std::to_string(x) + ", " + std::to_string(y) + ")";
}

struct Checker {
  const Art& art;
  std::vector<std::string> faults;

  void Fault(int sprite, const std::string& what) {
    faults.push_back(art.spriteLabels[sprite] + ": " + what);
  }

  // Every pixel of the rectangle [x1..x2] x [y1..y2] of the sprite is 0 (or, with set, not 0).
  // Returns the first pixel that is not, or false when the rectangle leaves the sprite.
  bool FirstOffending(const PixelMap& m, int x1, int y1, int x2, int y2, bool set, int* bx,
                      int* by) {
    for (int y = y1; y <= y2; ++y) {
      for (int x = x1; x <= x2; ++x) {
        if (!m.Inside(x, y) || (m.At(x, y) != 0) != set) {
          *bx = x, *by = y;
          return true;
        }
      }
    }
    return false;
  }

  void Glyph(int sprite) {
    const PixelMap& m = art.sprites[sprite];
    if (m.width != 7 || m.height != 7) {
      Fault(sprite, "a glyph is 7x7 pixels, this one is " + std::to_string(m.width) + "x" +
                        std::to_string(m.height));
      return;
    }
    for (uint8_t p : m.pixels) {
      if (p != 0 && p != 3) {
        Fault(sprite, "a glyph uses only pixel values 0 and 3");
        return;
      }
    }
  }

  void Ship(int kind) {
    const int sprite = kShip1 + kind - 1;
    const PixelMap& m = art.sprites[sprite];
    if (m.width > kShipWidth || m.height > kShipHeight) {
      Fault(sprite, "a ship stays inside its 56x27 rectangle, this one is " +
                        std::to_string(m.width) + "x" + std::to_string(m.height));
      return;
    }
    // The problem's cells, the sign one pixel lower, with one blank pixel around them, then a
    // frame (corners free) so the digits stand out from the hull.
    const int tx = TextOffsetX[kind] + 13, ty = TextOffsetY[kind] + 10;
    const int span = kind >= 4 ? 32 : 24;
    const int left = tx - 1, right = tx + span, top = ty - 1, bottom = ty + 8;
    int bx, by;
    if (FirstOffending(m, left, top, right, bottom, false, &bx, &by)) {
      Fault(sprite, "the panel under the problem text, " + At(left, top) + " to " +
                        At(right, bottom) + ", must be blank; pixel " + At(bx, by) +
                        (m.Inside(bx, by) ? " is set" : " is outside the sprite"));
    }
    if (FirstOffending(m, left - 1, top, left - 1, bottom, true, &bx, &by) ||
        FirstOffending(m, right + 1, top, right + 1, bottom, true, &bx, &by) ||
        FirstOffending(m, left, top - 1, right, top - 1, true, &bx, &by) ||
        FirstOffending(m, left, bottom + 1, right, bottom + 1, true, &bx, &by)) {
      Fault(sprite, "the frame around the problem panel has a gap at " + At(bx, by));
    }
    // The fire lines end at the fire point: the nose or gun must reach it.
    const int fx = FireOffsetX[kind] + 45, fy = FireOffsetY[kind] + 15;
    int rightmost = -1;
    if (fy < m.height) {
      for (int x = 0; x < m.width; ++x) {
        if (m.At(x, fy) != 0) rightmost = x;
      }
    }
    if (rightmost < fx - 2 || rightmost > fx) {
      Fault(sprite, "its nose must end at the fire point " + At(fx, fy) +
                        " (rightmost set pixel of that row within 2 pixels left of it)");
    }
  }

  void Building(int b) {
    const int sprite = kBuilding1 + b - 1;
    const PixelMap& m = art.sprites[sprite];
    const Area& area = BuildingArea[b];
    if (m.width > area.width || m.height > area.height) {
      Fault(sprite, "a building stays inside its crash area of " + std::to_string(area.width) +
                        "x" + std::to_string(area.height) + " pixels");
      return;
    }
    const int ax = BuildingAimPoint[b].x - area.left, ay = BuildingAimPoint[b].y - area.top;
    if (!m.Inside(ax, ay) || m.At(ax, ay) == 0) {
      Fault(sprite, "the aim point " + At(BuildingAimPoint[b].x, BuildingAimPoint[b].y) +
                        " must lie on the building");
    }
  }

  void Picture(int index) {
    const PixelMap& m = art.pictures[index];
    if (m.width != 320 || m.height != 200) {
      faults.push_back(art.pictureLabels[index] + ": a picture is 320x200 pixels, this map is " +
                       std::to_string(m.width) + "x" + std::to_string(m.height));
    }
  }

  // Scenery, buildings and the gorbel's frames on the field: who owns each pixel.
  void Field() {
    struct Placed {
      int sprite;
      Spot at;
    };
    std::vector<Placed> scenery = {{kUpperScenery, kUpperSceneryAt}};
    for (int b = 1; b <= 3; ++b) {
      scenery.push_back({kBuilding1 + b - 1, {BuildingArea[b].left, BuildingArea[b].top}});
    }
    scenery.push_back({kLowerScenery, kLowerSceneryAt});
    std::vector<Placed> frames = {{kHead1, kHeadAt},
                                  {kHead1 + 1, kHeadAt},
                                  {kHead1 + 2, kHeadAt},
                                  {kFiringHead, kFiringHeadAt}};

    std::vector<int> owner(320 * 200, -1);
    auto inShipLane = [](int x, int y) {
      for (int lane = 1; lane <= 3; ++lane) {
        for (int step = 1; step <= 6; ++step) {
          Spot c = ShipCorner(lane, step);
          if (x >= c.x && x < c.x + kShipWidth && y >= c.y && y < c.y + kShipHeight) return true;
        }
      }
      return false;
    };
    auto place = [&](const Placed& p, bool isScenery) {
      const PixelMap& m = art.sprites[p.sprite];
      if (p.at.x + m.width > 320 || p.at.y + m.height > 200) {
        Fault(p.sprite, "drawn at " + At(p.at.x, p.at.y) + " it leaves the screen");
        return;
      }
      for (int j = 0; j < m.height; ++j) {
        for (int i = 0; i < m.width; ++i) {
          if (m.At(i, j) == 0) continue;
          const int x = p.at.x + i, y = p.at.y + j;
          std::string where = "pixel " + At(i, j) + " (screen " + At(x, y) + ")";
          if (y >= kStatusTop) {
            Fault(p.sprite, where + " is in the status row (y 184 and below)");
            return;
          }
          if (isScenery && x <= kShipFieldRight) {
            Fault(p.sprite, where + " is in the ship field, which a crash wipes (x 0..190)");
            return;
          }
          if (inShipLane(x, y)) {
            Fault(p.sprite, where + " is inside a ship's path");
            return;
          }
          if (x >= kWantedAnswerAt.x - 1 && x <= kWantedAnswerAt.x + 15 &&
              y >= kWantedAnswerAt.y - 1 && y <= kWantedAnswerAt.y + 7) {
            Fault(p.sprite, where + " is in the wanted answer's window (x 227..243, y 129..137)");
            return;
          }
          int& o = owner[y * 320 + x];
          if (o >= 0) {
            Fault(p.sprite, where + " meets " + kSprites[o].name);
            return;
          }
          if (isScenery) o = p.sprite;
        }
      }
    };
    for (const Placed& p : scenery) place(p, true);
    for (const Placed& p : frames) place(p, false);

    // The wanted answer is the gorbel's display: framed all round (corners free).
    const PixelMap& lower = art.sprites[kLowerScenery];
    const int wl = kWantedAnswerAt.x - 1 - kLowerSceneryAt.x, wr = wl + 16;
    const int wt = kWantedAnswerAt.y - 1 - kLowerSceneryAt.y, wb = wt + 8;
    int bx, by;
    if (FirstOffending(lower, wl - 1, wt, wl - 1, wb, true, &bx, &by) ||
        FirstOffending(lower, wr + 1, wt, wr + 1, wb, true, &bx, &by) ||
        FirstOffending(lower, wl, wt - 1, wr, wt - 1, true, &bx, &by) ||
        FirstOffending(lower, wl, wb + 1, wr, wb + 1, true, &bx, &by)) {
      Fault(kLowerScenery, "the frame around the wanted answer's window has a gap at " +
                               At(bx + kLowerSceneryAt.x, by + kLowerSceneryAt.y));
    }

    const PixelMap& upper = art.sprites[kUpperScenery];
    for (int y = 0; y < upper.height; ++y) {
      if (upper.At(0, y) != 0) {
        Fault(kUpperScenery, "its first column (screen x 190) must stay blank");
        break;
      }
    }

    // The fire lines leave from (206, 113) and (206, 114): the firing pose's mouth is there.
    const PixelMap& firing = art.sprites[kFiringHead];
    bool mouth = false;
    for (int y = kFireLineStart.y - 1; y <= kFireLineStart.y + 2; ++y) {
      for (int x = kFireLineStart.x + 1; x <= kFireLineStart.x + 2; ++x) {
        const int i = x - kFiringHeadAt.x, j = y - kFiringHeadAt.y;
        if (firing.Inside(i, j) && firing.At(i, j) != 0) mouth = true;
      }
    }
    if (!mouth) {
      Fault(kFiringHead,
            "its mouth must be where the fire lines start: a set pixel at x "
            "207..208, y 112..115");
    }
  }
};

}  // namespace

std::vector<std::string> CheckArt(const Art& art) {
  Checker c{art, {}};
  for (int i = 0; i < 3; ++i) c.Picture(i);
  c.Glyph(kDivisionGlyph);
  c.Glyph(kMultiplicationGlyph);
  for (int k = 1; k <= 5; ++k) c.Ship(k);
  for (int b = 1; b <= 3; ++b) c.Building(b);
  c.Field();
  return c.faults;
}

}  // namespace gq::mkdata
