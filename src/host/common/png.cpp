#include "host/common/png.h"

#include <png.h>

#include <cstdio>
#include <memory>
#include <vector>

#include "platform/palette.h"

namespace gq {
namespace {

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

bool Fail(std::string* error, const std::string& message) {
  if (error) *error = message;
  return false;
}

}  // namespace

bool WritePng(const std::string& path, const Screen& screen, std::string* error) {
  std::vector<uint32_t> pixels(kScreenWidth * kScreenHeight);
  ConvertToPixels(screen, pixels, PixelFormat::Rgba8888);

  File file(std::fopen(path.c_str(), "wb"));
  if (!file) return Fail(error, "cannot write " + path);
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!png) return Fail(error, "out of memory writing " + path);
  png_infop info = png_create_info_struct(png);
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return Fail(error, "cannot write " + path);
  }
  png_init_io(png, file.get());
  png_set_IHDR(png, info, kScreenWidth, kScreenHeight, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < kScreenHeight; ++y) {
    png_write_row(png, reinterpret_cast<png_const_bytep>(&pixels[y * kScreenWidth]));
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  if (std::fflush(file.get()) != 0) return Fail(error, "cannot write " + path);
  return true;
}

}  // namespace gq
