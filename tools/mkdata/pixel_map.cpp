/*
 * Turns art text into pixel values and refuses malformed input with a std::runtime_error that
 * starts with the caller's label. The file reader loads everything and passes the text to the
 * parser. The parser takes its width from the first line and returns a map only once every row has
 * passed.
 */
#include "pixel_map.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace gq::mkdata {

namespace {

std::string Describe(char c) {
  if (c == '\r') return "a carriage return";
  if (c == '\t') return "a tab";
  // Where char is signed, bytes from 128 up are negative and land here through c < 32; the cast
  // prints 0xE9 as 233, not -23.
  if (c < 32 || c > 126) return "byte " + std::to_string(static_cast<unsigned char>(c));
  return std::string("'") + c + "'";
}

}  // namespace

PixelMap ParsePixelMap(const std::string& text, const std::string& label) {
  std::vector<std::string> lines;
  size_t start = 0;
  // A final newline adds no row: "12\n3.\n" gives two lines, while a further blank line counts as
  // a ragged row.
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  if (lines.empty() || lines[0].empty()) {
    throw std::runtime_error(label + ": the map is empty (its first line has no pixels)");
  }
  PixelMap map(static_cast<int>(lines[0].size()), static_cast<int>(lines.size()));
  for (size_t row = 0; row < lines.size(); ++row) {
    const std::string& line = lines[row];
    for (size_t col = 0; col < line.size(); ++col) {
      char c = line[col];
      if (c != '.' && (c < '1' || c > '3')) {
        throw std::runtime_error(label + ": bad character " + Describe(c) + " at line " +
                                 std::to_string(row + 1) + ", column " + std::to_string(col + 1) +
                                 " (only . 1 2 3 are pixels)");
      }
    }
    // Must come before the Set calls, which don't check bounds: a longer line would spill into the
    // next row or past the buffer.
    if (line.size() != lines[0].size()) {
      throw std::runtime_error(label + ": ragged map: line " + std::to_string(row + 1) + " has " +
                               std::to_string(line.size()) + " characters, line 1 has " +
                               std::to_string(lines[0].size()));
    }
    for (size_t col = 0; col < line.size(); ++col) {
      map.Set(static_cast<int>(col), static_cast<int>(row), line[col] == '.' ? 0 : line[col] - '0');
    }
  }
  return map;
}

PixelMap ReadPixelMap(const std::string& path, const std::string& label) {
  // Binary mode keeps carriage returns, so the parser rejects CRLF files on every platform.
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error(label + ": cannot read " + path);
  std::ostringstream text;
  text << in.rdbuf();
  return ParsePixelMap(text.str(), label);
}

}  // namespace gq::mkdata
