#pragma once
// Player names as a person sees them: "Zoë" typed with one letter or with a combining accent,
// and "zoë", are one name.
#include <string>
#include <string_view>

namespace gq {

// The name with its letters lower-cased and canonically decomposed, marks in canonical order
// (so two names are the same when their keys are equal). Covered: the Latin, Greek and Cyrillic
// letters and the combining marks; other characters, and bytes that are not UTF-8, stay as
// written.
std::string PlayerNameKey(std::string_view name);

}  // namespace gq
