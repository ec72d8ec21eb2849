#include "preview.h"

#include <png.h>

#include <cstdio>
#include <stdexcept>
#include <vector>

#include "field.h"
#include "resources/tables.h"

namespace gq::mkdata {

namespace {

constexpr int kScale = 3;

struct Rgb {
  uint8_t r, g, b;
};
using Palette = std::array<Rgb, 4>;
// Background 0, palette 0 (the play field) and background 15, palette 0, bright (pictures).
constexpr Palette kFieldColors = {
    {{0x00, 0x00, 0x00}, {0x00, 0xAA, 0x00}, {0xAA, 0x00, 0x00}, {0xAA, 0x55, 0x00}}};
constexpr Palette kPictureColors = {
    {{0xFF, 0xFF, 0xFF}, {0x55, 0xFF, 0x55}, {0xFF, 0x55, 0x55}, {0xFF, 0xFF, 0x55}}};

void WritePng(const std::string& path, const PixelMap& canvas, const Palette& colors,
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
  std::string text = wanted > 9 ? std::to_string(wanted) : " " + std::to_string(wanted);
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

}  // namespace

void WritePreviews(const Art& art, const std::string& dir) {
  const Glyphs glyphs = MakeGlyphs(art);
  auto out = [&](const char* name) { return dir + "/" + name; };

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

  // The five kinds side by side on black with their widest problems.
  PixelMap ships(320, 200);
  const std::vector<ShipOnField> kinds = {{1, 1, 1, "9", 'X', "9"},
                                          {1, 1, 2, "8", '%', "4"},
                                          {1, 1, 3, "O", 'X', "7"},
                                          {1, 1, 4, "81", '%', "9"},
                                          {1, 1, 5, "36", '%', "6"}};
  for (int k = 1; k <= 5; ++k) {
    DrawMap(ships, ShipRectangle(art, glyphs, kinds[k - 1]), 8 + (k - 1) % 3 * 70,
            8 + (k - 1) / 3 * 40, Mode::Copy, "ship rectangle");
  }
  WritePng(out("ships.png"), ships, kFieldColors);

  for (size_t i = 0; i < kPictures.size(); ++i) {
    std::string name = kPictures[i].file;
    name = name.substr(0, name.find('.')) + ".png";
    WritePng(out(name.c_str()), art.pictures[i], kPictureColors);
  }
}

}  // namespace gq::mkdata
