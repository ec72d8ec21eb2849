/*
 * Writes a practice set's two parts as text.
 */
#include "values/starting_values.h"

namespace gq {

std::string TablesText(uint16_t tables) {
  std::string text;
  for (int table = 1; table <= 9; ++table) {
    // Only bits 1 to 9 are looked at: 0x24 has bits 2 and 5 set and gives "2,5".
    if ((tables & (1u << table)) == 0) continue;
    if (!text.empty()) text += ',';
    text += static_cast<char>('0' + table);
  }
  return text;
}

const char* OpsName(PracticeOps ops) {
  switch (ops) {
    case PracticeOps::Multiply:
      return "multiply";
    case PracticeOps::Divide:
      return "divide";
    default:
      return "both";
  }
}

}  // namespace gq
