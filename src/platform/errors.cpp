#include "platform/errors.h"

#include <cstdint>
#include <cstdio>

namespace gq {

std::string LocationCode(std::string_view where) {
  // FNV-1a: the same operation name always gives the same address.
  uint32_t hash = 2166136261u;
  for (char c : where) {
    hash ^= static_cast<uint8_t>(c);
    hash *= 16777619u;
  }
  char text[10];
  std::snprintf(text, sizeof text, "%04X:%04X", static_cast<unsigned>(hash >> 16),
                static_cast<unsigned>(hash & 0xFFFF));
  return text;
}

void RaiseError(std::string_view message, std::string_view where, std::string detail) {
  throw RunTimeError(message, LocationCode(where), std::move(detail));
}

}  // namespace gq
