/*
 * Moves RGBA pixels between PNG files and memory through libpng's simplified API, and enlarges
 * them by a whole factor. ReadPng has libpng convert the file's own format to four bytes a pixel,
 * so the other two functions deal with a single layout. Failures reported by libpng become
 * exceptions that carry its message.
 */
#include "png_io.h"

#include <png.h>

#include <stdexcept>

namespace gq::dist {

RgbaImage ReadPng(const std::string& path) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&png, path.c_str())) {
    throw std::runtime_error("cannot read " + path + ": " + png.message);
  }
  // Belongs between the two read calls: the first fills in the file's own format, and
  // PNG_IMAGE_SIZE below depends on this replacement.
  png.format = PNG_FORMAT_RGBA;
  RgbaImage image;
  image.width = static_cast<int>(png.width);
  image.height = static_cast<int>(png.height);
  image.bytes.resize(PNG_IMAGE_SIZE(png));
  if (!png_image_finish_read(&png, nullptr, image.bytes.data(), 0, nullptr)) {
    const std::string message = png.message;
    png_image_free(&png);
    throw std::runtime_error("cannot read " + path + ": " + message);
  }
  return image;
}

void WritePng(const std::string& path, const RgbaImage& image) {
  // libpng gets a bare pointer, so a shorter buffer would be read past its end.
  if (image.width <= 0 || image.height <= 0 ||
      image.bytes.size() != static_cast<size_t>(image.width) * image.height * 4) {
    throw std::runtime_error("cannot write " + path + ": bad image size");
  }
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  png.width = static_cast<png_uint_32>(image.width);
  png.height = static_cast<png_uint_32>(image.height);
  png.format = PNG_FORMAT_RGBA;
  if (!png_image_write_to_file(&png, path.c_str(), 0, image.bytes.data(), 0, nullptr)) {
    throw std::runtime_error("cannot write " + path + ": " + png.message);
  }
}

RgbaImage ScaleNearest(const RgbaImage& image, int factor) {
  RgbaImage out;
  out.width = image.width * factor;
  out.height = image.height * factor;
  out.bytes.resize(static_cast<size_t>(out.width) * out.height * 4);
  for (int y = 0; y < out.height; ++y) {
    for (int x = 0; x < out.width; ++x) {
      // Integer division picks the source pixel: with factor 2, output (5, 3) copies (2, 1).
      const size_t from = (static_cast<size_t>(y / factor) * image.width + x / factor) * 4;
      const size_t to = (static_cast<size_t>(y) * out.width + x) * 4;
      for (int c = 0; c < 4; ++c) out.bytes[to + c] = image.bytes[from + c];
    }
  }
  return out;
}

}  // namespace gq::dist
