#pragma once
// The two file formats the game reads: ScreenImage pictures and the sprite data text.
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

#include "platform/screen.h"
#include "platform/sprite.h"

namespace gq {

inline constexpr uint8_t kScreenImageMarker = 253;
inline constexpr int kScreenImageHeaderSize = 7;

// Copies a ScreenImage file into the frame buffer from byte 0. Errors: "File not found",
// "Bad file mode" (marker not 253), "Input past end" (the bytes copied so far stay),
// "Disk Media Error" (any other read failure). A length above 16384 is cut to the frame
// buffer; a length of 0 copies nothing.
void LoadScreenImage(Screen& s, const std::string& fileName);
// The same from bytes already in memory (used by tests and fuzzing).
void LoadScreenImageBytes(Screen& s, std::string_view bytes);

// Reads the integers of the sprite data text one by one, from a file or from memory.
class SpriteDataReader {
 public:
  // Opens the file: "File not found" when it is missing.
  static SpriteDataReader Open(const std::string& fileName);
  static SpriteDataReader FromBytes(std::string bytes);

  SpriteDataReader(SpriteDataReader&&) noexcept;
  SpriteDataReader& operator=(SpriteDataReader&&) noexcept;
  ~SpriteDataReader();

  // The next integer: "Input past end" at the end of the data, "Overflow" outside
  // -32768..32767, "Bad file mode" for a field that is not a decimal integer, and for an empty
  // field (two commas with nothing between them). Numbers are separated by commas, blanks and
  // line ends; a blank line is no field, and a comma at the end of a line only ends the field
  // before it. A field longer than any number is an error as soon as it is that long.
  int16_t ReadInteger();
  // Fills every integer of the block's container, in order.
  void ReadBlock(SpriteBlock& block);
  void Close();

 private:
  SpriteDataReader() = default;
  int Get();  // next byte or -1 at the end
  int Peek();
  // "IMAGES.DAT line 12: ..." for standard error.
  std::string At(std::string_view what) const;
  struct FileCloser {
    void operator()(std::FILE* f) const;
  };
  std::unique_ptr<std::FILE, FileCloser> file_;
  std::string bytes_;
  std::size_t pos_ = 0;
  int peeked_ = -2;
  std::string name_ = "the sprite data";
  int line_ = 1;
  int last_ = -1;  // the byte taken before
};

}  // namespace gq
