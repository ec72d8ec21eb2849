/*
 * Encodes pixels as a PNG in memory, then writes the bytes out. SaveGamePicture converts the
 * screen to pixels and joins SavePicture, which picks a free name, encodes and writes, and passes
 * on the error of the step that failed. Encoding comes before the write, so a failed encode
 * touches no file.
 */
#include "host/sdl/screenshot.h"

#include <png.h>

#include <filesystem>

#include "files/atomic_file.h"
#include "platform/palette.h"

namespace gq {
namespace {

// libpng hands over its output piece by piece; the io pointer is the string EncodePng registered.
void Append(png_structp png, png_bytep data, png_size_t length) {
  static_cast<std::string*>(png_get_io_ptr(png))
      ->append(reinterpret_cast<const char*>(data), length);
}

}  // namespace

std::string ScreenshotPath(const std::string& dir, std::time_t when) {
  std::tm local{};
#if defined(_WIN32)
  localtime_s(&local, &when);
#else
  localtime_r(&when, &local);
#endif
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "gorbel-%Y-%m-%d-%H%M%S", &local);
  const std::filesystem::path folder = std::filesystem::path(dir.empty() ? "." : dir);
  std::filesystem::path path = folder / (std::string(stamp) + ".png");
  // A folder that cannot be looked into is said by the write.
  std::error_code ec;
  // With ec, exists gives false on an error instead of throwing, so the loop ends there too.
  for (int n = 2; std::filesystem::exists(path, ec); ++n) {
    path = folder / (std::string(stamp) + "-" + std::to_string(n) + ".png");
  }
  return path.string();
}

Result<std::string> EncodePng(const std::vector<uint32_t>& pixels, int w, int h) {
  std::string out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (png == nullptr) return Error{"out of memory for a screenshot"};
  png_infop info = png_create_info_struct(png);
  // Made before setjmp, so a jump back there skips no destructor and the return still frees the
  // row.
  std::vector<png_byte> row(static_cast<std::size_t>(w) * 3);
  // libpng reports errors in the calls below by jumping back here with a nonzero value, so this
  // one branch cleans up for them all.
  if (info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return Error{"cannot make the screenshot"};
  }
  png_set_write_fn(png, &out, Append, nullptr);
  png_set_IHDR(png, info, static_cast<png_uint_32>(w), static_cast<png_uint_32>(h), 8,
               PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const uint32_t p = pixels[static_cast<std::size_t>(y) * w + x];
      // The casts keep the low byte: 0xFF112233 becomes 0x11, 0x22, 0x33.
      row[3 * x] = static_cast<png_byte>(p >> 16);
      row[3 * x + 1] = static_cast<png_byte>(p >> 8);
      row[3 * x + 2] = static_cast<png_byte>(p);
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

Result<std::string> SavePicture(const std::string& dir, const std::vector<uint32_t>& pixels, int w,
                                int h) {
  const std::string path = ScreenshotPath(dir, std::time(nullptr));
  const Result<std::string> png = EncodePng(pixels, w, h);
  if (!png) return Error{png.error()};
  if (Status written = WriteFileAtomically(path, *png); !written) return Error{written.error()};
  return path;
}

Result<std::string> SaveGamePicture(const std::string& dir, const Screen& screen) {
  std::vector<uint32_t> pixels(kScreenWidth * kScreenHeight);
  // The format must be the one EncodePng takes apart, with red in bits 16 to 23.
  ConvertToPixels(screen, pixels, PixelFormat::Argb8888);
  return SavePicture(dir, pixels, kScreenWidth, kScreenHeight);
}

}  // namespace gq
