#include "art_checks.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <utility>

#include "clearance.h"
#include "field.h"
#include "resources/tables.h"

namespace gq::mkdata {

namespace {

// Pixels in which the division sign differs at least from a per-cent sign and from the
// multiplication sign: a third of the 49, so no squint turns one into the other.
constexpr int kSignsDiffer = 16;

// What each keep-clear place is called when a pixel lies in it, the first that applies.
constexpr std::pair<Clear, const char*> kClearRules[] = {
    {kStatusRow, "is in the status row (y 184 and below)"},
    {kShipPath, "is inside a ship's path"},
    {kAnswerWindow, "is in the wanted answer's window (x 227..243, y 129..137)"},
    {kShipField, "is in the ship field, which a crash wipes (x 0..190)"},
    {kFireLine, "is on a fire line from the gorbel to a ship, which erases it"},
    {kAttackLine, "is on a ship's shot at a building, which erases it"},
    {kCrashArea, "is in a building's crash area, whose vectors erase it"},
};

std::string At(int x, int y) {
  std::string s(1, '(');
  s += std::to_string(x);
  s += ", ";
  s += std::to_string(y);
  s += ')';
  return s;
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

  // The division sign must not be taken for a per-cent sign (a child reads "54%6" as "54 per
  // cent 6") nor for the multiplication sign: it differs from each in many pixels.
  void DivisionSign() {
    static constexpr const char* kPerCentLike[7] = {"33...33", "33..33.", "...33..", "..33...",
                                                    ".33..33", "33...33", "......."};
    const PixelMap& division = art.sprites[kDivisionGlyph];
    const PixelMap& times = art.sprites[kMultiplicationGlyph];
    if (division.width != 7 || division.height != 7 || times.width != 7 || times.height != 7) {
      return;  // Glyph() has said so
    }
    int fromPerCent = 0, fromTimes = 0;
    for (int y = 0; y < 7; ++y) {
      for (int x = 0; x < 7; ++x) {
        const bool set = division.At(x, y) != 0;
        fromPerCent += set != (kPerCentLike[y][x] != '.');
        fromTimes += set != (times.At(x, y) != 0);
      }
    }
    if (fromPerCent < kSignsDiffer) {
      Fault(kDivisionGlyph, "it differs from a per-cent sign in only " +
                                std::to_string(fromPerCent) + " pixels (at least " +
                                std::to_string(kSignsDiffer) + ")");
    }
    if (fromTimes < kSignsDiffer) {
      Fault(kDivisionGlyph, "it differs from the multiplication sign in only " +
                                std::to_string(fromTimes) + " pixels (at least " +
                                std::to_string(kSignsDiffer) + ")");
    }
  }

  // Each head frame's mouth (its red pixels) points at its own lane's ships: seen from where
  // the fire lines leave, the mouth's direction is nearer the direction of its lane's ship
  // than of either other lane's ship at the same step, at every step.
  void HeadAim(int frame) {
    const int sprite = kHead1 + frame - 1;
    const PixelMap& m = art.sprites[sprite];
    double sx = 0, sy = 0;
    int n = 0;
    for (int y = 0; y < m.height; ++y) {
      for (int x = 0; x < m.width; ++x) {
        if (m.At(x, y) == 2) sx += kHeadAt.x + x, sy += kHeadAt.y + y, ++n;
      }
    }
    if (n == 0) {
      Fault(sprite, "its mouth, the red (2) pixels, is missing");
      return;
    }
    const double ox = kFireLineStart.x + 0.5, oy = kFireLineStart.y + 0.5;
    const double mx = sx / n + 0.5, my = sy / n + 0.5;
    // Angles up from the leftward direction: everything faced lies left of the start.
    const double aim = std::atan2(oy - my, ox - mx);
    const std::string mouth =
        "its mouth, centred at " + At(static_cast<int>(mx), static_cast<int>(my));
    if (mx >= ox) {
      Fault(sprite, mouth + ", must be left of " + At(kFireLineStart.x, kFireLineStart.y));
      return;
    }
    for (int step = 1; step <= 6; ++step) {
      auto off = [&](int lane) {
        const Spot c = ShipCorner(lane, step);
        return std::abs(std::atan2(oy - c.y - kShipHeight / 2.0, ox - c.x - kShipWidth / 2.0) -
                        aim);
      };
      int nearest = frame;
      for (int lane = 1; lane <= 3; ++lane) {
        if (lane != frame && off(lane) <= off(nearest)) nearest = lane;
      }
      if (nearest != frame) {
        Fault(sprite, mouth + ", points nearer lane " + std::to_string(nearest) +
                          "'s ship than lane " + std::to_string(frame) + "'s at step " +
                          std::to_string(step));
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

  // The wanted answer's plate: a blank window framed all round (corners free), centred on the
  // two cells with at least two blank pixels on every side.
  void AnswerPlate() {
    const PixelMap& m = art.sprites[kLowerScenery];
    const int cl = kWantedAnswerAt.x - kLowerSceneryAt.x,
              ct = kWantedAnswerAt.y - kLowerSceneryAt.y;
    const int cr = cl + 14, cb = ct + 6;  // the two 7x7 cells and the column between them
    auto blankRun = [&](int x, int y, int dx, int dy) {
      int n = 0;
      while (m.Inside(x + dx, y + dy) && m.At(x + dx, y + dy) == 0) x += dx, y += dy, ++n;
      return n;
    };
    const int midX = (cl + cr) / 2, midY = (ct + cb) / 2;
    const int left = blankRun(cl, midY, -1, 0), right = blankRun(cr, midY, 1, 0);
    const int up = blankRun(midX, ct, 0, -1), down = blankRun(midX, cb, 0, 1);
    if (left != right || up != down || std::min({left, right, up, down}) < 2) {
      Fault(kLowerScenery,
            "the wanted answer's plate must leave the same blank margin, at least 2 "
            "pixels, left and right of its cells and above and below them; it "
            "leaves " +
                std::to_string(left) + " left, " + std::to_string(right) + " right, " +
                std::to_string(up) + " above and " + std::to_string(down) + " below");
      return;
    }
    const int wl = cl - left, wr = cr + right, wt = ct - up, wb = cb + down;
    int bx, by;
    if (FirstOffending(m, wl, wt, wr, wb, false, &bx, &by)) {
      Fault(kLowerScenery, "the wanted answer's plate must be blank inside; pixel " +
                               At(bx + kLowerSceneryAt.x, by + kLowerSceneryAt.y) + " is set");
    } else if (FirstOffending(m, wl - 1, wt, wl - 1, wb, true, &bx, &by) ||
               FirstOffending(m, wr + 1, wt, wr + 1, wb, true, &bx, &by) ||
               FirstOffending(m, wl, wt - 1, wr, wt - 1, true, &bx, &by) ||
               FirstOffending(m, wl, wb + 1, wr, wb + 1, true, &bx, &by)) {
      Fault(kLowerScenery, "the frame around the wanted answer's plate has a gap at " +
                               At(bx + kLowerSceneryAt.x, by + kLowerSceneryAt.y));
    }
  }

  // Scenery, buildings and the gorbel's frames on the field: who owns each pixel, and what
  // passes over it while a game runs.
  void Field() {
    // What each kind of block must keep clear of. The scenery stays for the whole game, so
    // nothing that erases in black may cross it; the firing pose stands while the ship's shot
    // and the crash wipe are drawn and erased, and a crossed pixel would stay behind as a ghost
    // when the pose is taken away; a head frame is never on the screen while a line is drawn.
    constexpr uint16_t kEverywhere = kShipPath | kStatusRow | kAnswerWindow;
    constexpr uint16_t kScenery = kEverywhere | kShipField | kFireLine | kAttackLine | kCrashArea;
    constexpr uint16_t kBuilding = kEverywhere | kShipField | kFireLine;
    constexpr uint16_t kFiringPose = kEverywhere | kShipField | kFireLine | kAttackLine;
    struct Placed {
      int sprite;
      Spot at;
      uint16_t keepClear;
      bool owns;  // its pixels are on the screen all the time (the frames take turns)
    };
    std::vector<Placed> placed = {{kUpperScenery, kUpperSceneryAt, kScenery, true}};
    for (int b = 1; b <= 3; ++b) {
      placed.push_back(
          {kBuilding1 + b - 1, {BuildingArea[b].left, BuildingArea[b].top}, kBuilding, true});
    }
    placed.push_back({kLowerScenery, kLowerSceneryAt, kScenery, true});
    for (int f = 0; f < 3; ++f) placed.push_back({kHead1 + f, kHeadAt, kEverywhere, false});
    placed.push_back({kFiringHead, kFiringHeadAt, kFiringPose, false});

    const Clearance& clear = FieldClearance();
    std::vector<int> owner(320 * 200, -1);
    for (const Placed& p : placed) {
      const PixelMap& m = art.sprites[p.sprite];
      if (p.at.x + m.width > 320 || p.at.y + m.height > 200) {
        Fault(p.sprite, "drawn at " + At(p.at.x, p.at.y) + " it leaves the screen");
        continue;
      }
      for (int j = 0; j < m.height; ++j) {
        for (int i = 0; i < m.width; ++i) {
          if (m.At(i, j) == 0) continue;
          const int x = p.at.x + i, y = p.at.y + j;
          std::string where = "pixel " + At(i, j) + " (screen " + At(x, y) + ")";
          const uint16_t hit = clear.At(x, y) & p.keepClear;
          std::string what;
          for (const auto& [bit, rule] : kClearRules) {
            if (hit & bit) {
              what = rule;
              break;
            }
          }
          if (what.empty() && owner[y * 320 + x] >= 0) {
            what = std::string("meets ") + kSprites[owner[y * 320 + x]].name;
          }
          if (!what.empty()) {
            Fault(p.sprite, where + " " + what);
            j = m.height;  // one fault a sprite is enough to find the place
            break;
          }
          if (p.owns) owner[y * 320 + x] = p.sprite;
        }
      }
    }

    AnswerPlate();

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
  c.DivisionSign();
  for (int f = 1; f <= 3; ++f) c.HeadAim(f);
  for (int k = 1; k <= 5; ++k) c.Ship(k);
  for (int b = 1; b <= 3; ++b) c.Building(b);
  c.Field();
  return c.faults;
}

}  // namespace gq::mkdata
