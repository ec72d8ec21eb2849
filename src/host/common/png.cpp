#include "host/common/png.h"

#include <png.h>

#include <string>
#include <vector>

#include "files/atomic_file.h"
#include "platform/palette.h"

namespace gq {
namespace {

void Append(png_structp png, png_bytep data, png_size_t size) {
  static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), size);
}

void NoFlush(png_structp) {}

bool Fail(std::string* error, const std::string& message) {
  if (error) *error = message;
  return false;
}

}  // namespace

bool WritePng(const std::string& path, const Screen& screen, std::string* error) {
  std::vector<uint32_t> pixels(kScreenWidth * kScreenHeight);
  ConvertToPixels(screen, pixels, PixelFormat::Rgba8888);

  std::string bytes;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!png) return Fail(error, "cannot write " + path + ": out of memory");
  png_infop info = png_create_info_struct(png);
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return Fail(error, "cannot write " + path + ": out of memory");
  }
  png_set_write_fn(png, &bytes, Append, NoFlush);
  png_set_IHDR(png, info, kScreenWidth, kScreenHeight, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < kScreenHeight; ++y) {
    png_write_row(png, reinterpret_cast<png_const_bytep>(&pixels[y * kScreenWidth]));
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  const std::string failure = WriteFileAtomically(path, bytes);
  return failure.empty() ? true : Fail(error, failure);
}

}  // namespace gq
