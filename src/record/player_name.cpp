#include "record/player_name.h"

#include <algorithm>
#include <iterator>
#include <vector>

namespace gq {
namespace {

#include "record/player_name_folds.inc"

// Reads one UTF-8 character at text[i]; a byte that does not start a valid one is returned as
// itself with invalid set.
char32_t NextCharacter(std::string_view text, std::size_t& i, bool& invalid) {
  const unsigned char c = static_cast<unsigned char>(text[i]);
  invalid = false;
  const int length = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
  if (length == 0 || i + length > text.size()) {
    invalid = true;
    ++i;
    return c;
  }
  char32_t cp = length == 1 ? c : c & (0x7F >> length);
  for (int k = 1; k < length; ++k) {
    const unsigned char next = static_cast<unsigned char>(text[i + k]);
    if ((next & 0xC0) != 0x80) {
      invalid = true;
      ++i;
      return c;
    }
    cp = (cp << 6) | (next & 0x3F);
  }
  i += length;
  return cp;
}

void Append(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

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
    const char32_t cp = NextCharacter(name, i, invalid);
    if (invalid) {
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
      if (to != 0) points.push_back(to);
    }
  }
  // Marks in canonical order: a run of marks sorted, stably, by combining class.
  for (std::size_t i = 0; i < points.size();) {
    std::size_t j = i;
    while (j < points.size() && points[j] > 0 && CombiningClass(static_cast<char32_t>(points[j])))
      ++j;
    if (j > i + 1) {
      std::stable_sort(points.begin() + i, points.begin() + j, [](int64_t a, int64_t b) {
        return CombiningClass(static_cast<char32_t>(a)) < CombiningClass(static_cast<char32_t>(b));
      });
    }
    i = j > i ? j : i + 1;
  }
  std::string key;
  for (const int64_t p : points) {
    if (p < 0) {
      key += static_cast<char>(-p);
    } else {
      Append(key, static_cast<char32_t>(p));
    }
  }
  return key;
}

}  // namespace gq
