/*
 * Checks player names and turns a roster between its comma-separated text and a list of names.
 * WhyNotAPlayerName is the gate that ParseRoster puts each name through before looking for
 * duplicates. Comparisons go through NameKey or SameName, never through the raw spelling, while
 * the list keeps the spelling as given.
 */
#include "settings/roster.h"

#include <set>

#include "record/name_key.h"
#include "text/utf8.h"

namespace gq {
namespace {

std::string_view TrimSpaces(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  // For "  Ana " the first index is 2 and the last is 4, so the length is 4 - 2 + 1 = 3.
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

}  // namespace

std::string_view TrimmedName(std::string_view name) {
  return TrimSpaces(name);
}

std::string WhyNotAPlayerName(std::string_view name) {
  name = TrimSpaces(name);
  if (name.empty()) return "a name cannot be empty";
  constexpr const char* kNotUtf8 = "the name is not valid UTF-8 text";
  int characters = 0;
  // NextUtf8 moves i past one code point, while the loop itself counts characters, so the limit
  // below is in code points: 40 two-byte letters fill 80 bytes and still pass.
  for (std::size_t i = 0; i < name.size(); ++characters) {
    const std::size_t at = i;
    bool invalid = false;
    const char32_t cp = NextUtf8(name, i, invalid);
    if (invalid) return kNotUtf8;
    const std::size_t length = i - at;
    // Overlong forms, surrogates and code points past Unicode's end are not UTF-8 either.
    constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
    // The byte length is the index: a two-byte sequence that decodes to 0x2F is below
    // kSmallest[2], 0x80, and is refused.
    if (cp < kSmallest[length] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
      return kNotUtf8;
    }
    if (cp < 0x20 || (cp >= 0x7F && cp < 0xA0)) return "a name cannot hold a control character";
    if (cp == 0x2028 || cp == 0x2029) {
      return "the name holds a line separator, and a name is one line";
    }
    // Shown in messages, the report and the page, a name must not turn the text after it around.
    if ((cp >= 0x202A && cp <= 0x202E) || (cp >= 0x2066 && cp <= 0x2069) || cp == 0x200E ||
        cp == 0x200F || cp == 0x061C) {
      return "the name holds a character that changes the direction of the text";
    }
  }
  if (characters > kLongestPlayerName) {
    return "'" + std::string(name) + "' is longer than " + std::to_string(kLongestPlayerName) +
           " characters";
  }
  return "";
}

std::optional<std::vector<std::string>> ParseRoster(std::string_view text, std::string* why) {
  std::vector<std::string> names;
  std::set<std::string> keys;
  while (true) {
    const std::size_t comma = text.find(',');
    // Without a comma, substr takes the rest of the text as the last name. An empty text, a
    // doubled comma or a trailing one yields an empty name, which is refused.
    const std::string_view name = TrimSpaces(text.substr(0, comma));
    if (std::string refusal = WhyNotAPlayerName(name); !refusal.empty()) {
      if (why != nullptr) *why = std::move(refusal);
      return std::nullopt;
    }
    if (!keys.insert(NameKey(name)).second) {
      if (why != nullptr) *why = "'" + std::string(name) + "' is given twice";
      return std::nullopt;
    }
    names.emplace_back(name);
    if (comma == std::string_view::npos) return names;
    text.remove_prefix(comma + 1);
  }
}

int PlaceOnRoster(const std::vector<std::string>& names, std::string_view name) {
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (SameName(names[i], name)) return static_cast<int>(i);
  }
  return -1;
}

bool NameStartsWith(std::string_view name, std::string_view letters) {
  // An empty start would match every name, so it is made to match none.
  const std::string start = NameKey(letters);
  return !start.empty() && NameKey(name).starts_with(start);
}

std::string RosterText(const std::vector<std::string>& names) {
  std::string text;
  // The first name gets no separator. Names that came from ParseRoster hold no comma, so it can
  // read this text back.
  for (const std::string& name : names) text += (text.empty() ? "" : ", ") + name;
  return text;
}

}  // namespace gq
