// SPDX-License-Identifier: GPL-2.0-or-later
#include "report/spreadsheet_csv.h"

namespace gq {

std::string ForSpreadsheet(std::string_view csv, char separator) {
  std::string out(kUtf8ByteOrderMark);
  if (separator == ',') return out + std::string(csv);
  // Field by field: a quoted field stays quoted; an unquoted one holding the separator is
  // quoted now (it holds no quote, or CSV would have quoted it).
  std::size_t i = 0;
  while (i < csv.size()) {
    if (csv[i] == '"') {
      const std::size_t start = i++;
      while (i < csv.size()) {
        if (csv[i] == '"' && i + 1 < csv.size() && csv[i + 1] == '"') {
          i += 2;
        } else if (csv[i] == '"') {
          ++i;
          break;
        } else {
          ++i;
        }
      }
      out += csv.substr(start, i - start);
    } else {
      const std::size_t end = csv.find_first_of(",\r\n", i);
      const std::string_view field = csv.substr(i, end == std::string_view::npos ? end : end - i);
      if (field.find(separator) != std::string_view::npos) {
        out += '"' + std::string(field) + '"';
      } else {
        out += field;
      }
      i += field.size();
    }
    if (i < csv.size()) {
      out += csv[i] == ',' ? separator : csv[i];
      ++i;
    }
  }
  return out;
}

}  // namespace gq
