// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The CSV files as a spreadsheet opens them: a UTF-8 byte-order mark first, so that a
// spreadsheet reads "Élodie" and "Zoë" as written, and the fields separated by a comma or, for
// the locales whose spreadsheets split on them, a semicolon.
#include <string>
#include <string_view>

namespace gq {

inline constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";

// The CSV text (comma-separated, fields quoted as CSV quotes them) with the mark before it and
// its fields separated by separator (',' or ';'); a field that holds the separator is quoted.
std::string ForSpreadsheet(std::string_view csv, char separator);

}  // namespace gq
