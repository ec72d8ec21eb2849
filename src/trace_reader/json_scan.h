#pragma once
// The pieces of JSON text every reader here shares: blanks, a string and a number. The trace's
// lines (trace_record) and the browser page's stored games (report/record_json) are read with
// them, so both accept the same strings and numbers.
#include <cstddef>
#include <string>
#include <string_view>

namespace gq {

// Moves `at` past spaces, tabs and line ends.
void SkipJsonBlanks(std::string_view s, std::size_t& at);

// Reads the string whose opening quote is at s[at] into `out` (escapes undone, \u as UTF-8, a
// pair of halves as one character, a lone half as U+FFFD). True with `at` just past the closing
// quote; false with `error` set to what is wrong and `at` where reading stopped.
bool ScanJsonString(std::string_view s, std::size_t& at, std::string& out, const char*& error);

// Reads the number that starts at s[at] into `out`. True with `at` just past it; false (with
// `error`) when there is no number there or it is not finite.
bool ScanJsonNumber(std::string_view s, std::size_t& at, double& out, const char*& error);

}  // namespace gq
