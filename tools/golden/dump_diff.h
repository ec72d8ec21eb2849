#pragma once
// Comparing frame-buffer dumps (the headless script's `dump` files) pixel by pixel.
#include <optional>
#include <string>
#include <vector>

namespace gq::golden {

struct DumpDifference {
  int pixels = 0;  // differing pixels
  int firstX = 0, firstY = 0;
  bool headerDiffers = false;
};

// The file's bytes; throws std::runtime_error naming the file when it cannot be read or is not
// a 16,391-byte dump.
std::vector<unsigned char> LoadDump(const std::string& path);

// Nothing when the dumps are the same.
std::optional<DumpDifference> CompareDumps(const std::vector<unsigned char>& frozen,
                                           const std::vector<unsigned char>& now);

// A picture of the difference, three times the screen's width: the frozen screen, the screen
// now, and the frozen screen dimmed with every differing pixel in magenta. Throws
// std::runtime_error when it cannot be written.
void WriteDifferencePicture(const std::string& path, const std::vector<unsigned char>& frozen,
                            const std::vector<unsigned char>& now);

}  // namespace gq::golden
