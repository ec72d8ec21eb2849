/*
 * Builds a key that comes out equal for different spellings of one name. Code points are lowered
 * or replaced through a fold table, runs of combining marks are then put in order, and the result
 * is written back as UTF-8.
 */
#include "record/player_name.h"

#include <algorithm>
#include <iterator>
#include <vector>

#include "text/utf8.h"

namespace gq {
namespace {

#include "record/player_name_folds.inc"

// The binary search needs kMarkClasses sorted by mark; a character not listed there gets 0, which
// ends a run of marks.
int CombiningClass(char32_t cp) {
  const auto* end = std::end(kMarkClasses);
  const auto* at = std::lower_bound(std::begin(kMarkClasses), end, cp,
                                    [](const MarkClass& m, char32_t c) { return m.mark < c; });
  return at != end && at->mark == cp ? at->combiningClass : 0;
}

}  // namespace

std::string PlayerNameKey(std::string_view name) {
  // Code points; a byte that is no UTF-8 is kept apart as a negative value.
  std::vector<int64_t> points;
  for (std::size_t i = 0; i < name.size();) {
    bool invalid = false;
    const char32_t cp = NextUtf8(name, i, invalid);
    if (invalid) {
      // Byte 0xE9 becomes -233: the sign keeps it out of the mark sorting and lets the last loop
      // write the same byte back.
      points.push_back(-static_cast<int64_t>(cp));
      continue;
    }
    if (cp >= 'A' && cp <= 'Z') {
      points.push_back(cp - 'A' + 'a');
      continue;
    }
    const auto* end = std::end(kNameFolds);
    const auto* at = std::lower_bound(std::begin(kNameFolds), end, cp,
                                      [](const NameFold& f, char32_t c) { return f.from < c; });
    if (at == end || at->from != cp) {
      points.push_back(cp);
      continue;
    }
    for (char32_t to : at->to) {
      // Zeros fill the unused places of a shorter fold.
      if (to != 0) points.push_back(to);
    }
  }
  // Marks in canonical order: a run of marks sorted, stably, by combining class.
  for (std::size_t i = 0; i < points.size();) {
    std::size_t j = i;
    while (j < points.size() && points[j] > 0 && CombiningClass(static_cast<char32_t>(points[j])))
      ++j;
    if (j > i + 1) {
      // Marks of equal class must keep their typed order, which Unicode treats as significant.
      std::stable_sort(points.begin() + i, points.begin() + j, [](int64_t a, int64_t b) {
        return CombiningClass(static_cast<char32_t>(a)) < CombiningClass(static_cast<char32_t>(b));
      });
    }
    // Without a mark at i, j equals i, and the loop has to step on by itself.
    i = j > i ? j : i + 1;
  }
  std::string key;
  for (const int64_t p : points) {
    if (p < 0) {
      key += static_cast<char>(-p);
    } else {
      AppendUtf8(key, static_cast<char32_t>(p));
    }
  }
  return key;
}

}  // namespace gq
