#include "preview.h"

#include <png.h>

#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <vector>

#include "clearance.h"
#include "field.h"
#include "resources/tables.h"

namespace gq::mkdata {

namespace {

constexpr int kScale = 3;

struct Rgb {
  uint8_t r, g, b;
};
template <size_t N>
using Colors = std::array<Rgb, N>;
using Palette = Colors<4>;
// Background 0, palette 0 (the play field) and background 15, palette 0, bright (pictures).
constexpr Palette kFieldColors = {
    {{0x00, 0x00, 0x00}, {0x00, 0xAA, 0x00}, {0xAA, 0x00, 0x00}, {0xAA, 0x55, 0x00}}};
constexpr Palette kPictureColors = {
    {{0xFF, 0xFF, 0xFF}, {0x55, 0xFF, 0x55}, {0xFF, 0x55, 0x55}, {0xFF, 0xFF, 0x55}}};

template <size_t N>
void WritePng(const std::string& path, const PixelMap& canvas, const Colors<N>& colors,
              int scale = kScale) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) throw std::runtime_error("cannot write " + path);
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
    throw std::runtime_error("cannot write " + path);
  }
  const int w = canvas.width * scale, h = canvas.height * scale;
  png_init_io(png, f);
  png_set_IHDR(png, info, w, h, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  std::vector<png_byte> row(3 * static_cast<size_t>(w));
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const Rgb& c = colors[canvas.At(x / scale, y / scale)];
      row[3 * x] = c.r, row[3 * x + 1] = c.g, row[3 * x + 2] = c.b;
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  std::fclose(f);
}

// Swaps the firing pose for a head frame (frame 4 shows head 2).
void ShowHead(PixelMap& canvas, const Art& art, int frame) {
  const int sprite = kHead1 + (frame == 4 ? 2 : frame) - 1;
  DrawMap(canvas, art.sprites[kFiringHead], kFiringHeadAt.x, kFiringHeadAt.y, Mode::Xor, "");
  DrawMap(canvas, art.sprites[sprite], kHeadAt.x, kHeadAt.y, Mode::Xor, art.spriteLabels[sprite]);
}

void Status(PixelMap& canvas, const Glyphs& glyphs, int wanted) {
  std::string text = std::to_string(wanted);
  if (wanted <= 9) text.insert(text.begin(), ' ');
  for (char& c : text) {
    if (c == '0') c = 'O';
  }
  DrawGlyphText(canvas, glyphs, text, kWantedAnswerAt.x, kWantedAnswerAt.y);
  PrintText(canvas, 24, 1, "HITS   O      MISSES   O");
}

void FireLines(PixelMap& canvas, Spot fire, int color) {
  DrawLine(canvas, kFireLineStart.x, kFireLineStart.y, fire.x, fire.y, color);
  DrawLine(canvas, kFireLineStart.x, kFireLineStart.y, fire.x - 1, fire.y - 1, color);
  DrawLine(canvas, kFireLineStart.x, kFireLineStart.y + 1, fire.x - 1, fire.y + 1, color);
}

// The field over what the scenery must stay clear of: dark blue the ships' paths, grey the
// fire lines, dark red the attack lines, dark green the crash areas and the rest of the ship
// field, dark brown the status row and the answer window; a scenery pixel on any of them
// shows white. (The buildings stand in their crash areas and under their shots by design.)
void Clearances(const Art& art, const std::string& path) {
  constexpr Colors<10> colors = {{{0x00, 0x00, 0x00},
                                  {0x00, 0xAA, 0x00},
                                  {0xAA, 0x00, 0x00},
                                  {0xAA, 0x55, 0x00},
                                  {0x10, 0x18, 0x50},
                                  {0x50, 0x50, 0x50},
                                  {0x58, 0x10, 0x10},
                                  {0x10, 0x40, 0x10},
                                  {0x40, 0x30, 0x10},
                                  {0xFF, 0xFF, 0xFF}}};
  PixelMap field(320, 200), scenery(320, 200);
  DrawPlayField(field, art);
  DrawMap(scenery, art.sprites[kUpperScenery], kUpperSceneryAt.x, kUpperSceneryAt.y, Mode::Copy,
          art.spriteLabels[kUpperScenery]);
  DrawMap(scenery, art.sprites[kLowerScenery], kLowerSceneryAt.x, kLowerSceneryAt.y, Mode::Copy,
          art.spriteLabels[kLowerScenery]);
  const Clearance& c = FieldClearance();
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) {
      const uint16_t bits = c.At(x, y);
      if (field.At(x, y) != 0) {
        if (scenery.At(x, y) != 0 && bits != 0) field.Set(x, y, 9);
      } else if (bits & kShipPath) {
        field.Set(x, y, 4);
      } else if (bits & kFireLine) {
        field.Set(x, y, 5);
      } else if (bits & kAttackLine) {
        field.Set(x, y, 6);
      } else if (bits & (kCrashArea | kShipField)) {
        field.Set(x, y, 7);
      } else if (bits & (kStatusRow | kAnswerWindow)) {
        field.Set(x, y, 8);
      }
    }
  }
  WritePng(path, field, colors);
}

}  // namespace

void WritePreviews(const Art& art, const std::string& dir) {
  const Glyphs glyphs = MakeGlyphs(art);
  auto out = [&](const char* name) { return dir + "/" + name; };
  Clearances(art, out("clearance.png"));

  // A round as it starts: kinds 1..3 at step 1, the firing pose, a two-digit wanted answer.
  const std::vector<ShipOnField> start = {
      {1, 1, 1, "7", 'X', "8"}, {2, 1, 2, "9", '%', "3"}, {3, 1, 3, "O", 'X', "6"}};
  PixelMap field(320, 200);
  DrawPlayField(field, art);
  for (const auto& s : start) DrawShip(field, art, glyphs, s);
  Status(field, glyphs, 56);
  WritePng(out("field_start.png"), field, kFieldColors);

  // Later in a round: the two-digit kinds further on, the head sweeping.
  const std::vector<ShipOnField> later = {
      {1, 4, 5, "72", '%', "9"}, {2, 3, 4, "56", '%', "7"}, {3, 5, 2, "4", 'X', "4"}};
  PixelMap base(320, 200);
  DrawPlayField(base, art);
  for (const auto& s : later) DrawShip(base, art, glyphs, s);
  Status(base, glyphs, 8);
  for (int frame = 1; frame <= 3; ++frame) {
    PixelMap f = base;
    ShowHead(f, art, frame);
    WritePng(out(("head" + std::to_string(frame) + ".png").c_str()), f, kFieldColors);
  }
  // The firing pose with its lines at each lane's ship, and the holes they leave behind.
  for (int lane = 1; lane <= 3; ++lane) {
    const auto& s = later[lane - 1];
    PixelMap f = base;
    FireLines(f, FirePoint(lane, s.step, s.kind), 2);
    WritePng(out(("firing_lane" + std::to_string(lane) + ".png").c_str()), f, kFieldColors);
    FireLines(f, FirePoint(lane, s.step, s.kind), 0);
    WritePng(out(("fired_lane" + std::to_string(lane) + ".png").c_str()), f, kFieldColors);
  }

  // The gorbel close up in its four poses: firing, then head frames 1, 2 and 3.
  PixelMap poses(2 * 150, 2 * 82);
  for (int pose = 0; pose < 4; ++pose) {
    PixelMap f = base;
    if (pose > 0) ShowHead(f, art, pose);
    for (int y = 0; y < 82; ++y) {
      for (int x = 0; x < 150; ++x)
        poses.Set(pose % 2 * 150 + x, pose / 2 * 82 + y, f.At(170 + x, 89 + y));
    }
  }
  WritePng(out("gorbel_poses.png"), poses, kFieldColors, 5);

  // Every kind at the end of a lane with the widest problems, firing at a building.
  PixelMap attack(320, 200);
  DrawPlayField(attack, art);
  DrawShip(attack, art, glyphs, {1, 6, 4, "81", '%', "9"});
  DrawShip(attack, art, glyphs, {2, 6, 3, "9", 'X', "9"});
  DrawShip(attack, art, glyphs, {3, 6, 1, "8", '%', "8"});
  Status(attack, glyphs, 9);
  const Spot p = FirePoint(1, 6, 4);
  DrawLine(attack, p.x, p.y, BuildingAimPoint[1].x, BuildingAimPoint[1].y, 2);
  const Spot q = FirePoint(3, 6, 1);
  DrawLine(attack, q.x, q.y, BuildingAimPoint[3].x, BuildingAimPoint[3].y, 2);
  WritePng(out("attack.png"), attack, kFieldColors);

  // Each kind at every step of every lane: three fields side by side, steps 1 and 4, 2 and 5,
  // 3 and 6 (two steps three apart never overlap).
  const char* problems[6][3] = {{"", "", ""},    {"7", "X", "8"},  {"9", "%", "3"},
                                {"O", "X", "6"}, {"56", "%", "7"}, {"81", "%", "9"}};
  for (int k = 1; k <= 5; ++k) {
    PixelMap strip(3 * 320, 200);
    const auto& pr = problems[k];
    for (int tile = 0; tile < 3; ++tile) {
      PixelMap f(320, 200);
      DrawPlayField(f, art);
      for (int step : {tile + 1, tile + 4}) {
        for (int lane = 1; lane <= 3; ++lane) {
          DrawShip(f, art, glyphs, {lane, step, k, pr[0], pr[1][0], pr[2]});
        }
      }
      Status(f, glyphs, 7);
      for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 320; ++x) strip.Set(tile * 320 + x, y, f.At(x, y));
      }
    }
    WritePng(out(("steps_kind" + std::to_string(k) + ".png").c_str()), strip, kFieldColors, 2);
  }

  // Every block on its own, in file order, each on a grey ground the size of its map.
  {
    constexpr Colors<5> sheetColors = {
        {kFieldColors[0], kFieldColors[1], kFieldColors[2], kFieldColors[3], {0x28, 0x28, 0x28}}};
    constexpr int kSheetWidth = 270, kGap = 4;
    std::vector<Spot> at;
    int x = kGap, y = kGap, shelf = 0;
    for (const PixelMap& m : art.sprites) {
      if (x + m.width + kGap > kSheetWidth) x = kGap, y += shelf + kGap, shelf = 0;
      at.push_back({x, y});
      x += m.width + kGap;
      shelf = std::max(shelf, m.height);
    }
    PixelMap sheet(kSheetWidth, y + shelf + kGap);
    for (size_t i = 0; i < art.sprites.size(); ++i) {
      const PixelMap& m = art.sprites[i];
      for (int j = 0; j < m.height; ++j) {
        for (int k = 0; k < m.width; ++k) {
          const int v = m.At(k, j);
          sheet.Set(at[i].x + k, at[i].y + j, v == 0 ? 4 : v);
        }
      }
    }
    WritePng(out("blocks.png"), sheet, sheetColors, 4);
  }

  // The five kinds close up on black with their widest problems.
  PixelMap ships(3 * 64, 2 * 34);
  const std::vector<ShipOnField> kinds = {{1, 1, 1, "9", 'X', "9"},
                                          {1, 1, 2, "8", '%', "4"},
                                          {1, 1, 3, "O", 'X', "7"},
                                          {1, 1, 4, "81", '%', "9"},
                                          {1, 1, 5, "36", '%', "6"}};
  for (int k = 1; k <= 5; ++k) {
    DrawMap(ships, ShipRectangle(art, glyphs, kinds[k - 1]), 4 + (k - 1) % 3 * 64,
            4 + (k - 1) / 3 * 34, Mode::Copy, "ship rectangle");
  }
  WritePng(out("ships.png"), ships, kFieldColors, 6);

  for (size_t i = 0; i < kPictures.size(); ++i) {
    std::string name = kPictures[i].file;
    name = name.substr(0, name.find('.')) + ".png";
    WritePng(out(name.c_str()), art.pictures[i], kPictureColors);
  }
}

}  // namespace gq::mkdata
