#pragma once
// Emscripten 3.1.6's libc++ has std::to_chars for integers only. This gives the shortest
// text that reads back as the same double, as the standard one does; it is forced into the
// files that need it by CMakeLists.txt, and goes when the toolchain has its own.
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace std {

inline to_chars_result to_chars(char* first, char* last, double value) {
  char text[40];
  for (int precision = 1; precision <= 17; ++precision) {
    std::snprintf(text, sizeof text, "%.*g", precision, value);
    if (std::strtod(text, nullptr) == value) break;
  }
  const size_t n = std::strlen(text);
  if (static_cast<size_t>(last - first) < n) return {last, errc::value_too_large};
  std::memcpy(first, text, n);
  return {first + n, errc()};
}

}  // namespace std
