// gorbel_mkicons: the desktop icon, cut from the play field as the game draws it from its own
// sprites: the gorbel's head on a dark tile with rounded corners.
//   gorbel_mkicons --data DIR --out DIR --name ID [--page DIR]
// writes OUT/NxN/apps/ID.png for N = 16, 32, 48, 64, 128, 256 and OUT/scalable/apps/ID.svg,
// ready to install under share/icons/hicolor; with --page, also the web page's icon-192.png,
// icon-512.png and icon-maskable-512.png (the whole square dark, the gorbel inside the middle
// four-fifths that a launcher's mask keeps).
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/errors.h"
#include "platform/palette.h"
#include "platform/screen.h"
#include "platform/sprite.h"
#include "png_io.h"
#include "resources/resource_files.h"
#include "resources/tables.h"
#include "state/sprite_set.h"

namespace {

using gq::dist::RgbaImage;

constexpr std::array<int, 6> kPngSizes = {16, 32, 48, 64, 128, 256};

// The square of the play field the icon shows, in screen pixels.
struct Crop {
  int left, top, size;
};
constexpr Crop kCrop{178, 58, 142};

// Corner radius of the tile, in screen pixels.
constexpr double kCornerRadius = 18.0;
// The page's icons, for the browsers' install and home-screen icons.
constexpr std::array<int, 2> kPageSizes = {192, 512};
constexpr int kMaskableSize = 512;
// A maskable icon's safe zone: the share of its side a launcher's mask never cuts.
constexpr double kMaskableSafe = 0.8;

gq::SpriteSet ReadSprites(const std::string& dataDir) {
  gq::SpriteSet s;
  gq::SpriteDataReader data = gq::SpriteDataReader::Open(dataDir + "/IMAGES.DAT");
  for (gq::SpriteBlock* block :
       {&s.UpperScenerySprite, &s.BuildingSprite1, &s.BuildingSprite2, &s.BuildingSprite3,
        &s.ShipSprite1, &s.ShipSprite2, &s.ShipSprite3, &s.ShipSprite4, &s.ShipSprite5,
        &s.GorbelHead1, &s.GorbelHead2, &s.GorbelHead3, &s.GorbelFiringHead, &s.DivisionGlyph,
        &s.MultiplicationGlyph, &s.LowerScenerySprite}) {
    data.ReadBlock(*block);
  }
  return s;
}

// The gorbel as the play field shows it, head turned to the middle lane and an answer on its
// display, without the buildings behind it.
gq::Screen DrawGorbel(const gq::SpriteSet& s) {
  using gq::CombineMode;
  gq::Screen screen;
  gq::SetGraphicsMode(screen);
  gq::SetColors(screen, 0, 0);
  gq::DrawSprite(screen, s.LowerScenerySprite, gq::kLowerSceneryCorner.x, gq::kLowerSceneryCorner.y,
                 CombineMode::Xor);
  gq::DrawSprite(screen, s.GorbelHead2, gq::kHeadCorner.x, gq::kHeadCorner.y, CombineMode::Xor);
  gq::DrawSprite(screen, gq::DigitGlyphs(5), 228, 130, CombineMode::Copy);
  gq::DrawSprite(screen, gq::DigitGlyphs(6), 236, 130, CombineMode::Copy);
  return screen;
}

// The colour (0xRRGGBB) of each pixel of the crop, row by row.
std::vector<uint32_t> CropColours(const gq::Screen& screen, const Crop& c) {
  const std::array<int, 4> shown = gq::ShownColors(screen.colors);
  std::vector<uint32_t> out;
  out.reserve(static_cast<size_t>(c.size) * c.size);
  for (int y = c.top; y < c.top + c.size; ++y) {
    for (int x = c.left; x < c.left + c.size; ++x) {
      out.push_back(gq::kCgaColors[shown[gq::GetPixel(screen, x, y)]]);
    }
  }
  return out;
}

bool InsideTile(double u, double v, double size) {
  const double r = kCornerRadius;
  const double cu = u < r ? r : (u > size - r ? size - r : u);
  const double cv = v < r ? r : (v > size - r ? size - r : v);
  return (u - cu) * (u - cu) + (v - cv) * (v - cv) <= r * r;
}

// Each output pixel averages 8 x 8 samples: whole multiples of the crop stay sharp, the other
// sizes get soft edges instead of uneven pixels.
// maskable: the square filled with the background, the crop shrunk into the safe zone, no
// rounded corners.
RgbaImage RenderPng(const std::vector<uint32_t>& colours, int cropSize, int n,
                    bool maskable = false) {
  constexpr int kSamples = 8;
  const double inset = maskable ? (1.0 - kMaskableSafe) / 2 * n : 0.0;
  const double side = maskable ? kMaskableSafe * n : n;
  RgbaImage image;
  image.width = n;
  image.height = n;
  image.bytes.resize(static_cast<size_t>(n) * n * 4);
  const double scale = static_cast<double>(cropSize) / side;
  for (int oy = 0; oy < n; ++oy) {
    for (int ox = 0; ox < n; ++ox) {
      double r = 0, g = 0, b = 0, covered = 0;
      for (int j = 0; j < kSamples; ++j) {
        for (int i = 0; i < kSamples; ++i) {
          const double u = (ox + (i + 0.5) / kSamples - inset) * scale;
          const double v = (oy + (j + 0.5) / kSamples - inset) * scale;
          const bool inCrop = u >= 0 && v >= 0 && u < cropSize && v < cropSize;
          if (!maskable && !InsideTile(u, v, cropSize)) continue;
          const uint32_t rgb =
              inCrop ? colours[static_cast<size_t>(v) * cropSize + static_cast<size_t>(u)]
                     : gq::kCgaColors[0];
          r += (rgb >> 16) & 0xFF;
          g += (rgb >> 8) & 0xFF;
          b += rgb & 0xFF;
          covered += 1;
        }
      }
      uint8_t* px = &image.bytes[(static_cast<size_t>(oy) * n + ox) * 4];
      if (covered > 0) {
        px[0] = static_cast<uint8_t>(std::lround(r / covered));
        px[1] = static_cast<uint8_t>(std::lround(g / covered));
        px[2] = static_cast<uint8_t>(std::lround(b / covered));
      }
      px[3] = static_cast<uint8_t>(std::lround(255.0 * covered / (kSamples * kSamples)));
    }
  }
  return image;
}

std::string Hex(uint32_t rgb) {
  char text[8];
  std::snprintf(text, sizeof text, "#%06X", static_cast<unsigned>(rgb));
  return text;
}

// The tile in the background colour, then one rectangle for each run of a colour in a row.
std::string RenderSvg(const std::vector<uint32_t>& colours, int size) {
  const uint32_t background = gq::kCgaColors[0];  // pixel value 0 on the play field
  std::ostringstream svg;
  svg << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"256\" height=\"256\" viewBox=\"0 0 "
      << size << " " << size << "\">\n"
      << "  <clipPath id=\"tile\"><rect width=\"" << size << "\" height=\"" << size << "\" rx=\""
      << kCornerRadius << "\"/></clipPath>\n"
      << "  <g clip-path=\"url(#tile)\" shape-rendering=\"crispEdges\">\n"
      << "    <rect width=\"" << size << "\" height=\"" << size << "\" fill=\"" << Hex(background)
      << "\"/>\n";
  for (int y = 0; y < size; ++y) {
    int x = 0;
    while (x < size) {
      const uint32_t c = colours[static_cast<size_t>(y) * size + x];
      int end = x + 1;
      while (end < size && colours[static_cast<size_t>(y) * size + end] == c) ++end;
      if (c != background) {
        svg << "    <rect x=\"" << x << "\" y=\"" << y << "\" width=\"" << end - x
            << "\" height=\"1\" fill=\"" << Hex(c) << "\"/>\n";
      }
      x = end;
    }
  }
  svg << "  </g>\n</svg>\n";
  return svg.str();
}

void WriteText(const std::filesystem::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  if (!out.flush()) throw std::runtime_error("cannot write " + path.string());
}

int Usage() {
  std::fprintf(stderr, "usage: gorbel_mkicons --data DIR --out DIR --name ID [--page DIR]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string dataDir, outDir, name, pageDir;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string arg = argv[i];
    if (arg == "--data") {
      dataDir = argv[i + 1];
    } else if (arg == "--out") {
      outDir = argv[i + 1];
    } else if (arg == "--name") {
      name = argv[i + 1];
    } else if (arg == "--page") {
      pageDir = argv[i + 1];
    } else {
      return Usage();
    }
  }
  if (argc % 2 == 0 || dataDir.empty() || outDir.empty() || name.empty()) return Usage();
  try {
    const std::vector<uint32_t> colours = CropColours(DrawGorbel(ReadSprites(dataDir)), kCrop);
    // The gorbel covers about a quarter of the square; far less means the art has moved away.
    const auto shown = std::count_if(colours.begin(), colours.end(),
                                     [](uint32_t c) { return c != gq::kCgaColors[0]; });
    if (shown * 8 < static_cast<std::ptrdiff_t>(colours.size())) {
      throw std::runtime_error("the icon's square shows little of the gorbel: move kCrop");
    }
    namespace fs = std::filesystem;
    for (int n : kPngSizes) {
      const fs::path dir =
          fs::path(outDir) / (std::to_string(n) + "x" + std::to_string(n)) / "apps";
      fs::create_directories(dir);
      gq::dist::WritePng((dir / (name + ".png")).string(), RenderPng(colours, kCrop.size, n));
    }
    const fs::path scalable = fs::path(outDir) / "scalable" / "apps";
    fs::create_directories(scalable);
    WriteText(scalable / (name + ".svg"), RenderSvg(colours, kCrop.size));
    if (!pageDir.empty()) {
      fs::create_directories(pageDir);
      for (int n : kPageSizes) {
        gq::dist::WritePng((fs::path(pageDir) / ("icon-" + std::to_string(n) + ".png")).string(),
                           RenderPng(colours, kCrop.size, n));
      }
      gq::dist::WritePng(
          (fs::path(pageDir) / ("icon-maskable-" + std::to_string(kMaskableSize) + ".png"))
              .string(),
          RenderPng(colours, kCrop.size, kMaskableSize, true));
    }
  } catch (const gq::RunTimeError& e) {
    std::fprintf(stderr, "gorbel_mkicons: %s/IMAGES.DAT: %s\n", dataDir.c_str(), e.what());
    return 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "gorbel_mkicons: %s\n", e.what());
    return 1;
  }
  return 0;
}
