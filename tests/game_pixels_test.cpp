// What play leaves on the screen, on the synthetic files whose pixels are known: the fire
// lines' colour-0 trail, the one copy of a moved ship, the wiped ship field after a crash, the
// problems and numbers drawn as glyphs, and the head frames toggled in place.
#include <gtest/gtest.h>

#include <set>

#include "game_fixture.h"

namespace gq::testing {
namespace {

constexpr int kFireOffsetX[6] = {0, 3, 3, 3, 11, 3};
constexpr int kFireOffsetY[6] = {0, 0, -4, -2, 5, -8};

struct Rect {
  int x1, y1, x2, y2;
  bool Contains(int x, int y) const { return x >= x1 && x <= x2 && y >= y1 && y <= y2; }
};

constexpr Rect kHead = {177, 92, 200, 111};         // the 24x20 synthetic head frames
constexpr Rect kFiringHead = {207, 111, 218, 121};  // the 12x11 synthetic firing head
constexpr Rect kBuildings[4] = {{}, {192, 34, 215, 60}, {224, 6, 247, 43}, {258, 22, 285, 43}};

// The set pixels of a synthetic building.
int BuildingPixels(int b) {
  const SpriteBlock& sprite = SyntheticBuilding(b);
  int n = 0;
  for (int j = 0; j < sprite.Height(); ++j) {
    for (int i = 0; i < sprite.WidthBits() / 2; ++i) n += SpritePixel(sprite, i, j) != 0;
  }
  return n;
}

Rect ShipRect(int lane, int step) {
  const ShipLayout l = ShipLayoutOf(lane, 1, 0, step);
  return {l.x0, l.y0, l.x0 + 55, l.y0 + 26};
}

// The pixels the three fire lines at a lane's ship cover.
std::set<std::pair<int, int>> FireLinePixels(int lane, int step, int kind) {
  const ShipLayout l = ShipLayoutOf(lane, kind, 0, step);
  const int fx = l.x0 + kFireOffsetX[kind] + 45;
  const int fy = l.y0 + kFireOffsetY[kind] + 15;
  Screen scratch;
  DrawLine(scratch, 206, 113, fx, fy, 3);
  DrawLine(scratch, 206, 113, fx - 1, fy - 1, 3);
  DrawLine(scratch, 206, 114, fx - 1, fy + 1, 3);
  std::set<std::pair<int, int>> out;
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      if (GetPixel(scratch, x, y) != 0) out.insert({x, y});
    }
  }
  return out;
}

TEST(PixelsTest, EveryPixelAFireLineCoveredEndsAsColourZero) {
  SyntheticData data;
  GameRun run(data.path(), 4321);
  PlayWatch watch;
  run.OnEvery([&](GameRun&, const TraceLine& e) { watch.Observe(e); });
  run.KeyAt(800, "a");
  struct Shot {
    Screen before;
    int lane, step, kind;
  };
  std::optional<Shot> shot;
  int checked = 0, totalErased = 0;
  run.On("head", [&](GameRun& r, const TraceLine&) {
    if (checked >= 8 || watch.FacedIsWanted()) return;
    const int lane = watch.FacedLane();
    shot = Shot{r.screen(), lane, watch.lanes[lane].step, watch.lanes[lane].kind};
    r.Key("i");
  });
  run.On("fire", [&](GameRun& r, const TraceLine& e) {
    ASSERT_TRUE(shot.has_value());
    ASSERT_FALSE(e.Bool("hit"));
    ASSERT_EQ(e.Int("lane"), shot->lane);
    SCOPED_TRACE("shot at lane " + std::to_string(shot->lane) + " step " +
                 std::to_string(shot->step));
    const auto line = FireLinePixels(shot->lane, shot->step, shot->kind);
    const Screen& after = r.screen();
    int erased = 0, wrong = 0;
    for (int y = 0; y < 184; ++y) {  // the status line below shows the new miss count
      for (int x = 0; x < kScreenWidth; ++x) {
        const int was = GetPixel(shot->before, x, y);
        const int now = GetPixel(after, x, y);
        // The head frame is drawn back over the trail when the gorbel leaves its firing pose.
        const bool onTrail = line.count({x, y}) != 0 && !kHead.Contains(x, y);
        const int expected = onTrail ? 0 : was;
        if (onTrail && was != 0) ++erased;
        if (now != expected && ++wrong <= 5) {
          ADD_FAILURE() << "pixel (" << x << "," << y << ") is " << now << ", expected "
                        << expected;
        }
      }
    }
    totalErased += erased;
    if (checked == 0) {
      EXPECT_GT(erased, 0) << "the first shot's lines cross its ship";
    }
    shot.reset();
    ++checked;
  });
  run.SetTimeLimit(60000);
  run.Run();
  EXPECT_EQ(checked, 8) << Describe(run.events());
  EXPECT_GT(totalErased, 8);
}

TEST(PixelsTest, HitBurnsSplotchHolesIntoTheShipBeforeItIsWiped) {
  SyntheticData data;
  GameRun run(data.path(), 2024);
  PlayWatch watch;
  run.OnEvery([&](GameRun&, const TraceLine& e) { watch.Observe(e); });
  run.KeyAt(800, "a");
  std::optional<Screen> before, burnt;
  int lane = 0, step = 0, kind = 0;
  run.On("head", [&](GameRun& r, const TraceLine&) {
    if (before || !watch.FacedIsWanted()) return;
    before = r.screen();
    lane = watch.FacedLane();
    step = watch.lanes[lane].step;
    kind = watch.lanes[lane].kind;
    r.Key("i");
  });
  // The last picture before the wipe empties the ship's rectangle.
  run.OnWait([&](GameRun& r) {
    if (!before || burnt) return;
    const Rect ship = ShipRect(lane, step);
    if (SetPixelsIn(r.screen(), ship.x1, ship.y1, ship.x2, ship.y2) == 0) {
      burnt = r.previousScreen();
    }
  });
  run.SetTimeLimit(8000);
  run.Run();
  ASSERT_TRUE(burnt.has_value()) << Describe(run.events());
  ASSERT_TRUE(run.First("fire")->Bool("hit"));

  const Rect ship = ShipRect(lane, step);
  const auto trail = FireLinePixels(lane, step, kind);
  int holes = 0;
  for (int y = ship.y1; y <= ship.y2; ++y) {
    for (int x = ship.x1; x <= ship.x2; ++x) {
      const int was = GetPixel(*before, x, y);
      const int now = GetPixel(*burnt, x, y);
      if (now == was) continue;
      EXPECT_EQ(now, 0) << "(" << x << "," << y << ")";
      if (trail.count({x, y}) != 0) continue;
      ++holes;
      // A splotch's corner lies within 35 by 15 pixels of the ship's corner.
      EXPECT_LE(x, ship.x1 + 35 + 11);
      EXPECT_LE(y, ship.y1 + 15 + 8);
    }
  }
  EXPECT_GT(holes, 10);
  EXPECT_LE(holes, 5 * 17) << "five splotches of 17 dots";
}

TEST(PixelsTest, AdvanceLeavesExactlyOneCopyOfTheShipAtItsNewPlace) {
  SyntheticData data;
  GameRun run(data.path(), 99);
  run.KeyAt(800, "a");
  // Misses make the ships move often, and leave holes in them that must move with them.
  Planner planner(run, {std::string(40, 'm')});
  int checked = 0;
  run.On("advance", [&](GameRun& r, const TraceLine& e) {
    const int lane = e.Int("lane");
    const int step = e.Int("step");
    if (step > 5) return;  // the attack has begun
    SCOPED_TRACE("lane " + std::to_string(lane) + " to step " + std::to_string(step));
    const Rect from = ShipRect(lane, step - 1);
    const Rect to = ShipRect(lane, step);
    const Screen& before = r.previousScreen();
    const Screen& after = r.screen();
    int wrong = 0;
    for (int y = 0; y < kScreenHeight; ++y) {
      for (int x = 0; x < kScreenWidth; ++x) {
        int expected = GetPixel(before, x, y);
        if (to.Contains(x, y)) {
          expected = GetPixel(before, x - to.x1 + from.x1, y - to.y1 + from.y1);
        } else if (from.Contains(x, y)) {
          expected = 0;
        }
        if (GetPixel(after, x, y) != expected && ++wrong <= 5) {
          ADD_FAILURE() << "pixel (" << x << "," << y << ") is " << GetPixel(after, x, y)
                        << ", expected " << expected;
        }
      }
    }
    EXPECT_GT(SetPixelsIn(after, to.x1, to.y1, to.x2, to.y2), 100) << "a ship stands there";
    ++checked;
  });
  run.SetTimeLimit(60000);
  run.Run();
  EXPECT_GE(checked, 12) << Describe(run.events());
}

TEST(PixelsTest, CrashWipesTheShipFieldAndLeavesTheOtherBuildingsStanding) {
  SyntheticData data;
  GameRun run(data.path(), 77);
  run.KeyAt(800, "a");
  // The first game is lost in three crashes; the second only starts.
  Planner planner(run, {std::string(60, 'm'), ""});
  std::optional<Screen> beforeCrash;
  int building = 0;
  std::vector<TraceLine> deal;
  int checked = 0;
  run.On("attack", [&](GameRun& r, const TraceLine& e) {
    // As it stood before the attack began (the attacking ship's last move aside).
    beforeCrash = r.previousScreen();
    building = e.Int("building");
    for (int b = building; b <= 3; ++b) {
      EXPECT_EQ(SetPixelsIn(*beforeCrash, kBuildings[b].x1, kBuildings[b].y1, kBuildings[b].x2,
                            kBuildings[b].y2),
                BuildingPixels(b))
          << "building " << b << " stands before the crash";
    }
  });
  run.On("round", [&](GameRun&, const TraceLine&) { deal.clear(); });
  run.On("game", [&](GameRun&, const TraceLine&) { beforeCrash.reset(); });
  run.On("problem", [&](GameRun&, const TraceLine& e) { deal.push_back(e); });
  std::optional<Screen> nextGame;
  std::vector<TraceLine> nextDeal;
  run.On("wanted", [&](GameRun& r, const TraceLine&) {
    if (planner.game() == 1 && !nextGame) {
      nextGame = r.screen();
      nextDeal = deal;
    }
    if (planner.game() != 0 || !beforeCrash || deal.size() != 3) return;
    SCOPED_TRACE("after the crash of building " + std::to_string(building));
    const Screen& after = r.screen();
    const Rect& gone = kBuildings[building];
    EXPECT_EQ(SetPixelsIn(after, gone.x1, gone.y1, gone.x2, gone.y2), 0);
    for (int b = building + 1; b <= 3; ++b) {
      EXPECT_TRUE(SameRect(*beforeCrash, after, kBuildings[b].x1, kBuildings[b].y1,
                           kBuildings[b].x2, kBuildings[b].y2))
          << "building " << b;
    }
    // Right of the field the ship's shot and the crash leave at most holes of colour 0 (the
    // gorbel's pose and the wanted number aside).
    constexpr Rect kWanted = {228, 130, 243, 136};
    int marks = 0;
    for (int y = 0; y <= 183; ++y) {
      for (int x = 191; x < kScreenWidth; ++x) {
        bool skip = kHead.Contains(x, y) || kFiringHead.Contains(x, y) || kWanted.Contains(x, y);
        for (int b = 1; b <= 3; ++b) skip |= kBuildings[b].Contains(x, y);
        const int now = GetPixel(after, x, y);
        if (!skip && now != 0 && now != GetPixel(*beforeCrash, x, y) && ++marks <= 5) {
          ADD_FAILURE() << "pixel (" << x << "," << y << ") is " << now;
        }
      }
    }
    EXPECT_EQ(TextAt(after, 24, 1, 24), "HITS   O      MISSES   O") << "reprinted";
    // The new round's ships stand on an otherwise empty field.
    for (const TraceLine& p : deal) EXPECT_EQ(CheckFreshShip(after, p), "");
    int stray = 0;
    for (int y = 0; y <= 183; ++y) {
      for (int x = 0; x <= 190; ++x) {
        bool onShip = false;
        for (int lane = 1; lane <= 3; ++lane) onShip |= ShipRect(lane, 1).Contains(x, y);
        if (!onShip && GetPixel(after, x, y) != 0 && ++stray <= 5) {
          ADD_FAILURE() << "pixel (" << x << "," << y << ") is " << GetPixel(after, x, y);
        }
      }
    }
    beforeCrash.reset();
    ++checked;
  });
  run.SetTimeLimit(130000);
  run.Run();
  EXPECT_EQ(checked, 2) << "after the first and the second crash\n" << Describe(run.events());
  EXPECT_GE(run.Events("attack").size(), 3u);

  // The next game draws the whole scene again on a cleared screen.
  ASSERT_TRUE(nextGame.has_value()) << Describe(run.events(), 400);
  for (int b = 1; b <= 3; ++b) {
    const Rect& r = kBuildings[b];
    EXPECT_EQ(SetPixelsIn(*nextGame, r.x1, r.y1, r.x2, r.y2), BuildingPixels(b))
        << "building " << b;
  }
  EXPECT_EQ(SetPixelsIn(*nextGame, kFiringHead.x1, kFiringHead.y1, kFiringHead.x2, kFiringHead.y2),
            12 * 11);
  EXPECT_EQ(SetPixelsIn(*nextGame, 190, 62, 190, 77), 16) << "the scenery's first column";
  ASSERT_EQ(nextDeal.size(), 3u);
  for (const TraceLine& p : nextDeal) EXPECT_EQ(CheckFreshShip(*nextGame, p), "");
  int stray = 0;
  for (int y = 0; y < 184; ++y) {
    for (int x = 0; x <= 189; ++x) {
      bool onShip = false;
      for (int lane = 1; lane <= 3; ++lane) onShip |= ShipRect(lane, 1).Contains(x, y);
      if (!onShip && GetPixel(*nextGame, x, y) != 0) ++stray;
    }
  }
  EXPECT_EQ(stray, 0) << "nothing of the score screen is left";
}

// The wanted answer as its two glyph cells show it: right-aligned, zero as the letter O.
std::string WantedText(int value) {
  std::string s = std::to_string(value);
  if (s.size() == 1) s = " " + s;
  for (char& c : s) {
    if (c == '0') c = 'O';
  }
  return s;
}

TEST(PixelsTest, ShipsShowTheProblemsOfTheTrace) {
  SyntheticData data;
  std::set<int> kinds;
  std::set<std::string> ops;
  bool sawZero = false, sawTwoDigits = false;
  for (uint32_t ticks = 0; ticks < 40; ++ticks) {
    GameRun run(data.path(), ticks * 13);
    run.KeyAt(800, "a");
    Planner planner(run, {"hhhh"});
    std::vector<TraceLine> pending;
    int checked = 0;
    run.On("problem", [&](GameRun&, const TraceLine& e) { pending.push_back(e); });
    run.On("wanted", [&](GameRun& r, const TraceLine& e) {
      SCOPED_TRACE("ticks " + std::to_string(ticks * 13));
      for (const TraceLine& p : pending) {
        EXPECT_EQ(CheckFreshShip(r.screen(), p), "");
        kinds.insert(p.Int("kind"));
        ops.insert(p.Str("op"));
        sawZero |= p.Int("first") == 0 || p.Int("second") == 0 || p.Int("first") % 10 == 0;
        sawTwoDigits |= p.Int("first") > 9;
        ++checked;
      }
      pending.clear();
      EXPECT_EQ(GlyphsAt(r.screen(), 228, 130, 2), WantedText(e.Int("value")));
    });
    run.SetTimeLimit(15000);
    run.Run();
    EXPECT_GE(checked, 3);
  }
  EXPECT_EQ(kinds, (std::set<int>{1, 2, 3, 4, 5}));
  EXPECT_EQ(ops, (std::set<std::string>{"x", "%"}));
  EXPECT_TRUE(sawZero);
  EXPECT_TRUE(sawTwoDigits);
}

TEST(PixelsTest, StatusLineAndCountsAreDrawnWhereTheyBelong) {
  SyntheticData data;
  GameRun run(data.path(), 3);
  run.KeyAt(800, "a");
  Planner planner(run, {"hmhmhh"});
  std::vector<std::string> hitsShown, missesShown;
  bool first = true;
  run.On("wanted", [&](GameRun& r, const TraceLine&) {
    if (first) {
      EXPECT_EQ(TextAt(r.screen(), 24, 1, 40), "HITS   O      MISSES   O                ");
      first = false;
    }
  });
  run.On("fire", [&](GameRun& r, const TraceLine&) {
    hitsShown.push_back(GlyphsAt(r.screen(), 40, 184, 3));
    missesShown.push_back(GlyphsAt(r.screen(), 168, 184, 3));
  });
  run.SetTimeLimit(30000);
  run.Run();
  // Seen just after each shot is judged: a miss has drawn its count by then, a hit not yet.
  // Until a count is first drawn its field holds the printed letter O, whose 8x8 font cell
  // happens to carry the glyph "O" in its 7x7 corner.
  const std::vector<std::string> hits = {"  O", "  1", "  1", "  2", "  2", "  3"};
  const std::vector<std::string> misses = {"  O", "  1", "  1", "  2", "  2", "  2"};
  EXPECT_EQ(hitsShown, hits) << Describe(run.events());
  EXPECT_EQ(missesShown, misses);
}

TEST(PixelsTest, HeadFramesAndTheFiringPoseToggleInPlace) {
  SyntheticData data;
  GameRun run(data.path(), 11);
  run.KeyAt(800, "a");
  Planner planner(run, {"mhm"});
  auto expectPose = [](const Screen& s, int headColour, bool firing) {
    const int headPixels = (kHead.x2 - kHead.x1 + 1) * (kHead.y2 - kHead.y1 + 1);
    for (int colour = 0; colour <= 3; ++colour) {
      int n = 0;
      for (int y = kHead.y1; y <= kHead.y2; ++y) {
        for (int x = kHead.x1; x <= kHead.x2; ++x) n += GetPixel(s, x, y) == colour;
      }
      EXPECT_EQ(n, colour == headColour ? headPixels : 0) << "colour " << colour;
    }
    EXPECT_EQ(SetPixelsIn(s, kFiringHead.x1, kFiringHead.y1, kFiringHead.x2, kFiringHead.y2),
              firing ? 12 * 11 : 0);
  };
  int heads = 0;
  run.On("wanted", [&](GameRun& r, const TraceLine&) {
    if (heads == 0) expectPose(r.screen(), 0, true);  // the round begins in the firing pose
  });
  run.On("head", [&](GameRun& r, const TraceLine& e) {
    ++heads;
    static constexpr int kColour[5] = {0, 1, 2, 3, 2};  // frames 2 and 4 share a sprite
    SCOPED_TRACE("head frame " + e.Str("frame"));
    expectPose(r.screen(), kColour[e.Int("frame")], false);
  });
  run.SetTimeLimit(20000);
  run.Run();
  EXPECT_GT(heads, 20);
}

}  // namespace
}  // namespace gq::testing
