#include "settings/roster.h"

#include <set>

#include "record/name_key.h"

namespace gq {
namespace {

std::string_view TrimSpaces(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

}  // namespace

std::string WhyNotAPlayerName(std::string_view name) {
  name = TrimSpaces(name);
  if (name.empty()) return "a name cannot be empty";
  int characters = 0;
  for (std::size_t i = 0; i < name.size(); ++characters) {
    const unsigned char c = static_cast<unsigned char>(name[i]);
    const int length = c < 0x80         ? 1
                       : (c >> 5) == 6  ? 2
                       : (c >> 4) == 14 ? 3
                       : (c >> 3) == 30 ? 4
                                        : 0;
    if (length == 0 || i + length > name.size())
      return "'" + std::string(name) + "' is not UTF-8 text";
    char32_t cp = length == 1 ? c : c & (0x7F >> length);
    for (int k = 1; k < length; ++k) {
      const unsigned char next = static_cast<unsigned char>(name[i + k]);
      if ((next & 0xC0) != 0x80) return "'" + std::string(name) + "' is not UTF-8 text";
      cp = (cp << 6) | (next & 0x3F);
    }
    if (cp < 0x20 || (cp >= 0x7F && cp < 0xA0) || cp == 0x2028 || cp == 0x2029) {
      return "a name cannot hold a control character";
    }
    i += static_cast<std::size_t>(length);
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

std::string RosterText(const std::vector<std::string>& names) {
  std::string text;
  for (const std::string& name : names) text += (text.empty() ? "" : ", ") + name;
  return text;
}

}  // namespace gq
