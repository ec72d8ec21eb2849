/*
 * Loads frame-buffer dumps, counts the pixels in which two of them differ and draws the two
 * screens beside their difference. LoadDump enforces the exact size, and the comparison and the
 * picture index the bytes without checking again, so both vectors must have that size. Both decode
 * through Pixel and so agree on which pixels differ.
 */
#include "dump_diff.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

#include "platform/screen.h"
#include "png_io.h"

namespace gq::golden {
namespace {

constexpr std::size_t kHeaderSize = 7;
constexpr std::size_t kDumpSize = kHeaderSize + kFrameBufferSize;

// Shifts the pixel's two bits to the bottom and masks off its neighbours; the result, 0 to 3, can
// index kGrey directly.
int Pixel(const std::vector<unsigned char>& dump, int x, int y) {
  return (dump[kHeaderSize + PixelByte(x, y)] >> PixelShift(x)) & 3;
}

// Pixel values 0..3 in fixed greys: the dump holds no colour state, and greys keep the
// magenta of the differences easy to see.
constexpr uint8_t kGrey[4] = {0, 96, 160, 230};

}  // namespace

std::vector<unsigned char> LoadDump(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error(path + ": cannot read the dump");
  std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)),
                                   std::istreambuf_iterator<char>());
  if (bytes.size() != kDumpSize) {
    throw std::runtime_error(path + ": " + std::to_string(bytes.size()) + " bytes, a dump has " +
                             std::to_string(kDumpSize));
  }
  return bytes;
}

std::optional<DumpDifference> CompareDumps(const std::vector<unsigned char>& frozen,
                                           const std::vector<unsigned char>& now) {
  DumpDifference d;
  d.headerDiffers = !std::equal(frozen.begin(), frozen.begin() + kHeaderSize, now.begin());
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      if (Pixel(frozen, x, y) == Pixel(now, x, y)) continue;
      // The old count is 0 just once, so this keeps the first difference in row order: the
      // topmost, then the leftmost.
      if (d.pixels++ == 0) d.firstX = x, d.firstY = y;
    }
  }
  // When the header alone differs, pixels is 0 and firstX and firstY mean nothing.
  if (d.pixels == 0 && !d.headerDiffers) return std::nullopt;
  return d;
}

void WriteDifferencePicture(const std::string& path, const std::vector<unsigned char>& frozen,
                            const std::vector<unsigned char>& now) {
  dist::RgbaImage image;
  image.width = 3 * kScreenWidth;
  image.height = kScreenHeight;
  // 255 makes the picture opaque: put writes the three colour bytes and leaves alpha alone.
  image.bytes.assign(static_cast<std::size_t>(image.width) * image.height * 4, 255);
  auto put = [&](int x, int y, uint8_t r, uint8_t g, uint8_t b) {
    uint8_t* p = &image.bytes[(static_cast<std::size_t>(y) * image.width + x) * 4];
    p[0] = r, p[1] = g, p[2] = b;
  };
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      const int f = Pixel(frozen, x, y), n = Pixel(now, x, y);
      put(x, y, kGrey[f], kGrey[f], kGrey[f]);
      put(kScreenWidth + x, y, kGrey[n], kGrey[n], kGrey[n]);
      if (f != n) {
        put(2 * kScreenWidth + x, y, 255, 0, 255);
      } else {
        // A third of the grey: 230 becomes 76, 160 becomes 53.
        const uint8_t dim = static_cast<uint8_t>(kGrey[f] / 3);
        put(2 * kScreenWidth + x, y, dim, dim, dim);
      }
    }
  }
  dist::WritePng(path, dist::ScaleNearest(image, 2));
}

}  // namespace gq::golden
