// Screenshots for the builds without libpng (the browser and node builds):
// the PNG is written uncompressed (stored deflate blocks), which every reader takes.
#include <algorithm>
#include <array>
#include <string_view>
#include <vector>

#include "files/atomic_file.h"
#include "host/common/png.h"
#include "platform/palette.h"

namespace gq {
namespace {

bool Fail(std::string* error, const std::string& message) {
  if (error) *error = message;
  return false;
}

// crc is the result of an earlier call, so data can be summed in pieces: the final inversion is
// undone on entry.
uint32_t Crc32(const uint8_t* data, std::size_t size, uint32_t crc = 0) {
  static const std::array<uint32_t, 256> table = [] {
    std::array<uint32_t, 256> t{};
    for (uint32_t n = 0; n < 256; ++n) {
      uint32_t c = n;
      // Eight shifts, low bit first, work out one byte's effect in advance, so the loop below
      // needs one lookup per byte.
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[n] = c;
    }
    return t;
  }();
  crc = ~crc;
  for (std::size_t i = 0; i < size; ++i) crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
  return ~crc;
}

void PutBig32(std::vector<uint8_t>& out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(v >> shift));
}

void PutChunk(std::vector<uint8_t>& out, const char type[4], const std::vector<uint8_t>& data) {
  PutBig32(out, static_cast<uint32_t>(data.size()));
  // The length counts the data alone, but the CRC covers type and data, so start is taken after
  // the length is written.
  const std::size_t start = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  PutBig32(out, Crc32(out.data() + start, out.size() - start));
}

// A zlib stream of stored blocks.
std::vector<uint8_t> StoredZlib(const std::vector<uint8_t>& raw) {
  // The most that a stored block's 16-bit length can say.
  constexpr std::size_t kBlock = 65535;
  std::vector<uint8_t> z = {0x78, 0x01};
  std::size_t pos = 0;
  // The test comes last so that empty input still gets its final block. 70000 bytes give a block
  // of 65535 with flag 0, then one of 4465 with flag 1.
  do {
    const std::size_t n = std::min(kBlock, raw.size() - pos);
    const bool last = pos + n == raw.size();
    z.push_back(last ? 1 : 0);
    z.push_back(static_cast<uint8_t>(n));
    z.push_back(static_cast<uint8_t>(n >> 8));
    // The length again with its bits inverted, low byte first: 4465 is 71 11 in hex, then 8E EE.
    z.push_back(static_cast<uint8_t>(~n));
    z.push_back(static_cast<uint8_t>(~n >> 8));
    z.insert(z.end(), raw.begin() + static_cast<std::ptrdiff_t>(pos),
             raw.begin() + static_cast<std::ptrdiff_t>(pos + n));
    pos += n;
  } while (pos < raw.size());
  // Adler-32 of the raw bytes, not of the block headers; reducing at each step keeps both sums
  // within 16 bits for the packing below.
  uint32_t a = 1, b = 0;
  for (uint8_t byte : raw) {
    a = (a + byte) % 65521;
    b = (b + a) % 65521;
  }
  PutBig32(z, (b << 16) | a);
  return z;
}

}  // namespace

bool WritePng(const std::string& path, const Screen& screen, std::string* error) {
  std::vector<uint32_t> pixels(kScreenWidth * kScreenHeight);
  ConvertToPixels(screen, pixels, PixelFormat::Rgba8888);
  std::vector<uint8_t> raw;
  raw.reserve(kScreenHeight * (1 + 4 * kScreenWidth));
  for (int y = 0; y < kScreenHeight; ++y) {
    raw.push_back(0);  // filter: none
    const auto* row = reinterpret_cast<const uint8_t*>(&pixels[y * kScreenWidth]);
    // Copied in memory order, so each pixel must already lie as R, G, B, A.
    raw.insert(raw.end(), row, row + 4 * kScreenWidth);
  }

  std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<uint8_t> header;
  PutBig32(header, kScreenWidth);
  PutBig32(header, kScreenHeight);
  header.insert(header.end(), {8, 6, 0, 0, 0});  // 8 bits, RGBA, deflate, no filter, no interlace
  PutChunk(png, "IHDR", header);
  PutChunk(png, "IDAT", StoredZlib(raw));
  PutChunk(png, "IEND", {});

  const std::string failure = WriteFileAtomically(
      path, std::string_view(reinterpret_cast<const char*>(png.data()), png.size()));
  return failure.empty() ? true : Fail(error, failure);
}

}  // namespace gq
