#pragma once
// Players' names as the record compares them: without regard to case (of the letters A to Z)
// or to spaces around the name; a name is kept as it was first written.
#include <string>
#include <string_view>

namespace gq {

// The name as names are compared: spaces around it dropped, A-Z made lower case.
std::string FoldedName(std::string_view name);
bool SameName(std::string_view a, std::string_view b);

}  // namespace gq
