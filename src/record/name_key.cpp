/*
 * Trims spaces and tabs from both ends and lowers A to Z byte by byte; a blank name gives an empty
 * key.
 */
#include "record/name_key.h"

namespace gq {

std::string NameKey(std::string_view name) {
  const std::size_t first = name.find_first_not_of(" \t");
  if (first == std::string_view::npos) return "";
  std::string key(name.substr(first, name.find_last_not_of(" \t") - first + 1));
  for (char& c : key) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return key;
}

}  // namespace gq
