#pragma once
// Players' names as the record, the report and the roster compare them: without regard to case
// (of the letters A to Z) or to the spaces around the name. A name is kept as first written.
#include <string>
#include <string_view>

namespace gq {

// The name as names are compared: the spaces and tabs around it dropped, A-Z in lower case.
std::string NameKey(std::string_view name);
inline bool SameName(std::string_view a, std::string_view b) {
  return NameKey(a) == NameKey(b);
}

}  // namespace gq
